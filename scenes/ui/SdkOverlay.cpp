/*
 * Draws the simulated ad and the toast by polling the SDK and the device once per frame, so
 * neither has to know about this overlay. BuildSdkOverlay creates a canvas with both panels hidden
 * and gives their widgets to one SdkOverlay component. That component compares the current state
 * with what is shown and switches the panels on or off. It only reads the ad's state, so closing
 * or rewarding an ad happens elsewhere.
 */
#include "scenes/ui/SdkOverlay.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/sdk/PublisherSdk.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace Kelvane {
namespace {
using eng::Color;
using eng::GameObject;
using eng::Vector2;

constexpr float kToastSeconds = 3.5f;  // a long toast

GameObject* node(const char* name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 size = {},
                 Vector2 pos = {}) {
  GameObject* go = eng::CreateUiObject(name, parent);
  auto* rt = eng::RectTransform::Of(go);
  rt->SetAnchors(anchorMin, anchorMax);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(pos);
  return go;
}

eng::Text* label(GameObject* go, const std::string& text, int size, Color c) {
  auto* t = go->AddComponent<eng::Text>();
  t->SetText(text);
  t->fontSize = size;
  t->color = c;
  t->alignment = eng::TextAnchor::MiddleCenter;
  t->raycastTarget = false;
  return t;
}

// There is no default case, so a compiler can warn when a new kind is added; a value outside the
// enum gives an empty title.
const char* kindText(eng::sdk::AdKind kind) {
  switch (kind) {
    case eng::sdk::AdKind::Rewarded: return "Rewarded video";
    case eng::sdk::AdKind::FullScreen: return "Full-screen video";
    case eng::sdk::AdKind::Interstitial: return "Interstitial";
  }
  return "";
}

// Follows the simulated SDK after the frame's work: the ad panel while an ad plays, the newest
// toast for 3.5 s of real time.
class SdkOverlay : public eng::Behaviour {
 public:
  eng::Ref<GameObject> adPanel, toast;
  eng::Ref<eng::Text> kind, position, countdown, toastText;
  eng::Ref<eng::Image> progress;

 protected:
  // Toasts recorded before the overlay started count as seen and are not replayed.
  void Start() override { seenToasts_ = eng::Device::Toasts().size(); }

  // Runs after the ordinary updates, so an ad or toast started during this frame shows up in the
  // same frame.
  void LateUpdate() override {
    std::optional<eng::sdk::AdView> ad = eng::sdk::PublisherSdk::ShowingAd();
    // SetActive is called only on a change, not in every frame.
    if (adPanel && adPanel->activeSelf() != ad.has_value()) adPanel->SetActive(ad.has_value());
    if (ad) {
      // The last frame can overshoot the length: 15.2 s shown of a 15 s ad gives 0.0 instead of
      // -0.2.
      double left = std::max(0.0, ad->length - ad->shownFor);
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s in %.1f s", ad->kind == eng::sdk::AdKind::Rewarded ? "Reward" : "Closes",
                    left);
      if (kind) kind->SetText(kindText(ad->kind));
      if (position) position->SetText(ad->position.empty() ? "Position: (none)" : "Position: " + ad->position);
      if (countdown) countdown->SetText(buf);
      // An ad of zero length shows a full bar, which avoids dividing by zero.
      if (progress) progress->SetFillAmount(ad->length > 0 ? static_cast<float>(ad->shownFor / ad->length) : 1.0f);
    }

    std::vector<std::string> toasts = eng::Device::Toasts();
    if (toasts.size() < seenToasts_) seenToasts_ = 0;  // the record was cleared
    if (toasts.size() > seenToasts_) {
      // Only the newest toast is shown when several arrive in one frame, and a new one replaces
      // the current one and restarts the full time. The count is compared rather than the text, so
      // the same message sent twice appears again.
      seenToasts_ = toasts.size();
      if (toastText) toastText->SetText(toasts.back());
      toastLeft_ = kToastSeconds;
    } else if (toastLeft_ > 0) {
      // Unscaled time keeps the toast running out while the game is paused or slowed down.
      toastLeft_ -= eng::Time::unscaledDeltaTime();
    }
    bool showToast = toastLeft_ > 0;
    if (toast && toast->activeSelf() != showToast) toast->SetActive(showToast);
  }

