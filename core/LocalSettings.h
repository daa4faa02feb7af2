#pragma once
// Device settings (start-up hook: reads nothing yet).
namespace Kelvane {

class LocalSettings {
 public:
  LocalSettings() = default;
};

}  // namespace Kelvane
