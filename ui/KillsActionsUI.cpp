/*
 * Fills the lines of the kill feed and the streak banner. A call to the feed takes the next line
 * of the ring; the line sets its texts and picture and then restarts itself. Lines are reused for
 * both kinds of entry, so each kind also switches off the fields only the other one uses. The
 * banner works apart from the feed and shares only the streak names and colours of the game
 * settings.
 */
#include "ui/KillsActionsUI.h"

#include "core/Core.h"
#include "data/WeaponsData.h"
#include "ui/UIGameText.h"

namespace Kelvane {

namespace {
const KillEffectSettings* killEffects() { return Core::GameSettings ? &Core::GameSettings->KillEffects : nullptr; }

void setShown(const eng::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}
}  // namespace

// ---- one feed line -------------------------------------------------------------------------------

void KillActionItemUI::restart() {
  // The newest line on top; off and on again restarts its appear clip.
  transform()->SetAsFirstSibling();
  gameObject()->SetActive(false);
  gameObject()->SetActive(true);
}

void KillActionItemUI::ShowKill(const std::string& name1, const std::string& name2, int weaponId) {
  setShown(nameField1.get(), true);
  setShown(nameField2.get(), true);
  setShown(streakField.get(), false);
  if (nameField1) nameField1->SetText(name1);
  if (nameField2) nameField2->SetText(name2);
  // A weapon without a view (the default weapon of a bot) shows the plain kill mark.
  const bool hasView = Core::WeaponsData && Core::WeaponsData->views.count(weaponId) != 0;
  setShown(weaponImage.get(), true);
  if (weaponImage) weaponImage->SetSprite(hasView ? Core::WeaponsData->GetView(weaponId).icon : kNoWeaponIcon);
  restart();
}

void KillActionItemUI::ShowStreak(const std::string& name, EffectType streak) {
  setShown(nameField1.get(), false);
  setShown(nameField2.get(), false);
  setShown(weaponImage.get(), false);
  setShown(streakField.get(), true);
  // Without game settings the line still appears, with an empty streak name and in white.
  const KillEffectSettings* fx = killEffects();
  const std::string streakName = fx ? hudtext::Tr(fx->GetKey(streak)) : std::string();
  const eng::Color color = fx ? fx->GetColor(streak) : eng::Color::white();
  // The name is cut first and made plain afterwards, so whatever that step adds is neither counted
  // nor cut; a name of 20 code points keeps its first 15.
  if (streakField)
    streakField->SetText(hudtext::Format(
        hudtext::Tr("streak_by"),
        {streakName, hudtext::PlainInMarkup(hudtext::FirstCodePoints(name, maxNameLength)), hudtext::HexRGB(color)}));
  restart();
}

// ---- the feed ------------------------------------------------------------------------------------

void KillsActionsUI::Clear() {
  for (auto& item : items)
    if (item) item->gameObject()->SetActive(false);
}

KillActionItemUI* KillsActionsUI::next() {
  if (items.empty()) return nullptr;
  KillActionItemUI* item = items[static_cast<size_t>(currentItemIndex) % items.size()].get();
  ++currentItemIndex;
  return item;
}

void KillsActionsUI::Show(const std::string& name1, const std::string& name2, int weaponId) {
  if (KillActionItemUI* item = next()) item->ShowKill(name1, name2, weaponId);
}

void KillsActionsUI::ShowStreak(const std::string& name, EffectType streak) {
  if (KillActionItemUI* item = next()) item->ShowStreak(name, streak);
}

// ---- the banner ----------------------------------------------------------------------------------

void KillStrickEffects::OnEnable() {
  if (parentObject) parentObject->SetActive(false);
}

void KillStrickEffects::ShowEffect(EffectType type) {
  const KillEffectSettings* fx = killEffects();
  // Off before the text changes and on again after it, so a streak that arrives while the last
  // banner is still up starts a new showing.
  if (parentObject) parentObject->SetActive(false);
  if (textField && fx) {
    textField->SetText(hudtext::Tr(fx->GetKey(type)));
    textField->color = fx->GetColor(type);
  }
  if (parentObject) parentObject->SetActive(true);
  if (anim) anim->Play(kClip);
}

}  // namespace Kelvane
