/*
 * Shows rewards one at a time in a single popup and keeps the others waiting in rewardsToShow.
 * Show opens the popup or, if it is already open, only stores the reward; Hide then moves on to a
 * waiting reward and closes the popup when none is left. Display fills the widgets for one reward
 * and does not open or close the popup itself. showingReward_ separates a real close from a Hide
 * with no reward shown.
 */
#include "ui/UIRewardPopup.h"

#include "core/AudioManager.h"
#include "core/Core.h"
#include "core/Localization.h"
#include "core/Utils.h"
#include "data/Equipment.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "data/WeaponsData.h"
#include "data/WorldsData.h"
#include "ui/UICore.h"
#include "ui/UIRateUs.h"

namespace Kelvane {
namespace {
void setShown(eng::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}
// Gives the one-argument lookup a plain function form, which skinName and GetLeagueLocalization
// take as their translator.
std::string translate(const std::string& key) { return Localization::Get(key); }
}  // namespace

void UIRewardPopup::Awake() {
  UIBase::Awake();
  if (okBtn) okBtn->onClick.Add(this, &UIRewardPopup::onOk);
}

void UIRewardPopup::Show(const Reward& reward) {
  // Stored even when the popup is open: Hide picks it up later.
  rewardsToShow.push_back(reward);
  if (Active()) return;
  // Taken from the back, so the newest goes first: with A on screen and B then C added, C follows
  // A and B comes last.
  Reward top = rewardsToShow.back();
  rewardsToShow.pop_back();
  Display(top);
  showingReward_ = true;
  UIBase::Show();
  // Played on opening only; rewards that Hide moves on to appear without this sound.
  if (Core::Audio) Core::Audio->PlayUI(AudioManager::UISoundType::ChestShow);
}

void UIRewardPopup::Hide() {
  // While rewards wait, a Hide swaps the content and leaves the popup open, so it takes one Hide
  // for each reward.
  if (!rewardsToShow.empty() && Active()) {
    Reward top = rewardsToShow.back();
    rewardsToShow.pop_back();
    Display(top);
    return;
  }
  // Only the close of a popup that showed a reward asks for rate-us (not the close that comes
  // with the popup's own initialisation).
  bool closingReward = showingReward_ && Active();
  UIBase::Hide();
  // The flag is dropped only if the base class really closed the popup.
  if (!Active()) showingReward_ = false;
  if (closingReward && Core::UI && Core::UI->rateUs) Core::UI->rateUs->Trigger("after_reward");
}

void UIRewardPopup::Display(const Reward& reward) {
  // The widgets are reused from reward to reward, so all the optional parts are hidden first and
  // each case turns on its own; otherwise the last reward's name or number could stay visible.
  setShown(rewardImage.get(), false);
  setShown(numberField.get(), false);
  setShown(itemNameField.get(), false);
  if (keyTip) keyTip->SetActive(false);
  setShown(leagueIcon.get(), false);
  // The default picture, kept by the number and key rewards; showItem replaces it with the
  // catalogue's icon.
  if (rewardImage) rewardImage->SetSprite(reward.icon());

  const GameSettings* settings = Core::GameSettings.get();
  const GameData* game = Core::GameData.get();
  const WeaponsData* weapons = Core::WeaponsData.get();
  // The icon passed in goes to the small picture of the currency, while the large one keeps the
  // reward's own icon.
  auto showNumber = [&](int64_t number, const std::string& icon) {
    setShown(rewardImage.get(), true);
    setShown(numberField.get(), true);
    if (numberField) numberField->SetText(Utils::NumberWithSpacec(number));
    if (moneyIconImage) moneyIconImage->SetSprite(icon);
  };
  auto showItem = [&](const std::string& icon, const std::string& name) {
    if (rewardImage) rewardImage->SetSprite(icon);
    setShown(rewardImage.get(), true);
    setShown(itemNameField.get(), true);
    if (itemNameField) itemNameField->SetText(name);
  };

  switch (reward.type) {
    case RewardType::MoneySoft:
      showNumber(reward.number, settings ? settings->Icons.SoftMoneySmall : std::string());
      break;
    case RewardType::MoneyHard:
      showNumber(reward.number, settings ? settings->Icons.HardMoneySmall : std::string());
      break;
    case RewardType::MoneySoftByLevel:
      // This type takes its amount from FinalNumber instead of the raw number field.
      showNumber(reward.FinalNumber(), settings ? settings->Icons.SoftMoneySmall : std::string());
      break;
    case RewardType::Energy:
      showNumber(reward.number, reward.icon());
      break;
    case RewardType::Key1:
    case RewardType::Key2:
      setShown(rewardImage.get(), true);
      if (keyTip) keyTip->SetActive(true);
      break;
    case RewardType::SkinUnlock:
      // Here valueInt is the skin's id; without game data only the popup's fixed parts appear.
      if (game) showItem(game->GetIconBySkin(reward.valueInt), game->GetSkin(reward.valueInt).skinName(translate));
      break;
    case RewardType::WeaponUnlock:
      if (weapons)
        showItem(weapons->GetView(reward.valueInt).icon, translate(weapons->GetWeapon(reward.valueInt).itemName()));
      break;
    case RewardType::NewWorldUnlocked:
      if (settings)
        showItem(settings->Icons.GetWorldIcon(reward.valueInt), translate(WorldsData::GetWorlNameKey(reward.valueInt)));
      break;
    case RewardType::LeagueUnlock: {
      // The reward image stays hidden: the league's own badge stands for it.
      const std::vector<std::string>* badges = settings ? &settings->Icons.leaguesBg : nullptr;
      // The league number indexes the badge list, so it is checked at both ends first; a list of 5
      // accepts 0 to 4.
      if (badges && reward.valueInt >= 0 && reward.valueInt < static_cast<int>(badges->size())) {
        if (leagueIcon) leagueIcon->SetSprite((*badges)[static_cast<size_t>(reward.valueInt)]);
        setShown(leagueIcon.get(), true);
      } else {
        eng::Log::Error("UIRewardPopup: no league badge for league " + std::to_string(reward.valueInt));
      }
      // The league's name is shown even when no badge was found.
      setShown(itemNameField.get(), true);
      if (itemNameField) itemNameField->SetText(GameSettings::GetLeagueLocalization(reward.valueInt, translate));
      break;
    }
    case RewardType::EquipItem: {
      // For equipment, number holds the kind of item and not an amount; together with the id in
      // valueInt it finds the catalogue entry.
      const EquipItemData* item =
          game ? game->Equip.GetItem(reward.valueInt, static_cast<PlayerEquipmentItemType>(reward.number)) : nullptr;
      if (item) showItem(item->icon, translate(item->itemName()));
      else eng::Log::Error("UIRewardPopup: no catalogue item " + std::to_string(reward.valueInt) + " of kind " +
                           std::to_string(reward.number));
      break;
    }
    default:
      break;  // only the popup's fixed parts
  }
}

}  // namespace Kelvane
