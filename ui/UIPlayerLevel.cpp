/*
 * Draws the player's level, experience and nickname from Core::Player, and redraws them whenever
 * the player data or the language changes. Refresh is the single drawing path, and it also hands
 * the level to SendMilestone, so a milestone is reported as a side effect of drawing. A name edit
 * runs the other way: onNameEdited checks it, writes it to the player data and passes it to the
 * account service. Levels are stored from 0 and shown one higher.
 */
#include "ui/UIPlayerLevel.h"

#include "bridge/Ek_ENENT.h"
#include "bridge/NudSDKManager.h"
#include "core/Core.h"
#include "core/Localization.h"
#include "core/Utils.h"
#include "data/GameData.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/PlayerData.h"
#include "services/AuthManager.h"
#include "ui/TextFormat.h"
#include "ui/UIMoneyButtons.h"

namespace Kelvane {

namespace {

// Stored level -> its milestone event; the bit of the milestone in kMilestonesSentKey.
struct Milestone {
  int level;
  const std::string* event;
};
// The order is part of the stored data: an entry's index is its bit, so inserting or moving
// entries would change the meaning of bits already saved.
const Milestone kMilestones[] = {{4, &Ek_ENENT::level_5},   {9, &Ek_ENENT::level_10},  {14, &Ek_ENENT::level_15},
                                 {19, &Ek_ENENT::level_20}, {24, &Ek_ENENT::level_25}, {29, &Ek_ENENT::level_30}};

}  // namespace

void UIPlayerLevel::Awake() {
  UIBase::Awake();
  if (bound_) return;
  bound_ = true;
  if (nickNameField) nickNameField->onEndEdit.Add(this, &UIPlayerLevel::onNameEdited);
}

void UIPlayerLevel::Start() {
  if (!subscribed_) {
    subscribed_ = true;
    Core::Player.OnChanged.Add(this, &UIPlayerLevel::onPlayerChanged);
    Localization::OnLanguageChanged.Add(this, &UIPlayerLevel::Refresh);
  }
  Refresh();
}

void UIPlayerLevel::OnDestroy() {
  if (subscribed_) Core::Player.OnChanged.Remove(this, &UIPlayerLevel::onPlayerChanged);
  subscribed_ = false;
}

void UIPlayerLevel::onPlayerChanged(PlayerDataField) { Refresh(); }

void UIPlayerLevel::Refresh() {
  PlayerData& p = Core::Player;
  PlayerBalanceNew& b = p.NewBalance();
  const int level = b.Level();
  // A refresh can arrive while the player is typing; a focused field is left alone so that the
  // unfinished name is not overwritten.
  if (nickNameField && !nickNameField->isFocused()) nickNameField->SetText(p.ShownName());
  if (levelField) levelField->SetText(FormatIndexed(Localization::Get("level_short"), {StringsCache::GetNumber(level + 1)}));
  const int target = Core::GameData ? Core::GameData->Levels.GetExpForLevel(level + 1) : 0;
  if (expField) expField->SetText(std::to_string(b.e) + "/" + std::to_string(target));
  // Without game data the target is 0 and the bar stays empty instead of dividing by zero; 30 of
  // 120 fills 0.25.
  if (levelImage) levelImage->SetFillAmount(target > 0 ? static_cast<float>(static_cast<double>(b.e) / target) : 0.0f);
  SendMilestone(level);
}

void UIPlayerLevel::SendMilestone(int level) {
  for (size_t i = 0; i < std::size(kMilestones); ++i) {
    if (kMilestones[i].level != level) continue;
    // Stored level 9 is entry 1, so its bit is 2; if level 5 was sent before, the preference goes
    // from 1 to 3.
    const int bit = 1 << i;
    const int sent = eng::PlayerPrefs::GetInt(kMilestonesSentKey, 0);
    if (sent & bit) return;
    if (!NudSDKManager::Instance) return;  // not sent yet: the next refresh tries again
    NudSDKManager::Instance->GameEvent(*kMilestones[i].event);
    eng::PlayerPrefs::SetInt(kMilestonesSentKey, sent | bit);
    return;
  }
}

void UIPlayerLevel::onNameEdited(std::string newName) {
  PlayerData& p = Core::Player;
  if (AuthManager::Utf16Length(newName) < kMinNameLength) {
    if (nickNameField) nickNameField->SetText(p.ShownName());
    return;
  }
  // The default name's shown word left as it was keeps the default stored.
  if (newName == p.PlayerName || newName == p.ShownName()) return;
  p.PlayerName = newName;
  if (Core::Auth) Core::Auth->UpdatePlayerName();
}

void UIPlayerLevel::Show() {
  UIBase::Show();
  UIMoneyButtons::ScaleToParent(container.get());
}

}  // namespace Kelvane
