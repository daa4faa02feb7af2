#include "core/Core.h"

namespace Kelvane {

void Core::CreatePool(const std::string& /*templateName*/, int /*number*/) {}

}  // namespace Kelvane
