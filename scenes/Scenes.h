#pragma once
// Registers every scene and object template of the game with the engine.
namespace Kelvane {
void RegisterAllScenes();
// On the current engine, after its input system: the interface (layout, pointer events,
// drawing), the world view drawn before it, audio, and every scene. The app and the test
// harness start the game through this one call.
void InstallGameSystems();
// The scene the game starts in.
inline constexpr const char* kFirstScene = "First";
// Unattended runs answer the start panels as a first-time player would; true when it acted.
bool AutoAnswerStartPanels();
}  // namespace Kelvane
