#pragma once
// JSON for plain records: a record lists its fields once with KV_JSON(Type, field...), and
// reads and writes under keys that are exactly the field names.
//
// Reading: an absent key or a null value leaves the field at its default; unknown keys are
// ignored; 64-bit integers stay exact (nlohmann keeps integers as int64/uint64); enums are
// integers. std::optional / std::unique_ptr / std::shared_ptr fields read null as empty and
// write empty as null. A value of the wrong type is a JsonError naming the key.
// Numbers are range-checked in the type they are read into: an integer that does not fit the
// field, a float outside the field's range (1e300 into an int, 1e39 into a float) or a
// fraction read into an integer field is a JsonError, never wrapped or cut. Lists (std::vector)
// and string-keyed maps are read element by element under the same rules.
// Parsing refuses text nested deeper than kJsonMaxDepth arrays and objects (a deeply nested
// value would overflow the stack when it is copied, written or destroyed).
// Writing keeps the field order (ordered_json) and dumps compact text.
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {

using Json = nlohmann::ordered_json;

struct JsonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

template <typename T>
void JsonRead(const Json& j, const char* key, T& field);

namespace jsondetail {
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsUnique : std::false_type {};
template <typename T>
struct IsUnique<std::unique_ptr<T>> : std::true_type {};
template <typename T>
struct IsShared : std::false_type {};
template <typename T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsStringMap : std::false_type {};
template <typename V, typename C, typename A>
struct IsStringMap<std::map<std::string, V, C, A>> : std::true_type {};
// Containers that nlohmann would read without our number checks; a record that needs one gets
// a reader here first.
template <typename T>
struct IsUncheckedContainer : std::false_type {};
template <typename K, typename V, typename C, typename A>
struct IsUncheckedContainer<std::map<K, V, C, A>> : std::true_type {};
template <typename K, typename V, typename H, typename E, typename A>
struct IsUncheckedContainer<std::unordered_map<K, V, H, E, A>> : std::true_type {};
template <typename K, typename C, typename A>
struct IsUncheckedContainer<std::set<K, C, A>> : std::true_type {};
template <typename T, size_t N>
struct IsUncheckedContainer<std::array<T, N>> : std::true_type {};
template <typename A, typename B>
struct IsUncheckedContainer<std::pair<A, B>> : std::true_type {};

// "<where>: <inner error>" for an error inside a list item ("item 3") or a map entry.
[[noreturn]] void RethrowInside(const std::string& where, const std::exception& e);
// The short text of a number for an error line.
std::string NumberText(const Json& v);
}  // namespace jsondetail

// Reads a JSON number into an arithmetic field, checked against the field's range (see above).
template <typename T>
void JsonReadNumber(const Json& v, T& out) {
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
  using L = std::numeric_limits<T>;
  if (!v.is_number()) throw JsonError("expected a number");
  if constexpr (std::is_integral_v<T>) {
    if (v.is_number_unsigned()) {
      const uint64_t u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(L::max()))
        throw JsonError("the number " + jsondetail::NumberText(v) + " is out of range");
      out = static_cast<T>(u);
    } else if (v.is_number_integer()) {
      const int64_t i = v.get<int64_t>();
      if constexpr (std::is_signed_v<T>) {
        if (i < static_cast<int64_t>(L::min()) || i > static_cast<int64_t>(L::max()))
          throw JsonError("the number " + jsondetail::NumberText(v) + " is out of range");
      } else {
        if (i < 0 || static_cast<uint64_t>(i) > static_cast<uint64_t>(L::max()))
          throw JsonError("the number " + jsondetail::NumberText(v) + " is out of range");
      }
      out = static_cast<T>(i);
    } else {
      // A float in an integer field: only a whole number inside the field's range (older
      // writers stored some counters as 5.0).
      const double d = v.get<double>();
      const double lo = std::is_signed_v<T> ? -std::ldexp(1.0, L::digits) : 0.0;
      const double hi = std::ldexp(1.0, L::digits);  // one above the largest value
      if (!std::isfinite(d) || d < lo || d >= hi)
        throw JsonError("the number " + jsondetail::NumberText(v) + " is out of range");
      if (d != std::trunc(d)) throw JsonError("the number " + jsondetail::NumberText(v) + " is not whole");
      out = static_cast<T>(d);
    }
  } else {
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(L::max()))
      throw JsonError("the number " + jsondetail::NumberText(v) + " is out of range");
    out = static_cast<T>(d);
  }
}

