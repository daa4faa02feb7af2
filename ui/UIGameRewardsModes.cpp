/*
 * Turns a finished match into coins and experience and pays them out, with one base class for the
 * flow and two modes for the formulas. Show copies the local player's statistics, has the mode's
 * compute derive a ModeReward through FromExperience, and stores the four totals that the button
 * handlers later pay. Two flags, both reset by Show, order those handlers: collected is set by
 * whichever payment comes first, leaving_ by the first exit pressed. Payments change the player
 * record at once or after a short delay, and each exit runs from a delayed callback.
 */
#include "ui/UIGameRewardsModes.h"

#include <cmath>

#include "core/Core.h"
#include "core/Localization.h"
#include "core/Utils.h"
#include "data/GameData.h"
#include "match/GameCore.h"
#include "profile/PlayerData.h"
#include "profile/QuestsManager.h"
#include "services/LeaderboardsManager.h"
#include "services/PeriodicAds.h"
#include "ui/UIAdsLoading.h"
#include "ui/UICore.h"
#include "ui/UILevelUp.h"
#include "ui/UILobby.h"

namespace Kelvane {
namespace {

// A fraction, not a percentage: callers multiply it by the experience and add the result, so 0
// means no bonus. It is looked up by how many skins the player has.
float skinsBonus() {
  if (!Core::GameData) return 0;
  return Core::GameData->SkinsBonus.GetCurrentBonus(static_cast<int>(Core::Player.NewBalance().Skins().size()));
}

// Returns a reference, so the fallback must be static to outlive the call. Without game data the
// formulas run on a default GameRewardData.
const GameRewardData& rewardData() {
  static const GameRewardData kNone;
  return Core::GameData ? Core::GameData->GameReward : kNone;
}

void quest(QuestType type, int n) {
  if (Core::Quests) Core::Quests->Trigger(type, n);
}

void setText(const eng::Ref<eng::Text>& t, const std::string& s) {
  if (t) t->SetText(s);
}

// "get_x" with the multiplier in its placeholder.
std::string getXText(int m) {
  std::string text = Localization::Has("get_x") ? Localization::Get("get_x") : "x{0}";
  std::string n = std::to_string(m);
  // Either placeholder style may occur in the text, so both are tried. Only the first occurrence
  // of each is replaced: "x{0}" with 4 becomes "x4".
  for (const char* tag : {"{0}", "%tag"}) {
    size_t at = text.find(tag);
    if (at != std::string::npos) text.replace(at, std::string(tag).size(), n);
  }
  return text;
}

void startSilent() {
  if (Core::UI && Core::UI->lobby) Core::UI->lobby->StartTheGameSilent();
}

void toLobby() {
  if (Core::UI) Core::UI->SetState(UIState::Lobby);
}

bool levelUpOpen() { return Core::UI && Core::UI->exp && static_cast<const UIBase*>(Core::UI->exp.get())->Active(); }

// The popup is tested before the first wait, so with none open the match starts without further
// delay; otherwise the test repeats every 0.1 s until it closes.
eng::Routine restartAfterLevelUp() {
  while (levelUpOpen()) co_await eng::WaitSeconds(0.1f);
  startSilent();
}

}  // namespace

// ---- shared --------------------------------------------------------------------------------------

int UIGameRewardsMode::AdMultiplier(int expTotal, int baseExpReward) {
  // Doubles keep the thresholds fractional. With a base of 100, a total of 19 gives 10, 20 to 33
  // give 6, 34 to 66 give 4, and 67 or more gives 2. The tests must run from the smallest
  // threshold up, since a low total passes all of them.
  double base = baseExpReward, e = expTotal;
  if (base / 5 > e) return 10;
  if (e < base / 3) return 6;
  if (e < base / 1.5) return 4;
  return 2;
}

ModeReward UIGameRewardsMode::FromExperience(int expTotal) {
  const GameRewardData& data = rewardData();
  ModeReward r;
  r.expTotal = expTotal;
  r.softTotal = static_cast<int>(std::ceil(static_cast<double>(data.expToSoftFactor) * expTotal));
  r.multiplier = AdMultiplier(expTotal, data.baseExpReward);
  // Multiplies the coins already rounded up, not the raw product. With a factor of 0.25, a base of
  // 100 and 50 experience, 12.5 becomes 13 coins and the x4 ad reward is 52, not 50.
  r.softAdsTotal = static_cast<int>(std::ceil(static_cast<double>(r.multiplier) * r.softTotal));
  r.expAdsTotal = static_cast<int>(std::ceil(static_cast<double>(r.multiplier) * r.expTotal));
  return r;
}

int UIGameRewardsMode::updateRank(int place) {
  static constexpr int kChange[] = {25, 15, 10, 5, -5, -10, -20, -25};
  return place >= 1 && place <= 8 ? kChange[place - 1] : -25;
}

void UIGameRewardsMode::Init() {
  UIBase::Init();
  if (btnWatchAds) btnWatchAds->onClick.Add(this, &UIGameRewardsMode::WatchAds);
  if (btnHome) btnHome->onClick.Add(this, &UIGameRewardsMode::Home);
  if (btnRestart) btnRestart->onClick.Add(this, &UIGameRewardsMode::Restart);
}

void UIGameRewardsMode::writeTotals(int soft, int exp) {
  setText(softRewardField, Utils::NumberWithSpacec(soft));
  setText(expRewardField, Utils::NumberWithSpacec(exp));
}

void UIGameRewardsMode::Show() {
  UIBase::Show();
  if (Core::PeriodicAds) Core::PeriodicAds->Trigger();
  // The same screen object serves every match, so both flags must be cleared before the buttons
  // can work again.
  collected = false;
  leaving_ = false;
  // The local player's statistics of the match that just ended.
  const CharacterStats me = GameCore::MinePlayerStats ? *GameCore::MinePlayerStats : CharacterStats{};
  ModeReward r = compute(me);
  totalSoftReward = r.softTotal;
  totalExpReward = r.expTotal;
  totalSoftPremReward = r.softAdsTotal;
  totalExpPremReward = r.expAdsTotal;
  writeTotals(r.softTotal, r.expTotal);
  setText(softRewardAdsField, Utils::NumberWithSpacec(r.softAdsTotal));
  setText(expRewardAdsField, Utils::NumberWithSpacec(r.expAdsTotal));
  setText(getXField, getXText(r.multiplier));
  quest(QuestType::q_play_n_games, 1);
  quest(QuestType::q_collect_n_bottles, me.TakenBottles);
  quest(QuestType::q_run_n_meters, static_cast<int>(me.MetersRun));
  if (countsStayAlive()) quest(QuestType::q_be_alive_n_seconds, static_cast<int>(me.GameTime));
  if (Core::Leaderboards) Core::Leaderboards->UpdateBattleStatistics(me.Kills, me.Score());
  // The ad button may still be disabled from an ad paid on an earlier show.
  for (const auto& b : {btnWatchAds, btnHome, btnRestart})
    if (b) b->SetInteractable(true);
}

void UIGameRewardsMode::WatchAds() {
  if (collected || leaving_) return;
  eng::Ref<UIGameRewardsMode> self = this;
  std::string label = adLabel();
  UIAdsLoading::ShowAds(AdsPlacement::periodic, adSource(), [self, label] {
    // The ad pays only while nothing was paid on this show.
    if (!self || self->collected) return;
    // Set when the ad answers, ahead of the delayed payment, so that Home or Restart pressed in
    // between leaves without adding the simple reward.
    self->collected = true;
    if (self->btnWatchAds) self->btnWatchAds->SetInteractable(false);
    // Copied into the callback by value: the amounts paid 0.5 s later then don't depend on the
    // members, which a new Show overwrites. The payment runs even if the screen is gone; only the
    // text update needs it.
    int soft = self->totalSoftPremReward, exp = self->totalExpPremReward;
    Core::WaitBefore(0.5f, [self, soft, exp, label] {
      if (self) self->writeTotals(soft, exp);
      Core::Player.AddMoney(MoneyType::Soft, soft, "reward", label);
      Core::Player.AddExp(exp);
      quest(QuestType::q_earn_coins_in_game, soft);
    });
  });
}

void UIGameRewardsMode::paySimple() {
  Core::Player.AddMoney(MoneyType::Soft, totalSoftReward, "reward", simpleLabel());
  Core::Player.AddExp(totalExpReward);
  quest(QuestType::q_earn_coins_in_game, totalSoftReward);
  // Cleared only after the payment and the quest have read them. Setting collected also makes an
  // ad answer that arrives later pay nothing.
  totalSoftReward = totalExpReward = totalSoftPremReward = totalExpPremReward = 0;
  collected = true;
}

void UIGameRewardsMode::Home() {
  if (leaving_) return;
  // Set before anything is paid or scheduled, so a second press during the delay can neither pay
  // nor queue another exit.
  leaving_ = true;
  if (collected) {
    Core::WaitBefore(0.1f, [] { toLobby(); });
    return;
  }
  paySimple();
  Core::WaitBefore(homeDelay(), [] { toLobby(); });
}

void UIGameRewardsMode::Restart() {
  if (leaving_) return;
  leaving_ = true;
  if (collected) {
    Core::WaitBefore(0.1f, [] { startSilent(); });
    return;
  }
  paySimple();
  // The experience just paid may raise the player's level, so the popup is first checked after 0.5
  // s rather than at once.
  Core::WaitBefore(0.5f, std::function<eng::Routine()>([] { return restartAfterLevelUp(); }));
}

// ---- BattleRoyale ---------------------------------------------------------------------------------

int UIGameRewardsBR::getBRRewardFromPlace(int place) {
  static constexpr int kExp[] = {150, 100, 80, 70, 40};
  return place >= 1 && place <= 5 ? kExp[place - 1] : 10;
}

ModeReward UIGameRewardsBR::Compute(const CharacterStats& me) {
  const GameRewardData& data = rewardData();
  // Place and kills are summed before the skin bonus applies to both. First place with 3 kills, a
  // kill factor of 2.5 and a bonus of 0.25 gives 150 + 8 = 158, plus 39 (39.5 cut), so 197.
  int a = getBRRewardFromPlace(me.BattleRoyalePlace);
  int b = static_cast<int>(std::ceil(static_cast<double>(data.killsFactor) * me.Kills));
  int exp = a + b + static_cast<int>(std::trunc(static_cast<double>(skinsBonus()) * (a + b)));
  return FromExperience(exp);
}

ModeReward UIGameRewardsBR::compute(const CharacterStats& me) {
  setText(rankField, "#" + std::to_string(me.BattleRoyalePlace));
  setText(killsField, Utils::NumberWithSpacec(me.Kills));
  setText(playerNameField, Core::Player.ShownName());
  return Compute(me);
}

// ---- IO ---------------------------------------------------------------------------------------------

ModeReward UIGameRewardsIO::Compute(const CharacterStats& me, int shortMatchExp) {
  const GameRewardData& data = rewardData();
  int s = static_cast<int>(std::trunc(me.GameTime));
  if (s < 5) return FromExperience(shortMatchExp);
  int e = data.baseExpReward;
  // A fifth of the base is taken off once for no kills and once for level 0. With a base of 100
  // such a match starts from 60 before time is added.
  int d = static_cast<int>(std::trunc(data.baseExpReward / 5.0));
  if (me.Kills > 0) e += static_cast<int>(std::trunc(static_cast<double>(data.killsFactor) * me.Kills));
  else e -= d;
  if (me.Level > 0) e += static_cast<int>(std::trunc(static_cast<double>(data.levelFactor) * me.Level));
  else e -= d;
  e += static_cast<int>(std::trunc(static_cast<double>(data.timeFactor) * s));
  // Must stay last, because the bonus multiplies the sum of base, kills, level and time.
  e += static_cast<int>(std::trunc(static_cast<double>(skinsBonus()) * e));
  return FromExperience(e);
}

ModeReward UIGameRewardsIO::compute(const CharacterStats& me) {
  // Whole seconds, cut the same way as in Compute, so the time shown and the time paid agree:
  // 125.9 s counts as 125, split into 2 minutes and 5 seconds.
  int s = static_cast<int>(std::trunc(me.GameTime));
  std::string mm = StringsCache::GetNumberWithZero(s / 60);
  std::string ss = StringsCache::GetNumberWithZero(s % 60);
  setText(timeValueField, mm + ":" + ss);
  setText(killsValueField, Utils::NumberWithSpacec(me.Kills));
  setText(weaponBonusValueField, "0%");
  // Level counts from 0 in the statistics and from 1 on screen.
  setText(levelValueField, std::to_string(me.Level + 1));
  setText(skinsBonusValueField, std::to_string(static_cast<int>(std::trunc(skinsBonus() * 100))) + "%");
  // A match under 5 s gives 5 to 19 experience, whatever happened in it.
  return Compute(me, s < 5 ? eng::Random::Range(5, 20) : 0);
}

}  // namespace Kelvane
