#pragma once
// Registers every scene and object template of the game with the engine.
namespace Kelvane {
void RegisterAllScenes();
// The scene the game starts in.
inline constexpr const char* kFirstScene = "First";
// Unattended runs answer the start panels as a first-time player would; true when it acted.
bool AutoAnswerStartPanels();
}  // namespace Kelvane
