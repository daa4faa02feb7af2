#pragma once
// What the match asks of its interface (HUD, kill feed, perk choice, revive offer, input
// tutorial, next-arena alert, island-bonus offer). The match screens fill these hooks when the
// interface starts (UICore::InitUIs: each screen's Init fills its own, ui/UIGameHooks.h), and
// empty them again when they are destroyed; an empty hook does nothing, so the match runs the
// same headless, in tests and without those screens. A screen fills only a hook that is empty,
// so a test that filled one first (a recorder) keeps it. Two hooks have a default of their own
// when empty: StartTheGame (the lobby's match start) and ShowLifeForAds (without a revive popup
// the offer is declined, so the match ends as a death instead of waiting for an answer nobody
// can give).
#include <cstdint>
#include <functional>
#include <string>

#include "data/GameSettings.h"
#include "platform/math/Vector.h"
#include "platform/prefs/PlayerPrefs.h"

namespace Kelvane {

class Character;
class PerksProgress;

struct MatchUI {
  // The revive offer's two forms (UILifeForAds.PopupType).
  enum class LifeForAdsType : int { Ads = 0, HardMoney = 1 };
  // The island-bonus offers (UIConfirmGameBonusAds.PopupType).
  enum class GameBonusType : int { Heal = 0, Perk = 1, Damage = 2, MaxHealth = 3 };

  // UIGame: the reload bar (0..1), the alive and kill counters, the battle-royale wait and
  // countdown banners.
  static inline std::function<void(float progress)> SetReloadProgress;
  static inline std::function<void(int alive, int kills)> UpdateBattleRoyaleNumbers;
  static inline std::function<void()> BattleRoyaleWait;
  static inline std::function<void()> BattleRoyaleCountDown;
  // UIGame.SetLeaderboardActive: the live ranking (IO) or the alive and kill counters (Arena,
  // BattleRoyale) on or off; the character turns them off on the end island and on again.
  static inline std::function<void(bool active)> SetLeaderboardActive;
  // UIGame.ShowPerkAnimation: the banner of a perk gained (its value before and after, as shown
  // in the perk choice; empty texts for perks without a value), from the perk choice and from
  // perk pickups.
  static inline std::function<void(PerkType perk, const std::string& valueFrom, const std::string& valueTo)>
      ShowPerkAnimation;
  // KillsActionsUI.Show: the kill feed line (killer's name, victim's name, killer's weapon).
  static inline std::function<void(const std::string& killer, const std::string& victim, int weaponId)> ShowKill;
  // KillsActionsUI.ShowStreak: a kill streak of any character (its name and the streak).
  static inline std::function<void(const std::string& name, EffectType streak)> ShowStreak;
  // KillsActionsUI.Clear: the feed emptied (the match that wrote it is going).
  static inline std::function<void()> ClearKillFeed;
  // UIGame.ShowEffect: a banner for the local player (streaks, Bullseye).
  static inline std::function<void(EffectType effect)> ShowEffect;
  // UIGame.KillVignette: the local player made a kill.
  static inline std::function<void()> KillVignette;
  // HitDamageUI.ShowDamage: the number of a hit at a world position.
  static inline std::function<void(int64_t damage, bool isCritical, eng::Vector3 worldPosition)> ShowDamage;
  // UILevelProgressEffect.Emit: experience sparks flying from a world position to the level bar.
  static inline std::function<void(int number, eng::Vector3 worldPosition)> EmitLevelProgress;

  // PlayerDataUI (the overhead plate of every character): shown when the character is created
  // and hidden when it is destroyed; its health, its name (at every spawn) and the level-up
  // animation.
  static inline std::function<void(Character* character)> ShowPlate;
  static inline std::function<void(Character* character)> HidePlate;
  static inline std::function<void(Character* character, int64_t health, int64_t maxHealth, bool isMine)> SetPlateHealth;
  static inline std::function<void(Character* character, const std::string& name)> SetPlateName;
  static inline std::function<void(Character* character)> PlateLevelUp;

  // UIChoosePerk.Show: one level's perk choice for the local player (called once per level
  // gained; the popup queues them). ResetPerkOrder at every respawn. HidePerkChoice when the
  // match object goes.
  static inline std::function<void(PerksProgress* progress, Character* character)> ShowPerkChoice;
  static inline std::function<void()> ResetPerkOrder;
  static inline std::function<void()> HidePerkChoice;

