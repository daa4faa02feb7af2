#pragma once
// What the match asks of its interface (HUD, kill feed, perk choice, next-arena alert). The
// match screens fill these hooks when they are built; an empty hook does nothing, so the match
// runs the same headless, in tests and before those screens exist.
#include <functional>
#include <string>

namespace Kelvane {

struct MatchUI {
  // UIGame: the reload bar (0..1), the alive and kill counters, the battle-royale wait and
  // countdown banners.
  static inline std::function<void(float progress)> SetReloadProgress;
  static inline std::function<void(int alive, int kills)> UpdateBattleRoyaleNumbers;
  static inline std::function<void()> BattleRoyaleWait;
  static inline std::function<void()> BattleRoyaleCountDown;
  // KillsActionsUI.Show: the kill feed line (killer's name, victim's name, killer's weapon).
  static inline std::function<void(const std::string& killer, const std::string& victim, int weaponId)> ShowKill;
  // UIChoosePerk.Hide.
  static inline std::function<void()> HidePerkChoice;
  // UINextArenaAlert.Show: the arena just won (its index in the world) and the world's count.
  static inline std::function<void(int completeArenaIndex, int totalArenasNumber)> ShowNextArenaAlert;

  // Calls a hook when it is set.
  template <typename F, typename... A>
  static void Call(const F& hook, A&&... args) {
    if (hook) hook(std::forward<A>(args)...);
  }
  // Empties every hook (tests).
  static void Clear() {
    SetReloadProgress = nullptr;
    UpdateBattleRoyaleNumbers = nullptr;
    BattleRoyaleWait = nullptr;
    BattleRoyaleCountDown = nullptr;
    ShowKill = nullptr;
    HidePerkChoice = nullptr;
    ShowNextArenaAlert = nullptr;
  }
};

}  // namespace Kelvane
