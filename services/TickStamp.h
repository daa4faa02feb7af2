#pragma once
// A moment kept in a preference as the decimal text of its UTC ticks (the upload stamps).
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "core/Saturating.h"
#include "platform/prefs/PlayerPrefs.h"

namespace Kelvane {

struct TickStamp {
  const char* key;

  // The stored ticks; nullopt when the key is missing or its text is not a whole number.
  std::optional<int64_t> Read() const {
    const std::string s = eng::PlayerPrefs::GetString(key, "");
    int64_t ticks = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), ticks);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return ticks;
  }
  void Write(int64_t ticks) const { eng::PlayerPrefs::SetString(key, std::to_string(ticks)); }
  // The time since `stamp` at `now`; a stamp in the future (the clock went back) is first set
  // to now, so the age is 0. A stamp too far in the past for the difference reads as the
  // longest age.
  int64_t Age(int64_t stamp, int64_t now) const {
    if (now >= stamp) return SaturatingSub(now, stamp);
    Write(now);
    return 0;
  }
};

}  // namespace Kelvane
