/*
 * Hands out the level gift packs one after another, each for a rewarded ad. The saved stage is the
 * index of the next pack: it selects the look, the level needed, the payment and the analytics
 * event, and goes up by one with each pack paid. A claim runs from AdBtn through the ad's callback
 * to GiftsReward, which tests stage and level again before paying. packLook and payPack spell out
 * the same packs separately, so a change to a pack has to be made in both. The lobby button opens
 * the panel and carries the mark for a claimable pack.
 */
#include "ui/LevelGiftsPanel.h"

#include "bridge/Ek_ENENT.h"
#include "bridge/NudSDKManager.h"
#include "core/Core.h"
#include "core/Localization.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/HeroPrize.h"
#include "profile/PlayerData.h"
#include "ui/UICore.h"

namespace Kelvane {
namespace {

// What one stage's pack shows: two pictures with their amounts (empty: no amount shown).
struct PackLook {
  Reward first;
  std::string firstAmount;
  Reward second;
  std::string secondAmount;
};

// A pack's hero as the player will get it: the hero, or its gem worth once the player owns it.
HeroPrize packHero(int skinId) { return ResolveHeroPrize({skinId}, 0, false); }

// A prize with skinId 0 is paid in gems: an owned hero worth 30 gems reads " X30". A hero not
// owned yet gets an empty amount, which hides the text.
PackLook heroLook(int skinId, Reward second, const char* secondAmount) {
  const HeroPrize hero = packHero(skinId);
  return {hero.reward(), hero.skinId != 0 ? "" : " X" + std::to_string(hero.gems), second, secondAmount};
}

// `ring` holds an id for each of the first four stages: heroes for 0 and 3, a weapon for 1, an
// item for 2. Each amount stands both in the reward and in its text, and the two must agree.
PackLook packLook(int stage, const std::array<int, 4>& ring) {
  switch (stage) {
    case 0: return heroLook(ring[0], {RewardType::Key1, 2, 0}, " X2");
    case 1: return {{RewardType::WeaponUnlock, 0, ring[1]}, " X1", {RewardType::MoneyHard, 10, 0}, " X10"};
    case 2:
      return {{RewardType::EquipItem, static_cast<int>(PlayerEquipmentItemType::a), ring[2]}, " X1",
              {RewardType::MoneySoft, 2000, 0}, " X2000"};
    case 3: return heroLook(ring[3], {RewardType::MoneyHard, 20, 0}, " X20");
    default: return {{RewardType::Key2, 2, 0}, " X2", {RewardType::Key1, 3, 0}, " X3"};
  }
}

// Pays a pack's hero as packHero shows it.
void giveHero(int skinId) {
  // Resolved once, before anything is unlocked: after UnlockSkin the same call would answer with
  // the gem worth.
  const HeroPrize hero = packHero(skinId);
  if (hero.skinId == 0) {
    Core::Player.AddMoney(MoneyType::Hard, hero.gems);
    return;
  }
  Core::Player.UnlockSkin(hero.skinId, "skins_store");
  Core::Player.ChooseSkin(hero.skinId);
}

const std::string& analyticsEvent(int stage) {
  switch (stage) {
    case 0: return Ek_ENENT::Level3GiftPack;
    case 1: return Ek_ENENT::Level6GiftPack;
    case 2: return Ek_ENENT::Level9GiftPack;
    case 3: return Ek_ENENT::Level12GiftPack;
    default: return Ek_ENENT::Level15GiftPack;
  }
}

std::string textOr(const std::string& key, const std::string& fallback) {
  return Localization::Has(key) ? Localization::Get(key) : fallback;
}

}  // namespace

int LevelGiftsPanel::Stage() { return eng::PlayerPrefs::GetInt(kStageKey, 0); }

// `lv` counts from 0, while the thresholds are compared with the level as displayed: lv 5 is level
// 6.
int LevelGiftsPanel::DisplayedLevel() { return Core::Player.NewBalance().lv + 1; }

void LevelGiftsPanel::Open() {
  if (!Core::UI) return;
  if (auto* panel = Core::UI->gameObject()->GetComponentInChildren<LevelGiftsPanel>(true)) panel->LevelGiftsPanelShow();
}

bool LevelGiftsPanel::CanClaim() const {
  int s = Stage();
  // The range test comes first because the stage is the index into levelNum; once the last pack is
  // taken the answer is false at every level.
  return s >= 0 && s < kStages && DisplayedLevel() >= levelNum[static_cast<size_t>(s)];
}

void LevelGiftsPanel::Awake() {
  eng::Log::Info(std::to_string(DisplayedLevel()));
  if (skinInfoBtn) skinInfoBtn->onClick.Add(this, &LevelGiftsPanel::AdBtn);
  if (closeBtn) closeBtn->onClick.Add(this, &LevelGiftsPanel::LevelGiftsPanelClose);
  Localization::OnLanguageChanged.Add([this] { GiftsRewardUi(DisplayedLevel()); }, this);
}

void LevelGiftsPanel::Start() { GiftsRewardUi(DisplayedLevel()); }

void LevelGiftsPanel::OnEnable() { GiftsRewardUi(DisplayedLevel()); }

// The argument is not used. Stage and level are read afresh here, so any event that may have
// changed them can simply call this again.
void LevelGiftsPanel::GiftsRewardUi(int /*index*/) {
  int s = Stage();
  bool open = s >= 0 && s < kStages;
  if (r1content) r1content->gameObject()->SetActive(open);
  if (r2content) r2content->gameObject()->SetActive(open);
  if (goldText) goldText->gameObject()->SetActive(open);
  if (open) {
    PackLook look = packLook(s, HeroRing);
    if (r1content) r1content->SetSprite(look.first.icon());
    if (r2content) r2content->SetSprite(look.second.icon());
    if (text1) {
      text1->SetText(look.firstAmount);
      text1->gameObject()->SetActive(!look.firstAmount.empty());
    }
    if (goldText) goldText->SetText(look.secondAmount);
  } else if (text1) {
    text1->gameObject()->SetActive(false);
  }
  if (levelText) {
    if (!open) levelText->SetText(textOr("gifts_all_taken", "All gifts taken"));
    else
      levelText->SetText(Localization::Get("gifts_from_level", {std::to_string(levelNum[static_cast<size_t>(s)])}));
  }
  refreshClaim();
}

void LevelGiftsPanel::refreshClaim() {
  if (skinInfoBtn) skinInfoBtn->SetInteractable(CanClaim());
}

void LevelGiftsPanel::AdBtn() {
  // An ad for a pack the player cannot take yet would pay nothing.
  if (!CanClaim()) return;
  if (!NudSDKManager::Instance) {
    eng::Log::Warning("LevelGiftsPanel: there is no publisher bridge");
    return;
  }
  // The answer comes later, when the panel may be gone, so the callback holds a Ref and tests it.
  // The stage is captured for comparison: an ad asked for at stage 1 and answered at stage 2 pays
  // nothing.
  eng::Ref<LevelGiftsPanel> self = this;
  int stage = Stage();
  NudSDKManager::Instance->ShowReward(Ek_ENENT::GradeGiftBag, [self, stage] {
    if (!self) return;
    // One pack per ad: the pack of the stage the ad was asked for, and only while it is
    // still the current one.
    if (Stage() != stage) return;
    self->GiftsReward(DisplayedLevel());
    self->LevelGiftsPanelClose();
  });
}

void LevelGiftsPanel::GiftsReward(int index) {
  int s = Stage();
  if (s < 0 || s >= kStages || index < levelNum[static_cast<size_t>(s)]) {
    LevelGiftsPanelClose();
    return;
  }
  // `s` is the stage read before the payment. The mark saves s + 1, so the payment and the event
  // below use `s` rather than read the stage again.
  Core::GrantThenMark([this, s] { payPack(s); }, [s] { eng::PlayerPrefs::SetInt(kStageKey, s + 1); });
  if (NudSDKManager::Instance) NudSDKManager::Instance->GameEvent(analyticsEvent(s));
  LevelGiftsPanelClose();
}

void LevelGiftsPanel::payPack(int s) {
  switch (s) {
    case 0:
      giveHero(HeroRing[0]);
      GetReward(2, MoneyType::Key1);
      break;
    case 1:
      GetEquipltem(HeroRing[1], 1, PlayerEquipmentItemType::w);
      GetReward(10, MoneyType::Hard);
      break;
    case 2:
      GetEquipltem(HeroRing[2], 0, PlayerEquipmentItemType::a);
      GetReward(2000, MoneyType::Soft);
      break;
    case 3:
      giveHero(HeroRing[3]);
      GetReward(20, MoneyType::Hard);
      break;
    default:
      GetReward(2, MoneyType::Key2);
      GetReward(3, MoneyType::Key1);
      break;
  }
}

void LevelGiftsPanel::GetReward(int Money, MoneyType type) { Core::Player.AddMoney(type, Money); }

// `type` picks the route: 1 adds the weapon with id `index` and ignores `itemType`; 0 looks up the
// item of that id and kind in the game data. The equipment is created first if the player has
// none. An unknown item is logged and skipped, and the rest of the pack is still paid.
void LevelGiftsPanel::GetEquipltem(int index, int type, PlayerEquipmentItemType itemType) {
  PlayerData& player = Core::Player;
  if (!player.Equipment) player.Equipment.emplace();
  player.Equipment->Init();
  if (type == 1) {
    player.Equipment->AddWeapon(index);
  } else if (type == 0 && Core::GameData) {
    if (const EquipItemData* item = Core::GameData->Equip.GetItem(index, itemType)) player.Equipment->AddItem(*item);
    else eng::Log::Error("LevelGiftsPanel: there is no item " + std::to_string(index));
  }
}

void LevelGiftsPanel::LevelGiftsPanelClose() {
  gameObject()->SetActive(false);
  // After a claim the stage has moved on, so the mark stays lit only if the level for the next
  // pack is reached as well.
  if (LevelIcon) LevelIcon->SetActive(CanClaim());
}

namespace {
// The threshold test of the gift button (see ButtonMiner::CanShowLevelBtn) on `go`.
void thresholdTest(eng::GameObject* go, const std::array<int, 5>& levels) {
  // Up to and including the first threshold the object is left as it is, neither shown nor hidden.
  // Above it the stage alone decides, so the object is switched off once all packs are taken.
  if (LevelGiftsPanel::DisplayedLevel() <= levels.front()) return;
  const int s = LevelGiftsPanel::Stage();
  go->SetActive(s >= 0 && s < LevelGiftsPanel::kStages);
}
}  // namespace

bool LevelGiftsPanel::CanShowLevelBtn() {
  // The test acts on the panel's own object, so this call can show or hide the panel; the result
  // is its active state afterwards.
  thresholdTest(gameObject(), levelNum);
  return gameObject()->activeSelf();
}

void LevelGiftsPanel::LevelGiftsPanelShow() {
  GiftsRewardUi(DisplayedLevel());
  gameObject()->SetActive(true);
}

// ---- the lobby's gift button -------------------------------------------------------------------

LevelGiftsPanel* ButtonMiner::panel() {
  // The panel found under the root is remembered in LevelPanel, so the search runs only until it
  // succeeds. The result may be null, and callers test for it.
  if (LevelPanel) return LevelPanel->GetComponent<LevelGiftsPanel>();
  eng::Transform* root = transform()->root();
  LevelGiftsPanel* p = root->gameObject()->GetComponentInChildren<LevelGiftsPanel>(true);
  if (p) LevelPanel = p->gameObject();
  return p;
}

void ButtonMiner::Awake() {
  if (btn) btn->onClick.Add([this] { GiftsPanelShow(LevelGiftsPanel::DisplayedLevel()); }, this);
}

void ButtonMiner::Start() {
  LevelGiftsPanel* p = panel();
  // A mark already set on the panel is kept; otherwise the panel gets this button's, which lets it
  // update the mark when it closes.
  if (p && !p->LevelIcon && giftMark) p->LevelIcon = giftMark;
  if (p && giftMark) giftMark->SetActive(p->CanClaim());
  CanShowLevelBtn();
}

void ButtonMiner::GiftsPanelShow(int /*level*/) {
  if (LevelGiftsPanel* p = panel()) p->LevelGiftsPanelShow();
}

void ButtonMiner::CanShowLevelBtn() { thresholdTest(gameObject(), levelNum); }

}  // namespace Kelvane
