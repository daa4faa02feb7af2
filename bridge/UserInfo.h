#pragma once
// The publisher's start panel: the health notice, the privacy consent, the permission request
// and the loading bar. (The game's own start-up uses Core's panels in scene "First"; this panel
// works the same road with its own objects.)
//
// On its first frame it waits 1 s, hides the health notice and shows the user panel; a player
// who has consented before ("FirstPlay" non-zero) goes straight on to the loading bar and the
// publisher's login, anyone else sees the privacy panel. Consent stores "FirstPlay" = 1 and
// shows the permission panel half a second later; the permission button asks the SDK for the
// permissions, then shows the loading bar and logs in. The panel starts no scene load itself.
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"

namespace Mox {

class UserInfo : public eng::Behaviour {
 public:
  // Set while start-up loads (the loading bar runs).
  static inline bool StartLoad = true;
  // The page OpenUrl opens.
  static inline std::string PrivacyPolicyUrl = "https://example.org/privacy";

  eng::Ref<eng::GameObject> UserPanel;
  eng::Ref<eng::GameObject> jiankangImage;  // the health notice
  eng::Ref<eng::GameObject> Permissions;    // the permission panel
  eng::Ref<eng::GameObject> privacyPanel;
  eng::Ref<eng::Slider> slider;
  eng::Ref<eng::GameObject> sliderObj;      // the loading bar
  eng::Ref<eng::Text> sliderText;
  std::shared_ptr<eng::AsyncOperation> async;  // the scene load the bar waits for
  bool allowSceneActivation = false;           // set once the bar is full
  float curentNum = 0;

  // Buttons.
  void UserAccect();
  void PermissionsButton();
  void OpenUrl();
  void Quit();
  // The bar's step (no caller) and a background scene load (no caller).
  void TimrUP();
  void LoadScene(const std::string& NAME);

 protected:
  void Start() override;

 private:
  eng::Routine startRoutine();
  eng::Routine accept();
  eng::Routine toMainScene();
};

}  // namespace Mox
