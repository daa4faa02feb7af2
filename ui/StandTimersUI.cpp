/*
 * Each late frame this matches labels to the arena's stands by index, adding labels when there are
 * too few, and places and fills those whose stand is counting down.
 */
#include "ui/StandTimersUI.h"

#include "match/GameCore.h"
#include "match/MatchPieces.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"

namespace Kelvane {

void StandTimersUI::LateUpdate() {
  static const std::vector<eng::Ref<PowerUp>> kNone;
  const std::vector<eng::Ref<PowerUp>>& stands = GameCore::Bonuses ? GameCore::Bonuses->powerUps : kNone;
  // Labels are only added; those beyond the current stands are hidden below.
  while (labels.size() < stands.size() && makeLabel) {
    eng::Text* t = makeLabel(gameObject());
    if (!t) break;
    labels.emplace_back(t);
  }
  eng::Camera* cam = eng::Camera::main();
  const auto* rt = eng::RectTransform::Of(gameObject());
  // Screen pixels per interface unit: 1920 pixels over a width of 960 gives 2, so a point at pixel
  // 300 is placed at 150.
  const float screenFactor = rt && rt->width() > 0 ? eng::Input::screenSize().x / rt->width() : 1;
  for (size_t i = 0; i < labels.size(); ++i) {
    eng::Text* label = labels[i].get();
    if (!label) continue;
    const PowerUp* stand = i < stands.size() ? stands[i].get() : nullptr;
    bool shown = stand && stand->restoreTimerField.shown && cam;
    if (shown) {
      const eng::Vector3 s = cam->WorldToScreenPoint(stand->transform()->position() + eng::Vector3::up() * kHeight);
      // A point behind the camera has no positive depth, so its label is hidden.
      shown = s.z > 0;
      if (shown) eng::RectTransform::Of(label->gameObject())->SetAnchoredPosition({s.x / screenFactor, s.y / screenFactor});
      if (shown && label->text() != stand->restoreTimerField.text) label->SetText(stand->restoreTimerField.text);
    }
    if (label->gameObject()->activeSelf() != shown) label->gameObject()->SetActive(shown);
  }
}

}  // namespace Kelvane
