#pragma once
// Small tools of the publisher bridge.
#include <cstdint>
#include <string>

namespace Mox {

class GameTools {
 public:
  // A long toast (about 3.5 s) with `text`, drawn by the interface above everything.
  static void AndroidToast(const std::string& text);
  // Milliseconds of the local clock since 1970-01-01 00:00 local (not UTC); unused.
  static int64_t timeInMillis();
};

}  // namespace Mox
