#pragma once
// The start panels of scene "First": the publisher's start panel with its progress bar, the
// privacy panel (accept, privacy policy, quit) and the permissions panel.
#include "platform/engine/GameObject.h"

namespace Kelvane {

class Core;

// Builds the panels under `coreObject` and binds their buttons to `core`.
void BuildStartPanels(eng::GameObject& coreObject, Core& core);

// Object paths of the buttons (for scripted runs and tests).
inline constexpr const char* kAcceptButtonPath = "Core/StartCanvas/PrivacyPanel/Window/AcceptButton";
inline constexpr const char* kPrivacyLinkPath = "Core/StartCanvas/PrivacyPanel/Window/PrivacyLinkButton";
inline constexpr const char* kQuitButtonPath = "Core/StartCanvas/PrivacyPanel/Window/QuitButton";
inline constexpr const char* kPermissionsButtonPath = "Core/StartCanvas/PermissionsPanel/Window/PermissionsButton";

}  // namespace Kelvane
