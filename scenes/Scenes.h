#pragma once
#include <string>

// Registers every scene and object template of the game with the engine.
namespace Kelvane {
void RegisterAllScenes();
// On the current engine, after its input system: the interface (layout, pointer events,
// drawing), the world view drawn before it, audio, and every scene. The app and the test
// harness start the game through this one call.
void InstallGameSystems();
// The scene the game starts in.
inline constexpr const char* kFirstScene = "First";
// The scene to load first for a start asked to begin in `requested` ("" for the normal start):
// a match scene is played after the normal start-up (Core::StartScene), so the game starts in
// "First"; any other registered scene is loaded directly.
std::string ResolveStartScene(const std::string& requested);
// Unattended runs answer the start panels as a first-time player would; true when it acted.
bool AutoAnswerStartPanels();
// The autopilot's answers to the match's popups, each a second after it is ready and through
// the real hit test, as a player would: the first card of a perk choice, giving up a revive
// offer, and home from the arena's reward screen. True when it clicked something.
bool AutoAnswerMatchPopups();
// The autopilot in the lobby, as a returning player: it answers every popup (rewards, level-up,
// chests, daily bonus, level gifts, trophy road, offers), takes what is free, opens chests with
// its keys, equips a better item, presses Play and picks the latest world it may play; without
// energy it takes the free energy or waits. One tap at most per call, through the real hit
// test, each a second after it is ready. True when it tapped something.
bool AutoAnswerLobby();
// Forgets what the answers above have seen (a new run in the same process).
void ResetAutoAnswers();
}  // namespace Kelvane
