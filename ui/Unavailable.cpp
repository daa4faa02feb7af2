/*
 * Turns two localized text keys into device toasts, so callers need no wording of their own.
 */
#include "ui/Unavailable.h"

#include "core/Localization.h"
#include "platform/device/Device.h"

namespace Kelvane {

void ToastNotInThisVersion() { eng::Device::ShowToast(Localization::Get("not_in_this_version")); }
void ToastNoPurchases() { eng::Device::ShowToast(Localization::Get("purchases_not_in_this_version")); }

}  // namespace Kelvane
