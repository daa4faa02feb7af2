/*
 * Drains SDL's event queue and hands keys, the left mouse button, pointer moves and typed text to
 * the input layer, turning window minimising and app backgrounding into pause calls to the engine.
 * Keys go through mapKey first, and pointer positions are flipped to a bottom-left origin.
 */
#include "platform/render/SdlEvents.h"

#include <SDL.h>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Widgets.h"

namespace eng {
namespace {
KeyCode mapKey(SDL_Keycode k) {
  // Relies on both enums listing the letters in order: SDLK_c lies 2 past SDLK_a, so it becomes
  // KeyCode::A + 2. The digits and F1 to F12 work alike.
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Escape;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    // Keys outside the table become None, which PumpWindowEvents does not pass on.
    default: return KeyCode::None;
  }
}
void sendPause(bool paused) {
  if (Engine* engine = Engine::Current()) engine->SendApplicationPause(paused);
}
}  // namespace

bool PumpWindowEvents(int windowHeight) {
  SDL_Event e;
  bool open = true;
  // In a window 600 high, SDL's y 100 from the top becomes 500 from the bottom.
  auto flip = [&](int x, int y) { return Vector2{static_cast<float>(x), static_cast<float>(windowHeight - y)}; };
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      // The loop goes on after a quit, so events queued behind it are still delivered.
      case SDL_QUIT: open = false; break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // Auto-repeat is dropped so a held key counts as one press; repeated characters still
        // arrive as text events.
        if (e.key.repeat) break;
        KeyCode k = mapKey(e.key.keysym.sym);
        if (k != KeyCode::None) Input::FeedKey(k, e.type == SDL_KEYDOWN);
        break;
      }
      case SDL_TEXTINPUT: InputField::FeedText(e.text.text); break;
      // Minimised or sent to the background: the game is paused (it saves what is pending).
      case SDL_APP_WILLENTERBACKGROUND: sendPause(true); break;
      case SDL_APP_DIDENTERFOREGROUND: sendPause(false); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) sendPause(true);
        else if (e.window.event == SDL_WINDOWEVENT_RESTORED) sendPause(false);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches come as finger events
        if (e.button.button == SDL_BUTTON_LEFT) Input::FeedPointer(0, flip(e.button.x, e.button.y), e.type == SDL_MOUSEBUTTONDOWN);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        Input::FeedPointerMove(0, flip(e.motion.x, e.motion.y));
        break;
      default: break;
    }
  }
  return open;
}

}  // namespace eng
