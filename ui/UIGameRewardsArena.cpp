/*
 * Works out what an arena match earned, shows it and pays it once, either plainly or multiplied
 * after an ad. Show computes the totals through ComputeForMatch and ComputeArenaReward, and the
 * buttons then pay them and leave. Three guards work together: collected stops a second payment,
 * navigationTaken_ lets only one way out run, and resultId_ ties an ad's answer to the result it
 * was asked for. paidFor_ and countedFor_ remember the match record itself, so reopening the
 * screen on the same match neither pays nor counts it again.
 */
#include "ui/UIGameRewardsArena.h"

#include <cmath>

#include "bridge/Ek_ENENT.h"
#include "core/Core.h"
#include "core/Utils.h"
#include "core/Localization.h"
#include "data/Equipment.h"
#include "data/GameSettings.h"
#include "match/GameCore.h"
#include "match/GameModes.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/math/Mathf.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/EnergyManager.h"
#include "profile/PlayerData.h"
#include "profile/QuestsManager.h"
#include "services/LeaderboardsManager.h"
#include "services/PeriodicAds.h"
#include "ui/EquipTutorial.h"
#include "ui/TextFormat.h"
#include "ui/UIAdsLoading.h"
#include "ui/UICore.h"
#include "ui/UILevelUp.h"
#include "ui/UILobby.h"
#include "ui/UIRateUs.h"
#include "ui/UIRewardPopup.h"

