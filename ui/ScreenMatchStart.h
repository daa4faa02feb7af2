#pragma once
// The match start of the screens outside the lobby (the world cards): the same steps as the
// lobby's own start, so that every screen starts a match one way.
namespace Kelvane {

// Unless `silent`, plays the play-button sound at once; 0.2 s later (game time) starts the
// match through Core::StartGame(isOnline).
void StartMatchFromScreen(bool isOnline, bool silent);

// Seconds between the request and the start.
inline constexpr float kMatchStartDelay = 0.2f;

}  // namespace Kelvane