 private:
  size_t seenToasts_ = 0;
  float toastLeft_ = 0;
};

}  // namespace

void BuildSdkOverlay(GameObject& parent) {
  GameObject* root = node("SdkOverlay", &parent, {0, 0}, {1, 1});
  auto* canvas = root->AddComponent<eng::Canvas>();
  canvas->sortingOrder = 1000;  // above every screen and the start panels
  root->AddComponent<eng::CanvasScaler>();
  root->AddComponent<eng::GraphicRaycaster>();
  // The component sits on the root, which stays active. On one of the panels it would stop
  // updating as soon as that panel was hidden and could never show it again.
  auto* overlay = root->AddComponent<SdkOverlay>();

  // The ad: full screen, taking every tap while it plays.
  GameObject* ad = node("AdPanel", root, {0, 0}, {1, 1});
  ad->AddComponent<eng::Image>()->color = Color(0.05f, 0.05f, 0.07f, 0.97f);
  GameObject* badge = node("Badge", ad, {0.5f, 1}, {0.5f, 1}, {300, 44}, {0, -60});
  badge->AddComponent<eng::Image>()->color = Color(0.95f, 0.75f, 0.15f, 1);
  label(node("Text", badge, {0, 0}, {1, 1}), "SIMULATED AD", 24, Color(0.1f, 0.1f, 0.1f, 1));
  // The texts sit in separate bands given as fractions of the height, so they keep their order and
  // do not overlap at other aspect ratios.
  overlay->kind = label(node("Title", ad, {0, 0.56f}, {1, 0.66f}), "", 40, Color::white());
  overlay->position = label(node("Position", ad, {0, 0.49f}, {1, 0.55f}), "", 24, Color(0.75f, 0.78f, 0.85f, 1));
  label(node("Note", ad, {0.08f, 0.38f}, {0.92f, 0.47f}),
        "No ad network: the publisher SDK is simulated on this machine.", 20, Color(0.6f, 0.62f, 0.68f, 1))
      ->wrap = true;
  GameObject* barBack = node("ProgressBack", ad, {0.15f, 0.3f}, {0.85f, 0.3f}, {0, 16});
  barBack->AddComponent<eng::Image>()->color = Color(1, 1, 1, 0.15f);
  auto* fill = node("ProgressFill", barBack, {0, 0}, {1, 1})->AddComponent<eng::Image>();
  fill->color = Color(0.95f, 0.75f, 0.15f, 1);
  // The fill amount has an effect only on an image of the filled type; the rectangle itself keeps
  // its full width.
  fill->type = eng::ImageType::Filled;
  fill->fillMethod = eng::FillMethod::Horizontal;
  fill->SetFillAmount(0);
  overlay->progress = fill;
  overlay->countdown = label(node("Countdown", ad, {0, 0.2f}, {1, 0.27f}), "", 26, Color::white());
  ad->SetActive(false);

  // The toast: a dark pill near the bottom; it never takes a tap.
  GameObject* toast = node("Toast", root, {0.5f, 0}, {0.5f, 0}, {420, 64}, {0, 140});
  auto* toastBack = toast->AddComponent<eng::Image>();
  toastBack->color = Color(0.32f, 0.33f, 0.36f, 0.95f);
  toastBack->raycastTarget = false;
  overlay->toastText = label(node("Text", toast, {0, 0}, {1, 1}), "", 26, Color::white());
  toast->SetActive(false);

  overlay->adPanel = ad;
  overlay->toast = toast;
}

}  // namespace Kelvane
