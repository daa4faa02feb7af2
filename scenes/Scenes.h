#pragma once
// Registers every scene and object template of the game with the engine.
namespace Kelvane {
void RegisterAllScenes();
// The scene the game starts in.
inline constexpr const char* kFirstScene = "First";
}  // namespace Kelvane
