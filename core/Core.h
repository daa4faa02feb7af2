#pragma once
// The one persistent object of the game and the static service registry.
// (Being built: only the pool entry point exists so far.)
#include <string>

namespace Kelvane {

class Core {
 public:
  // Makes the pool of the named template unless one with that name exists.
  static void CreatePool(const std::string& templateName, int number);
};

}  // namespace Kelvane
