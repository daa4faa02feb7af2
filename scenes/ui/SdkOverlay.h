#pragma once
// What the publisher SDK draws over the game: the full-screen panel of a simulated ad while
// one plays, and the toast line (a long toast, 3.5 s). Both sit on a canvas above every screen,
// under the bridge object, so they live as long as the bridge.
#include "platform/engine/GameObject.h"

namespace Kelvane {

// Builds the overlay under `parent` (the bridge's object).
void BuildSdkOverlay(eng::GameObject& parent);

// Object paths (for tests and scripted runs).
inline constexpr const char* kSdkAdPanelPath = "NudSDKManager/SdkOverlay/AdPanel";
inline constexpr const char* kSdkAdTitlePath = "NudSDKManager/SdkOverlay/AdPanel/Title";
inline constexpr const char* kSdkAdPositionPath = "NudSDKManager/SdkOverlay/AdPanel/Position";
inline constexpr const char* kSdkAdCountdownPath = "NudSDKManager/SdkOverlay/AdPanel/Countdown";
inline constexpr const char* kSdkToastPath = "NudSDKManager/SdkOverlay/Toast";
inline constexpr const char* kSdkToastTextPath = "NudSDKManager/SdkOverlay/Toast/Text";

}  // namespace Kelvane