namespace Kelvane {

// ---- the formulas ------------------------------------------------------------------------------

int ArenaAdMultiplier(int exp, int baseExp) {
  // The less experience earned against the base, the larger the multiplier. With a base of 100, 19
  // gives 10, 20 gives 6, 34 gives 4 and 67 gives 2; the bounds themselves fall into the lower
  // multiplier. A base of 0 gives 2.
  const float e = static_cast<float>(exp), b = static_cast<float>(baseExp);
  if (e < b / 5.0f) return 10;
  if (e < b / 3.0f) return 6;
  if (e < b / 1.5f) return 4;
  return 2;
}

// Needs an expBonus above 0, because the coins are divided by it. ComputeForMatch gets it from
// equipmentBonus, which returns only positive values.
ArenaReward ComputeArenaReward(const ArenaRewardInput& in, const std::function<int(int, int)>& randomRange) {
  ArenaReward r;
  r.gold = in.gold;
  r.seconds = eng::TruncateToInt(in.gameTime);
  const GameRewardData& d = in.data;
  const int base = d.baseExpReward;
  int e = 0;
  // A match under 5 whole seconds ignores kills, level, base and bonus and earns a small random
  // amount, or 5 without a generator.
  if (r.seconds < 5) {
    e = randomRange ? randomRange(5, 20) : 5;
  } else {
    // Having no kills and having no match level each cost a fifth of the base. With a base of 100,
    // neither of them, a timeFactor of 0.5 and 60 seconds, x is 100 - 20 - 20 + 30 = 90, and an
    // expBonus of 1.1 makes it 99.
    const int fifth = base / 5;
    int x = base;
    if (in.kills > 0) x += eng::TruncateToInt(d.killsFactor * static_cast<float>(in.kills));
    else x -= fifth;
    if (in.matchLevel > 0) x += eng::TruncateToInt(d.levelFactor * static_cast<float>(in.matchLevel));
    else x -= fifth;
    x += eng::TruncateToInt(d.timeFactor * static_cast<float>(r.seconds));
    e = eng::RoundHalfEvenToInt(in.expBonus * static_cast<float>(x));
  }
  r.firstLevelUp = in.playerLevel == 0;
  // A player still at level 0 gets at least about a fifth more than the first level needs: with
  // firstLevelExp at 50, an earned 30 becomes 60. The coins and the ad multiplier below follow
  // from the raised amount.
  if (r.firstLevelUp && e < in.firstLevelExp) e = eng::TruncateToInt(static_cast<float>(in.firstLevelExp) * 1.2f);
  r.exp = e;
  // Single precision throughout: widened to double, 0.1 x 30 / 1.5 would come to just above 2.
  const float softBeforeGold = d.expToSoftFactor * static_cast<float>(e) / in.expBonus;
  const float soft = in.gold * softBeforeGold;
  // Rounded up, so any fraction pays a whole coin: 2 before the gold bonus and a bonus of 1.25
  // give 2.5, paid as 3. The ad reward multiplies this rounded amount, so a multiplier of 4 gives
  // 12.
  r.soft = eng::TruncateToInt(std::ceil(soft));
  r.multiplier = ArenaAdMultiplier(e, base);
  r.softPrem = r.multiplier * r.soft;
  r.expPrem = r.multiplier * r.exp;
  return r;
}

namespace {

template <typename C>
void setShown(const eng::Ref<C>& c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}
void setShown(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
void setText(const eng::Ref<eng::Text>& t, const std::string& s) {
  if (t) t->SetText(s);
}

// The equipment's multiplier of a bonus perk; 1 when the perk table cannot give one.
float equipmentBonus(const StatsContainer& stats, PerkType type) {
  const PerksData* table = Core::GameData ? &Core::GameData->Perks : nullptr;
  const EquipPerk total = stats.GetTotalPerkLevel(type, table);
  const float v = total.perk.ValueByUpgradeFloat(total.level);
  // Zero or less must not get through: it would wipe out the coins as a gold bonus and be a
  // divisor as an experience bonus.
  if (v > 0) return v;
  eng::Log::Error("The perk table gives no multiplier for the bonus perk " + std::to_string(static_cast<int>(type)) +
                  "; the reward is paid without it");
  return 1.0f;
}

bool energyEnabled() { return Core::GameSettings && Core::GameSettings->Energy.EnableEnergy; }
bool levelUpOpen() { return Core::UI && Core::UI->exp && static_cast<UIBase*>(Core::UI->exp.get())->Active(); }

}  // namespace

ArenaReward UIGameRewardsArena::ComputeForMatch(const CharacterStats& stats) {
  ArenaRewardInput in;
  in.gameTime = stats.GameTime;
  in.kills = stats.Kills;
  in.matchLevel = stats.Level;
  PlayerData& p = Core::Player;
  const StatsContainer equip = p.Equipment ? p.Equipment->GetStats() : StatsContainer{};
  in.gold = equipmentBonus(equip, PerkType::BonusGold);
  in.expBonus = equipmentBonus(equip, PerkType::BonusExp);
  // The level before payment decides firstLevelUp, so this has to run before grant adds the
  // experience.
  in.playerLevel = p.NewBalance().lv;
  if (Core::GameData) {
    const LevelsData& levels = Core::GameData->Levels;
    in.firstLevelExp = levels.expForLevel.size() > 1 ? levels.expForLevel[1] : levels.GetExpForLevel(1);
    in.data = Core::GameData->GameReward;
  }
  return ComputeArenaReward(in, [](int lo, int hi) { return eng::Random::Range(lo, hi); });
}

// ---- the screen ----------------------------------------------------------------------------------

void UIGameRewardsArena::Awake() {
  UIBase::Awake();
  // A repeated Awake must not add the handlers twice, or one click would run them twice.
  if (bound_) return;
  bound_ = true;
  if (btnWatchAds) btnWatchAds->onClick.Add(this, &UIGameRewardsArena::onWatchAds);
  if (btnHome) btnHome->onClick.Add(this, &UIGameRewardsArena::onHome);
  if (btnRestart) btnRestart->onClick.Add(this, &UIGameRewardsArena::onRestart);
  if (btnNewWorldUnlocked) btnNewWorldUnlocked->onClick.Add(this, &UIGameRewardsArena::onNewWorld);
}

void UIGameRewardsArena::Init() {
  if (subscribed_) return;
  subscribed_ = true;
  Core::Player.OnChanged.Add(this, &UIGameRewardsArena::onPlayerChanged);
}

void UIGameRewardsArena::onPlayerChanged(PlayerDataField) {
  // The changed field is ignored; the price is simply recoloured from the current balance. Show
  // calls this directly at its end, since the balance may not change while the screen is open.
  if (!Active() || !energyForRestartField || !Core::GameSettings) return;
  const bool enough = Core::Player.NewBalance().Energy() >= Core::GameSettings->Energy.energyPerGame;
  energyForRestartField->color = enough ? eng::Color::white() : eng::Color(1, 0.2f, 0.2f, 1);
}

void UIGameRewardsArena::Show() {
  UIBase::Show();
  if (Core::PeriodicAds) Core::PeriodicAds->Trigger();
  collected = false;
  navigationTaken_ = false;
  adRequested_ = false;
  // Makes answers to ads requested for an earlier showing invalid, as onAdReward compares this
  // number.
  ++resultId_;

  static const CharacterStats kNoMatch;
  const std::shared_ptr<CharacterStats> match = GameCore::MinePlayerStats;
  const CharacterStats& stats = match ? *match : kNoMatch;
  if (!match) eng::Log::Error("The reward screen opened without a match record");

  const ArenaReward r = ComputeForMatch(stats);
  firstLevelUp = r.firstLevelUp;
  totalExpReward = r.exp;
  totalSoftReward = r.soft;
  totalSoftPremReward = r.softPrem;
  totalExpPremReward = r.expPrem;
  // The test for a match comes first because an empty or expired paidFor_ locks to null, which
  // would equal a missing match and mark it as paid.
  const bool alreadyPaid = match && paidFor_.lock() == match;
  if (alreadyPaid) collected = true;

  setText(timeValueField, MinutesSeconds(r.seconds));
  setText(killsValueField, std::to_string(stats.Kills));
  setText(levelValueField, std::to_string(stats.Level + 1));
  // The multiplier is shown as a gain: 1.25 reads 25%, and 1 reads 0%.
  setText(skinsBonusValueField, std::to_string(eng::TruncateToInt(r.gold * 100.0f - 100.0f)) + "%");
  setText(getXField, FormatIndexed(Localization::Get("get_x"), {std::to_string(r.multiplier)}));
  setText(softRewardField, Utils::NumberWithSpacec(totalSoftReward));
  setText(expRewardField, Utils::NumberWithSpacec(totalExpReward));
  setText(softRewardAdsField, Utils::NumberWithSpacec(totalSoftPremReward));
  setText(expRewardAdsField, Utils::NumberWithSpacec(totalExpPremReward));

  // The match counts once, however often its result is shown.
  if (match && countedFor_.lock() != match) {
    countedFor_ = match;
    if (Core::Quests) {
      Core::Quests->Trigger(QuestType::q_play_n_games, 1);
      Core::Quests->Trigger(QuestType::q_be_alive_n_seconds, r.seconds);
      Core::Quests->Trigger(QuestType::q_collect_n_bottles, stats.TakenBottles);
      Core::Quests->Trigger(QuestType::q_run_n_meters, eng::TruncateToInt(stats.MetersRun));
    }
    if (Core::Leaderboards) Core::Leaderboards->UpdateBattleStatistics(stats.Kills, stats.Score());
  }

  setShown(btnWatchAds, !collected);
  setButtonsInteractable(true);
  setShown(victoryTitle, GameModeArena::WorldWin);
  setShown(resultTitle, !GameModeArena::WorldWin);
  const bool unlocked = GameModeArena::WorldUnlocked != 0;
  setShown(btnNewWorldUnlocked, unlocked);
  setShown(btnHome, !unlocked);
  const bool restartShown = !unlocked && !firstLevelUp;
  setShown(btnRestart, restartShown);
  // Home sits beside restart, or alone in the middle.
  if (btnHome && btnRestart) {
    eng::RectTransform* home = eng::RectTransform::Of(btnHome->gameObject());
    const eng::Vector2 restartAt = eng::RectTransform::Of(btnRestart->gameObject())->anchoredPosition();
    // Mirrors restart's place: with restart at x 150, home goes to -150, or to 0 when restart is
    // hidden. The height is restart's in both cases.
    home->SetAnchoredPosition({restartShown ? -restartAt.x : 0, restartAt.y});
  }
  const bool energyShown = energyEnabled();
  setShown(energyForRestartField, energyShown);
  if (energyShown) setText(energyForRestartField, std::to_string(Core::GameSettings->Energy.energyPerGame));
  onPlayerChanged(PlayerDataField::None);
}

void UIGameRewardsArena::setButtonsInteractable(bool on) {
  for (const eng::Ref<eng::Button>* b : {&btnWatchAds, &btnHome, &btnRestart, &btnNewWorldUnlocked})
    if (*b) (*b)->SetInteractable(on);
}

// The first of home, restart and new world to be clicked wins, and the others are refused until
// the next Show or until restartStep finds no energy.
bool UIGameRewardsArena::takeNavigation() {
  if (navigationTaken_) return false;
  navigationTaken_ = true;
  setButtonsInteractable(false);
  return true;
}

void UIGameRewardsArena::grant(int soft, int exp, const char* item) {
  PlayerData& p = Core::Player;
  p.AddMoney(MoneyType::Soft, soft, "reward", item);
  p.AddExp(exp);  // opens the level-up popup
  if (Core::Quests) Core::Quests->Trigger(QuestType::q_earn_coins_in_game, soft);
}

void UIGameRewardsArena::payPlain() {
  if (collected) return;
  // The result is marked as paid and its totals are emptied before grant runs, so whatever the
  // grant sets off cannot pay it again. The amounts are copied out first for that reason.
  collected = true;
  paidFor_ = GameCore::MinePlayerStats;
  const int soft = totalSoftReward, exp = totalExpReward;
  totalSoftReward = totalExpReward = totalSoftPremReward = totalExpPremReward = 0;
  grant(soft, exp, "simple_reward_arena");
}

// Pays at once and delays only the leaving. A result already paid, by an ad for instance, skips
// the payment and uses the other delay.
void UIGameRewardsArena::leaveAfterPayment(std::function<void()> leave) {
  float delay = kLeaveWhenPaid;
  if (!collected) {
    payPlain();
    delay = kLeaveAfterPayment;
  }
  Core::WaitBefore(delay, std::move(leave));
}

void UIGameRewardsArena::onWatchAds() {
  // One request per showing: the flag is cleared only by Show.
  if (collected || adRequested_) return;
  adRequested_ = true;
  if (btnWatchAds) btnWatchAds->SetInteractable(false);
  eng::Ref<UIGameRewardsArena> self = this;
  const int result = resultId_;
  UIAdsLoading::ShowAds(AdsPlacement::periodic, Ek_ENENT::DoubleReward, [self, result] {
    if (self) self->onAdReward(result);
  });
}

void UIGameRewardsArena::onAdReward(int resultId) {
  // An answer for another result, after a payment, or a repeated one pays nothing.
  if (collected || resultId != resultId_) return;
  collected = true;
  paidFor_ = GameCore::MinePlayerStats;
  if (btnWatchAds) {
    btnWatchAds->SetInteractable(false);
    btnWatchAds->gameObject()->SetActive(false);
  }
  // The multiplied amount replaces the plain one rather than adding to it: 3 coins at a multiplier
  // of 4 pay 12, not 15.
  const int soft = totalSoftPremReward, exp = totalExpPremReward;
  totalSoftReward = totalExpReward = totalSoftPremReward = totalExpPremReward = 0;
  // Paid with the answer: a restart right after it finds the payment made (and saved by the
  // match start) and its level-up popup open.
  setText(softRewardField, Utils::NumberWithSpacec(soft));
  setText(expRewardField, Utils::NumberWithSpacec(exp));
  grant(soft, exp, "ads_reward_arena");
}

void UIGameRewardsArena::onHome() {
  if (!takeNavigation()) return;
  // The step captures nothing of this screen, so it can still run if the screen is gone when the
  // delay ends.
  leaveAfterPayment([] {
    if (!Core::UI) return;
    Core::UI->SetState(UIState::Lobby);
    if (Core::UI->EquipTutorial) Core::UI->EquipTutorial->TriggerLobbyAfterGameResult();
  });
  // Asked from 11 kills up, and right away, while the move to the lobby is still waiting.
  if (GameCore::MinePlayerStats && GameCore::MinePlayerStats->Kills > 10 && Core::UI && Core::UI->rateUs)
    Core::UI->rateUs->Trigger("game_rewards_gohome");
  if (!UILevelUp::isLevel && uILobby) uILobby->CanShowLevelBtn();
  eng::PlayerPrefs::SetInt("FullAd", 1);
}

void UIGameRewardsArena::setRestartTarget() {
  GameCore::TargetGameMode = GameMode::Arena;
  if (!GameCore::CurrentArenaData || !Core::GameData) return;
  // A restart goes back to the first arena of the world the player was in, so leaving off in its
  // third arena starts from its first. If no world is found, the current arena stays.
  const WorldData* world = Core::GameData->Worlds.GetWorldByArena(GameCore::League(), GameCore::CurrentArenaData->id);
  if (world && !world->arenas.empty()) GameCore::CurrentArenaData = world->arenas.front();
}

void UIGameRewardsArena::restartStep() {
  // Energy is spent here, as the last step before the start. With energy enabled, a missing
  // manager counts as having none.
  if (!energyEnabled() || (Core::EnergyManager && Core::EnergyManager->SpendEnergy())) {
    if (uILobby) uILobby->StartTheGameSilent();
    else if (Core::UI && Core::UI->lobby) Core::UI->lobby->StartTheGameSilent();
    return;
  }
  // No energy for another match (the energy manager has opened the no-energy popup): the
  // reward is paid, so the way home opens again.
  navigationTaken_ = false;
  // Restart and the ad button stay disabled; the next Show enables them again.
  if (btnHome) btnHome->SetInteractable(true);
  if (btnNewWorldUnlocked) btnNewWorldUnlocked->SetInteractable(true);
}

void UIGameRewardsArena::onRestart() {
  if (!takeNavigation()) return;
  eng::Ref<UIGameRewardsArena> self = this;
  if (collected) {
    Core::WaitBefore(kLeaveWhenPaid, std::function<eng::Routine()>([self] { return restartAfterLevelUp(self); }));
    return;
  }
  // Paying may open the level-up popup, so the wait comes after the payment and
  // restartAfterLevelUp then holds the start while that popup is open.
  payPlain();
  Core::WaitBefore(kAdPaymentDelay, std::function<eng::Routine()>([self] { return restartAfterLevelUp(self); }));
}

// The reference is taken by value so that the routine keeps its own copy across the waits. The
// screen may be gone by the end: the target is still set, but no match is started.
eng::Routine UIGameRewardsArena::restartAfterLevelUp(eng::Ref<UIGameRewardsArena> self) {
  // The level-up popup is confirmed first, so its grants are seen before the match starts.
  while (levelUpOpen()) co_await eng::WaitSeconds(kRestartPoll);
  setRestartTarget();
  if (self) self->restartStep();
}

void UIGameRewardsArena::onNewWorld() {
  if (!takeNavigation()) return;
  leaveAfterPayment([] {
    if (Core::UI) Core::UI->SetState(UIState::GameWorlds);
  });
  // Shown without waiting for the delay; the reward has been paid by then, because
  // leaveAfterPayment pays before it returns.
  if (Core::UI && Core::UI->rewardPopup)
    Core::UI->rewardPopup->Show(Reward{RewardType::NewWorldUnlocked, 0, GameModeArena::WorldUnlocked, false});
}

}  // namespace Kelvane
