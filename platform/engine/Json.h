#pragma once
// JSON for plain records: a record lists its fields once with KV_JSON(Type, field...), and
// reads and writes under keys that are exactly the field names.
//
// Reading: an absent key or a null value leaves the field at its default; unknown keys are
// ignored; 64-bit integers stay exact (nlohmann keeps integers as int64/uint64); enums are
// integers. std::optional / std::unique_ptr / std::shared_ptr fields read null as empty and
// write empty as null. A value of the wrong type is a JsonError naming the key.
// Writing keeps the field order (ordered_json) and dumps compact text.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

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
}  // namespace jsondetail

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
    out = static_cast<T>(v.get<std::underlying_type_t<T>>());
  } else if constexpr (std::is_integral_v<T>) {
    if (v.is_number_integer()) out = v.get<T>();
    else if (v.is_number_float()) out = static_cast<T>(v.get<double>());
    else throw JsonError("expected a number");
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!v.is_number()) throw JsonError("expected a number");
    out = v.get<T>();
  } else {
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

// Parses text; returns nullopt (and sets `error`) instead of throwing.
std::optional<Json> JsonParse(std::string_view text, std::string* error = nullptr);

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