// Reads one value (also used for nested values). Null leaves `out` as it is.
template <typename T>
void JsonReadValue(const Json& v, T& out) {
  if (v.is_null()) return;
  if constexpr (jsondetail::IsOptional<T>::value) {
    typename T::value_type inner{};
    JsonReadValue(v, inner);
    out = std::move(inner);
  } else if constexpr (jsondetail::IsUnique<T>::value) {
    auto p = std::make_unique<typename T::element_type>();
    JsonReadValue(v, *p);
    out = std::move(p);
  } else if constexpr (jsondetail::IsShared<T>::value) {
    auto p = std::make_shared<typename T::element_type>();
    JsonReadValue(v, *p);
    out = std::move(p);
  } else if constexpr (std::is_same_v<T, bool>) {
    // Accept 0/1 as well as true/false: older writers stored flags as numbers.
    if (v.is_boolean()) out = v.get<bool>();
    else if (v.is_number()) out = v.get<double>() != 0.0;
    else throw JsonError("expected a boolean");
  } else if constexpr (std::is_enum_v<T>) {
    if (!v.is_number_integer()) throw JsonError("expected an integer enum value");
    std::underlying_type_t<T> raw{};
    JsonReadNumber(v, raw);
    out = static_cast<T>(raw);
  } else if constexpr (std::is_arithmetic_v<T>) {
    JsonReadNumber(v, out);
  } else if constexpr (jsondetail::IsVector<T>::value) {
    if (!v.is_array()) throw JsonError("expected an array");
    T list;
    list.reserve(v.size());
    size_t index = 0;
    for (const Json& item : v) {
      typename T::value_type element{};
      try {
        JsonReadValue(item, element);
      } catch (const std::exception& e) {
        jsondetail::RethrowInside("item " + std::to_string(index), e);
      }
      list.push_back(std::move(element));
      ++index;
    }
    out = std::move(list);
  } else if constexpr (jsondetail::IsStringMap<T>::value) {
    if (!v.is_object()) throw JsonError("expected an object");
    T map;
    for (auto it = v.begin(); it != v.end(); ++it) {
      typename T::mapped_type element{};
      try {
        JsonReadValue(it.value(), element);
      } catch (const std::exception& e) {
        jsondetail::RethrowInside("key \"" + it.key() + "\"", e);
      }
      map.emplace(it.key(), std::move(element));
    }
    out = std::move(map);
  } else {
    static_assert(!jsondetail::IsUncheckedContainer<T>::value,
                  "this container is not read with number checks: add a reader to JsonReadValue");
    v.get_to(out);
  }
}

template <typename T>
void JsonRead(const Json& j, const char* key, T& field) {
  if (!j.is_object()) return;
  auto it = j.find(key);
  if (it == j.end()) return;
  try {
    JsonReadValue(*it, field);
  } catch (const std::exception& e) {
    throw JsonError(std::string("key \"") + key + "\": " + e.what());
  }
}

template <typename T>
void JsonWriteValue(Json& out, const T& v) {
  if constexpr (jsondetail::IsOptional<T>::value) {
    if (v) JsonWriteValue(out, *v);
    else out = nullptr;
  } else if constexpr (jsondetail::IsUnique<T>::value || jsondetail::IsShared<T>::value) {
    if (v) JsonWriteValue(out, *v);
    else out = nullptr;
  } else if constexpr (std::is_enum_v<T>) {
    out = static_cast<std::underlying_type_t<T>>(v);
  } else {
    out = v;
  }
}

// The deepest nesting of arrays and objects that JsonParse accepts (records of the game nest
// fewer than ten levels).
inline constexpr int kJsonMaxDepth = 64;

// Parses text; returns nullopt (and sets `error`) instead of throwing. Text nested deeper than
// kJsonMaxDepth is refused before it is parsed.
std::optional<Json> JsonParse(std::string_view text, std::string* error = nullptr);

// The deepest nesting of arrays and objects in `text` as far as it can be scanned, counting
// brackets outside strings; stops early (returning a value above `limit`) once `limit` is
// exceeded. Linear in the text and without recursion.
int JsonNestingDepth(std::string_view text, int limit = kJsonMaxDepth);

// Reads a whole record from text or JSON; false (with `error`) on a parse or type error.
template <typename T>
bool JsonTryRead(const Json& j, T& out, std::string* error = nullptr) {
  try {
    JsonReadValue(j, out);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

template <typename T>
bool JsonTryReadText(std::string_view text, T& out, std::string* error = nullptr) {
  auto j = JsonParse(text, error);
  if (!j) return false;
  return JsonTryRead(*j, out, error);
}

template <typename T>
Json ToJson(const T& v) {
  Json j;
  JsonWriteValue(j, v);
  return j;
}

template <typename T>
std::string ToJsonText(const T& v) {
  return ToJson(v).dump();
}

}  // namespace eng

// Containers of optional/pointer elements and maps with string keys go through nlohmann's
// adl_serializer; these let nested records inside them use the same rules.
namespace nlohmann {
template <typename T>
struct adl_serializer<std::unique_ptr<T>> {
  template <typename BasicJson>
  static void to_json(BasicJson& j, const std::unique_ptr<T>& p) {
    if (p) j = *p;
    else j = nullptr;
  }
  template <typename BasicJson>
  static void from_json(const BasicJson& j, std::unique_ptr<T>& p) {
    if (j.is_null()) p.reset();
    else p = std::make_unique<T>(j.template get<T>());
  }
};
}  // namespace nlohmann

#define KV_JSON_TO_FIELD(f) ::eng::JsonWriteValue(kvJson[#f], kvObj.f);
#define KV_JSON_FROM_FIELD(f) ::eng::JsonRead(kvJson, #f, kvObj.f);

// Declares to_json/from_json for a record whose keys are its field names (inside the class).
#define KV_JSON(Type, ...)                                                              \
  friend void to_json(::eng::Json& kvJson, const Type& kvObj) {                         \
    kvJson = ::eng::Json::object();                                                     \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(KV_JSON_TO_FIELD, __VA_ARGS__))            \
  }                                                                                     \
  friend void from_json(const ::eng::Json& kvJson, Type& kvObj) {                       \
    if (!kvJson.is_object()) throw ::eng::JsonError("expected an object for " #Type);   \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(KV_JSON_FROM_FIELD, __VA_ARGS__))          \
  }
