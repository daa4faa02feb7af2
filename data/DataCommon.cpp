/*
 * Implements the shared data helpers: the default random index source, quality names for logs, and
 * the JSON forms of vectors and colours. Both readers accept a compact and an object form, and
 * throw eng::JsonError on any other shape.
 */
#include "data/DataCommon.h"

#include "platform/engine/Time.h"

namespace Kelvane {

RandomIndex GameRandom() {
  return [](int count) { return eng::Random::Range(0, count); };
}

// 64-bit: a quality read from broken content may be any int (INT_MAX + 1 would overflow).
std::string QualityName(Quality q) {
  std::string name = "q";
  // Quality value 8 gives "q9"; value -1 gives "q0".
  return name += std::to_string(int64_t{static_cast<int>(q)} + 1);
}

void to_json(eng::Json& j, const DataVector3& v) { j = eng::Json{{"x", v.x}, {"y", v.y}, {"z", v.z}}; }

void from_json(const eng::Json& j, DataVector3& v) {
  // The array form needs all three axes, while the object form below may name just some of them.
  if (j.is_array()) {
    if (j.size() != 3) throw eng::JsonError("expected three numbers for a vector");
    eng::JsonReadValue(j[0], v.x);
    eng::JsonReadValue(j[1], v.y);
    eng::JsonReadValue(j[2], v.z);
    return;
  }
  if (!j.is_object()) throw eng::JsonError("expected an object or an array for a vector");
  eng::JsonRead(j, "x", v.x);
  eng::JsonRead(j, "y", v.y);
  eng::JsonRead(j, "z", v.z);
}

void to_json(eng::Json& j, const DataColor& c) {
  j = eng::Json{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}};
}

void from_json(const eng::Json& j, DataColor& c) {
  if (j.is_string()) {
    // The text form replaces the whole colour; the object form overwrites field by field.
    std::optional<eng::Color> parsed = eng::Color::FromHex(j.get<std::string>());
    if (!parsed) throw eng::JsonError("malformed colour \"" + j.get<std::string>() + "\"");
    c = DataColor(*parsed);
    return;
  }
  if (!j.is_object()) throw eng::JsonError("expected a colour text or object");
  eng::JsonRead(j, "r", c.r);
  eng::JsonRead(j, "g", c.g);
  eng::JsonRead(j, "b", c.b);
  eng::JsonRead(j, "a", c.a);
}

}  // namespace Kelvane
