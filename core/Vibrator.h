#pragma once
// Vibration back ends chosen by platform (start-up hook: they do nothing yet).
namespace Kelvane {

class IVibrator {
 public:
  virtual ~IVibrator() = default;
};
class AndroidVibrator : public IVibrator {};
class IOSVibrator : public IVibrator {};
class OtherPlatformsVibrator : public IVibrator {};

}  // namespace Kelvane