  // UILifeForAds.Show: the revive offer on the local player's death. Its outcome goes to
  // Character::AdsForLife(true) (revive, by the ad NudSDKManager::ShowReward(
  // Ek_ENENT::TheResurrection, ...) or by hard money: 5 x 2^restoreIndex) or AdsForLife(false)
  // (the match ends as a death). HideLifeForAds closes it when the match ends otherwise.
  static inline std::function<void(Character* target, LifeForAdsType type, int restoreIndex)> ShowLifeForAds;
  static inline std::function<void()> HideLifeForAds;

  // UIInputTutorial: the first match's overlay steps, and hiding it.
  static inline std::function<void()> ShowMoveStep;
  static inline std::function<void()> ShowFireStep;
  static inline std::function<void()> ShowKillStep;
  static inline std::function<void()> HideInputTutorial;

  // UIConfirmGameBonusAds.Show: an island bonus point offers its bonus for a rewarded ad.
  // `success` runs once at most, and only when the ad paid; `dismiss` when the player closed the
  // offer. While the offer is open the stick is silenced (UICore::GameInputAvailable).
  static inline std::function<void(std::function<void()> success, std::function<void()> dismiss, GameBonusType type)>
      ShowGameBonusAds;
  // Closes the offer without its dismiss action (the match that asked is going).
  static inline std::function<void()> HideGameBonusAds;

  // UINextArenaAlert.Show: the arena just won (its index in the world) and the world's count.
  static inline std::function<void(int completeArenaIndex, int totalArenasNumber)> ShowNextArenaAlert;
  static inline std::function<void()> HideNextArenaAlert;

  // UILobby.StartTheGame(isOnline, silent): how the match starts the next one (the tutorial's
  // end, the next-arena teleport). Empty: Core::StartGame 0.2 s later, with the ClickPlay sound
  // unless silent.
  static inline std::function<void(bool isOnline, bool silent)> StartTheGameHook;
  static void StartTheGame(bool isOnline, bool silent);

  // The input tutorial's done flags (preferences keys; present means done).
  static constexpr const char* kMoveStepKey = "uny7ewrycnf7ecew";
  static constexpr const char* kFireStepKey = "dfgmrti8yn5tevggc";
  static constexpr const char* kKillStepKey = "weruxuewrtfbxre733";
  static bool MoveStepComplete() { return eng::PlayerPrefs::HasKey(kMoveStepKey); }
  static void SetMoveStepComplete() { eng::PlayerPrefs::SetInt(kMoveStepKey, 1); }
  static bool FireStepComplete() { return eng::PlayerPrefs::HasKey(kFireStepKey); }
  static void SetFireStepComplete() { eng::PlayerPrefs::SetInt(kFireStepKey, 1); }
  static bool KillStepComplete() { return eng::PlayerPrefs::HasKey(kKillStepKey); }
  static void SetKillStepComplete() { eng::PlayerPrefs::SetInt(kKillStepKey, 1); }

  // Calls a hook when it is set.
  template <typename F, typename... A>
  static void Call(const F& hook, A&&... args) {
    if (hook) hook(std::forward<A>(args)...);
  }
  // Fills `hook` with `fn` unless it is filled already; true when it did.
  template <typename F, typename G>
  static bool FillIfEmpty(F& hook, G&& fn) {
    if (hook) return false;
    hook = std::forward<G>(fn);
    return true;
  }
  // Empties every hook (tests).
  static void Clear() {
    SetReloadProgress = nullptr;
    SetLeaderboardActive = nullptr;
    ShowPerkAnimation = nullptr;
    ShowKillStep = nullptr;
    UpdateBattleRoyaleNumbers = nullptr;
    BattleRoyaleWait = nullptr;
    BattleRoyaleCountDown = nullptr;
    ShowKill = nullptr;
    ShowStreak = nullptr;
    ClearKillFeed = nullptr;
    ShowEffect = nullptr;
    KillVignette = nullptr;
    ShowDamage = nullptr;
    EmitLevelProgress = nullptr;
    ShowPlate = nullptr;
    HidePlate = nullptr;
    SetPlateHealth = nullptr;
    SetPlateName = nullptr;
    PlateLevelUp = nullptr;
    ShowPerkChoice = nullptr;
    ResetPerkOrder = nullptr;
    HidePerkChoice = nullptr;
    ShowLifeForAds = nullptr;
    HideLifeForAds = nullptr;
    ShowMoveStep = nullptr;
    ShowFireStep = nullptr;
    HideInputTutorial = nullptr;
    ShowNextArenaAlert = nullptr;
    HideNextArenaAlert = nullptr;
    StartTheGameHook = nullptr;
    ShowGameBonusAds = nullptr;
    HideGameBonusAds = nullptr;
  }
};

}  // namespace Kelvane
