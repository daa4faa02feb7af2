/*
 * Runs a chest popup from the closed chest to the revealed reward. Show draws the content,
 * prepares a fallback for an empty draw, resets the flags and picks the price view; OnOpen takes
 * the payment, then grants and reveals that same content, so nothing is drawn at opening. The
 * flags opened and rewardTaken keep a chest from being opened or granted twice. Update moves the
 * roulette strip without touching the reward. OnOpenMore goes through Show and OnOpen again after
 * an ad, while doubleChestShown keeps its value until Hide.
 */
#include "ui/UIOpenCase.h"

#include "core/AudioManager.h"
#include "core/Core.h"
#include "core/Localization.h"
#include "core/Utils.h"
#include "data/GameData.h"
#include "data/WeaponsData.h"
#include "platform/engine/Time.h"
#include "profile/Chests.h"
#include "profile/PlayerData.h"
#include "ui/EquipTutorial.h"
#include "ui/UIAdsLoading.h"
#include "ui/UIBack.h"
#include "ui/UIBank.h"
#include "ui/UICore.h"
#include "ui/UIMoneyButtons.h"
#include "ui/UINoMoneyHard.h"
#include "ui/UIRateUs.h"

namespace Kelvane {
namespace {

template <typename T>
void setShown(const eng::Ref<T>& c, bool on) {
  // Unset widgets are skipped, so callers can switch optional parts without testing them first.
  if (!c) return;
  // A GameObject is switched directly, a component through the object that owns it; `if constexpr`
  // is needed because each branch compiles only for its own kind of type.
  if constexpr (std::is_same_v<T, eng::GameObject>) c->SetActive(on);
  else c->gameObject()->SetActive(on);
}

bool tutorialRunning() {
  UICore* ui = Core::UI.get();
  return ui && ui->EquipTutorial && ui->EquipTutorial->IsActive;
}

void playUI(AudioManager::UISoundType t) {
  if (Core::Audio) Core::Audio->PlayUI(t);
}

bool isRandomType(RewardType t) { return t == RewardType::RandomWeapon || t == RewardType::RandomHero; }

}  // namespace

const char* MoneyTypeName(MoneyType type) {
  switch (type) {
    case MoneyType::Soft: return "Soft";
    case MoneyType::Hard: return "Hard";
    case MoneyType::Offer: return "Offer";
    case MoneyType::Key1: return "Key1";
    case MoneyType::Key2: return "Key2";
    case MoneyType::Energy: return "Energy";
  }
  return "";
}

void UIOpenCase::Awake() {
  UIBase::Awake();
  animationLength = 4;
  width = 700;
  if (closeBtn) closeBtn->onClick.Add(this, &UIOpenCase::OnClose);
  if (openBtn) openBtn->onClick.Add(this, &UIOpenCase::OnOpen);
  if (okBtn) okBtn->onClick.Add(this, &UIOpenCase::OnOk);
  if (openMoreBtn) openMoreBtn->onClick.Add(this, &UIOpenCase::OnOpenMore);
}

void UIOpenCase::Show(MoneyType chest, ChestOpenType open, Price price) {
  setShown(closeBtn, true);
  chestType = chest;
  openType = open;
  hardPrice = price;
  if (chestAnimation) {
    // The type must be set before SetClosed, which looks up the sprite pair by it.
    chestAnimation->chestType = chest;
    chestAnimation->SetClosed();
  }
  // The content is fixed now: the opening only reveals it.
  std::optional<EquipItemContainer> drawn;
  if (Core::GameSettings) drawn = Core::GameSettings->Chests.DrawChestItem(chest);
  // No settings or no draw leaves an empty container, which makes showReward and grant turn to
  // fallback_.
  reward = drawn.value_or(EquipItemContainer{});
  fallback_ = Core::GameData ? Core::GameData->CaseSettings.advHardReward : Reward{};
  // A random fallback is settled now, so that showReward and grant later work with the same weapon
  // or hero.
  if (reward.empty() && isRandomType(fallback_.type)) fallback_.InitRandomReward();

  opened = false;
  rewardTaken = false;
  if (caseAnim) caseAnim->SetBool(kOpenParam, false);
  playUI(AudioManager::UISoundType::ChestShow);
  adsRequested = false;
  // Holding even one Key1 rules the offer out. The chest shown after the ad gets no further offer,
  // since doubleChestShown is still set when Show runs for it.
  offerMore_ = chest == MoneyType::Key1 && !doubleChestShown && !Core::Player.EnoughMoney(MoneyType::Key1, 1);
  // The one-more offer waits for the opening.
  setShown(openMoreBtn, false);
  setShown(rewardView, false);
  setShown(okBtn, false);
  setShown(openBtn, true);

  setShown(freeField, open == ChestOpenType::Ads);
  setShown(priceKeysField, open == ChestOpenType::Key);
  if (priceKeysField) priceKeysField->SetText(std::to_string(Core::Player.GetMoney(chest)));
  setShown(keyImage1, open == ChestOpenType::Key && chest == MoneyType::Key1);
  setShown(keyImage2, open == ChestOpenType::Key && chest == MoneyType::Key2);
  setShown(priceHardField, open == ChestOpenType::Hard);
  if (priceHardField) priceHardField->SetText(std::to_string(price.priceValue));

  for (const auto& cell : rouletItems)
    if (cell) preview(*cell);

  // During the tutorial this overrides the close button switched on above: a Key1 chest can be
  // closed only if one has been opened before, other kinds at any time.
  if (tutorialRunning())
    setShown(closeBtn, chest != MoneyType::Key1 || Core::Player.NewBalance().Stats().Chest1Opened() > 0);
  UIBase::Show();
}

// The picks are decoration: they come from a separate random draw and never touch `reward`. If no
// quality comes back, the cell keeps its old picture.
void UIOpenCase::preview(RouletteCell& cell) {
  if (!Core::GameSettings) return;
  ChestsData& chests = Core::GameSettings->Chests;
  std::optional<Quality> q = chests.GetRandomQualityForCasePreview(chestType);
  if (!q) return;
  EquipItemContainer item = chests.GetRandomItemByQuality(*q);
  const UIIcons& icons = Core::GameSettings->Icons;
  if (item.equipItem) {
    if (cell.bg) cell.bg->SetSprite(icons.GetBackgroundByQuality(item.equipItem->quality));
    if (cell.icon) cell.icon->SetSprite(item.equipItem->icon);
  } else if (item.weapon) {
    if (cell.bg) cell.bg->SetSprite(icons.GetBackgroundByQuality(item.weapon->quality));
    if (cell.icon && Core::WeaponsData) cell.icon->SetSprite(Core::WeaponsData->GetView(item.weapon->id).icon);
  }
}

void UIOpenCase::Update() {
  // Positions are recorded before the first move and again whenever the number of cells changes;
  // the formula below offsets each cell from its recorded x.
  if (startPositions.size() != rouletItems.size()) {
    startPositions.clear();
    for (const auto& cell : rouletItems) {
      eng::RectTransform* rt = cell ? eng::RectTransform::Of(cell->gameObject()) : nullptr;
      startPositions.push_back(rt ? rt->anchoredPosition().x : 0.0f);
    }
  }
  // Keeps a zero or negative length away from fmod and the division below.
  if (animationLength <= 0) return;
  rulletAnimationTimer = std::fmod(rulletAnimationTimer + eng::Time::deltaTime(), animationLength);
  const float half = width * 0.5f;
  for (size_t i = 0; i < rouletItems.size(); ++i) {
    RouletteCell* cell = rouletItems[i].get();
    eng::RectTransform* rt = cell ? eng::RectTransform::Of(cell->gameObject()) : nullptr;
    if (!rt) continue;
    // One turn shifts a cell by exactly `width`, so the timer's restart causes no jump. With width
    // 700, length 4, timer 3 and start 300: 525 - 350 + 300 = 475, which is past 350 and wraps to
    // -225.
    float x = rulletAnimationTimer / animationLength * width - half + startPositions[i];
    if (x > half) x -= width;
    // Cells travel to the right, so in normal motion x goes from negative to positive; a step from
    // positive to negative means a wrap. The test must come before the new position is written.
    if (x < -half) x += width;
    // A cell that wrapped from the right end to the left shows a new item.
    if (x < 0 && rt->anchoredPosition().x > 0) preview(*cell);
    rt->SetAnchoredPosition({x, 0});
  }
}

// Payment comes first and a failed one returns before any state changes, leaving the chest closed
// and ready for another try. A shortage of hard money also opens the gem popup; the Ads kind takes
// nothing here.
void UIOpenCase::OnOpen() {
  if (opened || adsRequested) return;
  PlayerData& p = Core::Player;
  const std::string item = std::string("chest_") + MoneyTypeName(chestType);
  switch (openType) {
    case ChestOpenType::Hard:
      if (!p.SpendMoney(hardPrice, "shop", item)) {
        if (Core::UI && Core::UI->noMoneyHard) Core::UI->noMoneyHard->Show();
        return;
      }
      break;
    case ChestOpenType::Key:
      if (!p.SpendMoney(chestType, 1, "shop", item)) return;
      break;
    case ChestOpenType::Ads: break;
    default: return;
  }
  // Paid: the item is the player's from now on (same change of the record as the payment).
  grant();
  setShown(closeBtn, false);
  opened = true;
  if (caseAnim) caseAnim->SetBool(kOpenParam, true);
  showReward();
  setShown(openBtn, false);
  setShown(okBtn, true);
  setShown(openMoreBtn, offerMore_);
  playUI(AudioManager::UISoundType::ChestOpen);
}

// May be called repeatedly: OnOpen, OnOk and OnOpenMore all do so, and rewardTaken lets just the
// first call after a Show through.
void UIOpenCase::grant() {
  if (rewardTaken) return;
  rewardTaken = true;
  if (reward.empty() && isRandomType(fallback_.type)) {
    // The random choice shown is the one granted.
    fallback_.Take(false, "open_case");
    // This path does not reach GrantChestItem, so the opened chest is counted here.
    Core::Player.NewBalance().Stats().AddOpenedChest(chestType);
    return;
  }
  ChestsData::GrantChestItem(chestType, reward);
}

// Follows the order equipment, weapon, fallback. An item shows its name in the quality color and
// no number; a fallback hides the name, uses the q1 background and shows a number only for money.
void UIOpenCase::showReward() {
  setShown(rewardView, true);
  const GameSettings* settings = Core::GameSettings.get();
  auto showItem = [&](Quality q, const std::string& icon, const std::string& nameKey) {
    if (rewardBg && settings) rewardBg->SetSprite(settings->Icons.GetBackgroundByQuality(q));
    if (rewardImage) rewardImage->SetSprite(icon);
    setShown(numberField, false);
    setShown(itemNameField, true);
    if (itemNameField) {
      itemNameField->color = settings ? settings->GetQualityColor(q) : eng::Color::white();
      itemNameField->SetText(Localization::Get(nameKey));
    }
  };
  if (reward.equipItem) {
    showItem(reward.equipItem->quality, reward.equipItem->icon, reward.equipItem->itemName());
    return;
  }
  if (reward.weapon) {
    const std::string icon = Core::WeaponsData ? Core::WeaponsData->GetView(reward.weapon->id).icon : std::string();
    showItem(reward.weapon->quality, icon, reward.weapon->itemName());
    return;
  }
  setShown(itemNameField, false);
  if (rewardBg && settings) rewardBg->SetSprite(settings->Icons.GetBackgroundByQuality(Quality::q1));
  if (rewardImage) rewardImage->SetSprite(fallback_.icon());
  auto showNumber = [&](int64_t n, const std::string& icon) {
    setShown(numberField, true);
    if (numberField) numberField->SetText(Utils::NumberWithSpacec(n));
    if (moneyIconImage) moneyIconImage->SetSprite(icon);
  };
  switch (fallback_.type) {
    case RewardType::MoneySoft:
    case RewardType::MoneySoftByLevel:
      showNumber(fallback_.FinalNumber(), settings ? settings->Icons.SoftMoneySmall : std::string());
      break;
    case RewardType::MoneyHard:
      showNumber(fallback_.FinalNumber(), settings ? settings->Icons.HardMoneySmall : std::string());
      break;
    case RewardType::RandomWeapon:
      // valueInt holds the id picked in Show, so the picture matches what grant hands over; it
      // replaces the general fallback icon set above.
      if (rewardImage && Core::WeaponsData) rewardImage->SetSprite(Core::WeaponsData->GetView(fallback_.valueInt).icon);
      setShown(numberField, false);
      break;
    case RewardType::RandomHero:
      if (rewardImage && Core::GameData) rewardImage->SetSprite(Core::GameData->GetIconBySkin(fallback_.valueInt));
      setShown(numberField, false);
      break;
    default: setShown(numberField, false); break;
  }
}

Quality UIOpenCase::rewardQuality() const {
  if (reward.equipItem) return reward.equipItem->quality;
  if (reward.weapon) return reward.weapon->quality;
  return Quality::q1;
}

void UIOpenCase::OnOk() {
  grant();  // already done by the opening; kept for a popup closed in any other way
  // Remembered so that a fallback reward does not lead to the rate-us popup. The comparison below
  // is strict: q3 itself does not trigger it.
  const bool item = !reward.empty();
  Hide();
  if (item && static_cast<int>(rewardQuality()) > static_cast<int>(Quality::q3) && Core::UI && Core::UI->rateUs)
    Core::UI->rateUs->Trigger("open_case");
}

void UIOpenCase::OnClose() {
  if (opened) return;
  Hide();
  UICore* ui = Core::UI.get();
  // In the tutorial, closing brings back the back button and the money bar.
  if (tutorialRunning() && ui) {
    if (ui->back) ui->back->Show();
    if (ui->moneyButtons) ui->moneyButtons->Show();
  }
}

void UIOpenCase::OnOpenMore() {
  // Only an opened chest offers one more, and only once per popup.
  if (!opened || doubleChestShown) return;
  // Set before the ad starts, so a second press is refused while the ad is pending, and the Show
  // in the callback does not offer yet another chest.
  doubleChestShown = true;
  setShown(openMoreBtn, false);
  grant();
  // Each request has its own flag, shared by the copies of its callback; a late report from an
  // earlier ad therefore cannot use up or reopen the payment of a newer one.
  auto paid = std::make_shared<bool>(false);
  adPaid_ = paid;
  eng::Ref<UIOpenCase> self = this;
  const MoneyType chest = chestType;
  UIAdsLoading::ShowAds(AdsPlacement::rewarded, std::string("chest_") + MoneyTypeName(chest), [self, paid, chest] {
    // One chest per ad, however often its reward is reported.
    if (*paid || !self) return;
    *paid = true;
    // Show clears `opened`, without which the delayed OnOpen would return at once. The Ads kind
    // makes that opening free.
    self->Show(chest, ChestOpenType::Ads, self->hardPrice);
    Core::WaitBefore(kMoreChestOpenDelay, std::function<void()>([self] {
      if (self) self->OnOpen();
    }));
  });
}

void UIOpenCase::Hide() {
  UIBase::Hide();
  // Reset here and not in Show, so the limit of one extra chest spans both chests of a popup.
  doubleChestShown = false;
  if (Core::UI && Core::UI->bank) Core::UI->bank->SetActiveTutorial(false);
}

}  // namespace Kelvane
