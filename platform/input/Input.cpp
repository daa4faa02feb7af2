/*
 * Collects key and pointer events in a queue and turns them, once a frame, into the state that the
 * query methods read. All of it lives in the single file-level object g, which has no lock. The
 * Feed calls only append; BeginFrame applies the queue, then samples the named buttons, so the
 * press and release edges last until the next BeginFrame. Values written with SetAxis and
 * SetButton skip the queue and show at once in GetAxis and GetButton. InputScript drives the same
 * calls from a timed text, so its Advance has to run before BeginFrame for its events to count in
 * that frame.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/engine/Engine.h"

namespace eng {
namespace {
constexpr int kKeys = static_cast<int>(KeyCode::Count);
struct State {
  // held carries over from frame to frame, while down and up are edges that BeginFrame clears
  // first. A key pressed and released within one frame sets both edges and leaves held false.
  bool held[kKeys] = {};
  bool down[kKeys] = {};
  bool up[kKeys] = {};
  Vector2 mouse;
  std::vector<Touch> touches;
  std::map<std::string, float> virtualAxes;
  std::map<std::string, bool> virtualButtons;
  // Named buttons as the frame began and as the frame before began (for Down and Up).
  struct Button {
    std::string name;
    bool prev = false, now = false;
  };
  // The names with keys behind them are tracked from the start; BeginFrame adds further names once
  // SetButton has written them.
  std::vector<Button> buttons{{"Fire1"}, {"Cancel"}, {"Submit"}};
  struct Ev {
    int type;  // 0 key, 1 pointer down/up, 2 move
    KeyCode key;
    bool down;
    int finger;
    Vector2 pos;
  };
  // In order of arrival. BeginFrame also puts postponed pointer events back here.
  std::vector<Ev> queue;
  // Storage kept across frames: the events being applied, and the fingers whose remaining
  // events wait for the next frame.
  std::vector<Ev> applying;
  std::vector<int> heldBack;
  Vector2 screen{540, 960};
} g;

const char* kKeyNames[] = {"None", "Escape", "Space", "Return", "Backspace", "Tab", "LeftControl", "LeftShift",
                           "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "A", "B", "C", "D", "E", "F", "G",
                           "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X",
                           "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6",
                           "Alpha7", "Alpha8", "Alpha9", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9",
                           "F10", "F11", "F12", "Mouse0", "Mouse1", "Mouse2"};
// Checks the number of names only. Their order must follow KeyCode by hand, since the index is the
// key's value.
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == kKeys);

bool k(KeyCode c) { return g.held[static_cast<int>(c)]; }

float keyAxis(const std::string& name) {
  // Opposite keys cancel: D with A gives 1 - 1 = 0, while D with RightArrow still gives 1.
  if (name == "Horizontal") return (k(KeyCode::D) || k(KeyCode::RightArrow) ? 1.f : 0.f) - (k(KeyCode::A) || k(KeyCode::LeftArrow) ? 1.f : 0.f);
  if (name == "Vertical") return (k(KeyCode::W) || k(KeyCode::UpArrow) ? 1.f : 0.f) - (k(KeyCode::S) || k(KeyCode::DownArrow) ? 1.f : 0.f);
  return 0.f;
}
bool keyButton(const std::string& name) {
  // Finger 0 drives Mouse0 in BeginFrame, so a touch by that finger also holds Fire1.
  if (name == "Fire1") return k(KeyCode::Space) || k(KeyCode::LeftControl) || k(KeyCode::Mouse0);
  if (name == "Cancel") return k(KeyCode::Escape);
  if (name == "Submit") return k(KeyCode::Return);
  return false;
}
// Keys and the written value are ORed: writing false does not release a button whose key is still
// held.
bool buttonNow(const std::string& name) {
  auto it = g.virtualButtons.find(name);
  return keyButton(name) || (it != g.virtualButtons.end() && it->second);
}
// The pointer leads into g.buttons and is good only until BeginFrame appends to that vector.
const State::Button* findButton(const std::string& name) {
  for (const State::Button& b : g.buttons)
    if (b.name == name) return &b;
  return nullptr;
}
}  // namespace

KeyCode KeyCodeFromName(const std::string& name) {
  for (int i = 1; i < kKeys; ++i)
    if (name == kKeyNames[i]) return static_cast<KeyCode>(i);
  return KeyCode::None;
}

bool Input::GetKey(KeyCode c) { return g.held[static_cast<int>(c)]; }
bool Input::GetKeyDown(KeyCode c) { return g.down[static_cast<int>(c)]; }
bool Input::GetKeyUp(KeyCode c) { return g.up[static_cast<int>(c)]; }
// Clamps the number to the three mouse keys: -1 gives Mouse0 and 7 gives Mouse2.
static KeyCode mouseKey(int b) { return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + (b < 0 ? 0 : b > 2 ? 2 : b)); }
bool Input::GetMouseButton(int b) { return GetKey(mouseKey(b)); }
bool Input::GetMouseButtonDown(int b) { return GetKeyDown(mouseKey(b)); }
bool Input::GetMouseButtonUp(int b) { return GetKeyUp(mouseKey(b)); }
Vector2 Input::mousePosition() { return g.mouse; }
int Input::touchCount() { return static_cast<int>(g.touches.size()); }
Touch Input::GetTouch(int i) {
  // An index out of range gives a default Touch (finger 0, phase Began), so compare with
  // touchCount() first.
  if (i < 0 || i >= touchCount()) return {};
  return g.touches[static_cast<size_t>(i)];
}
const std::vector<Touch>& Input::touches() { return g.touches; }

float Input::GetAxis(const std::string& name) {
  auto it = g.virtualAxes.find(name);
  float v = keyAxis(name);
  // A written value other than 0 replaces the keys; a written 0 lets them through. The limit
  // applies on reading, so a stored 1.7 reads as 1.
  if (it != g.virtualAxes.end() && it->second != 0.f) v = it->second;
  return v < -1.f ? -1.f : v > 1.f ? 1.f : v;
}
bool Input::GetButton(const std::string& name) { return buttonNow(name); }
bool Input::GetVirtualButton(const std::string& name) {
  auto it = g.virtualButtons.find(name);
  return it != g.virtualButtons.end() && it->second;
}
bool Input::GetButtonDown(const std::string& name) {
  const State::Button* b = findButton(name);
  // A tracked name compares the last two frame samples. An untracked one has no earlier sample, so
  // its live state decides.
  bool n = b ? b->now : buttonNow(name);
  bool p = b && b->prev;
  return n && !p;
}
bool Input::GetButtonUp(const std::string& name) {
  const State::Button* b = findButton(name);
  bool n = b ? b->now : buttonNow(name);
  // An untracked name counts as not pressed before, so it cannot read as released.
  bool p = b && b->prev;
  return !n && p;
}
void Input::SetAxis(const std::string& name, float value) { g.virtualAxes[name] = value; }
void Input::SetButton(const std::string& name, bool pressed) { g.virtualButtons[name] = pressed; }
// The names stay in g.buttons, so a button that was on when cleared still reports its release
// after the next BeginFrame, unless a key holds it.
void Input::ClearVirtual() {
  g.virtualAxes.clear();
  g.virtualButtons.clear();
}

void Input::FeedKey(KeyCode c, bool down) { g.queue.push_back({0, c, down, 0, {}}); }
void Input::FeedPointer(int finger, Vector2 pos, bool down) { g.queue.push_back({1, KeyCode::None, down, finger, pos}); }
void Input::FeedPointerMove(int finger, Vector2 pos) { g.queue.push_back({2, KeyCode::None, false, finger, pos}); }

void Input::BeginFrame() {
  for (int i = 0; i < kKeys; ++i) g.down[i] = g.up[i] = false;
  // Touches that ended last frame go away; the others become stationary until moved.
  std::erase_if(g.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : g.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  // Applies this frame's events. A finger changes phase at most once a frame: a release that
  // follows a press of the same frame (or a press that follows a release) and every later
  // event of that finger wait for the next frame, so a press and release inside one frame
  // still reads as a press, then a release - a quick click is a click.
  g.applying.swap(g.queue);
  // After the swap the queue is the empty vector left by the last frame, so events pushed back
  // below keep their order and precede whatever is fed later.
  g.heldBack.clear();
  for (auto& e : g.applying) {
    if (e.type != 0) {
      // Example for one finger with down, move, up, down queued: the first frame applies down and
      // move, the second applies up, the third applies the last down. Key events are never
      // postponed.
      bool wait = std::find(g.heldBack.begin(), g.heldBack.end(), e.finger) != g.heldBack.end();
      if (!wait && e.type == 1) {
        for (const Touch& x : g.touches)
          if (x.fingerId == e.finger)
            wait = e.down ? x.phase == TouchPhase::Ended : x.phase == TouchPhase::Began;
        if (wait) g.heldBack.push_back(e.finger);
      }
      if (wait) {
        g.queue.push_back(e);
        continue;
      }
    }
    if (e.type == 0) {
      int i = static_cast<int>(e.key);
      // Drops None and values outside the table before they are used as an index.
      if (i <= 0 || i >= kKeys) continue;
      // The edge needs a change of held, so a repeated down event for a held key does not count as
      // a new press.
      if (e.down && !g.held[i]) g.down[i] = true;
      if (!e.down && g.held[i]) g.up[i] = true;
      g.held[i] = e.down;
      continue;
    }
    Touch* t = nullptr;
    for (auto& x : g.touches)
      if (x.fingerId == e.finger) t = &x;
    if (e.type == 1 && e.down) {
      if (!t) {
        g.touches.push_back({e.finger, e.pos, {}, TouchPhase::Began});
      } else {
        // Deltas add up over the frame's events: moving from 10 to 13 to 18 gives 3 + 5 = 8.
        t->deltaPosition += e.pos - t->position;
        t->position = e.pos;
        t->phase = TouchPhase::Began;
      }
      // Finger 0 also acts as the left mouse button, with the same change-only rule for the edges.
      if (e.finger == 0) {
        int m = static_cast<int>(KeyCode::Mouse0);
        if (!g.held[m]) g.down[m] = true;
        g.held[m] = true;
      }
    } else if (e.type == 1) {
      if (t) {
        t->deltaPosition += e.pos - t->position;
        t->position = e.pos;
        t->phase = TouchPhase::Ended;
      }
      if (e.finger == 0) {
        int m = static_cast<int>(KeyCode::Mouse0);
        if (g.held[m]) g.up[m] = true;
        g.held[m] = false;
      }
    } else if (t) {
      t->deltaPosition += e.pos - t->position;
      t->position = e.pos;
      // Only a stationary touch becomes Moved, so a move in the frame of the press or release does
      // not hide Began or Ended.
      if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
    }
    // Runs even when finger 0 has no touch, so the mouse position follows moves without a press.
    if (e.finger == 0) g.mouse = e.pos;
  }
  g.applying.clear();
  // New names must be added before the sampling loop. They start with now = false, so a button
  // that is already on gets its press edge in this frame.
  for (auto& [name, v] : g.virtualButtons)
    if (!findButton(name)) g.buttons.push_back({name});
  for (State::Button& b : g.buttons) {
    // Sampling comes after the events because buttonNow reads the held keys they have just
    // changed.
    b.prev = b.now;
    b.now = buttonNow(b.name);
  }
}

// Also drops queued events and written values, and puts the screen size back to 540 by 960.
void Input::Reset() {
  g = State{};
}

void Input::SetScreenSize(int w, int h) { g.screen = {static_cast<float>(w), static_cast<float>(h)}; }
Vector2 Input::screenSize() { return g.screen; }

void InstallInputSystem() {
  // Does nothing without a current engine, so the engine has to exist before this call.
  if (Engine* e = Engine::Current()) e->AddHook(EnginePhase::Input, [] { Input::BeginFrame(); });
}

// ---- InputScript ---------------------------------------------------------------------------

bool InputScript::Parse(const std::string& text, std::string* error) {
  // Parsing replaces the old script and starts again from its first event.
  events_.clear();
  next_ = 0;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    InputScriptEvent e;
    if (!(ls >> e.time >> e.kind)) {
      if (error) *error = "line " + std::to_string(lineNo) + ": expected '<seconds> <kind> ...'";
      return false;
    }
    bool ok = true;
    // Key names are checked here, so an unknown one fails with its line number instead of being
    // ignored during playback.
    if (e.kind == "key") ok = static_cast<bool>(ls >> e.name >> e.action) && KeyCodeFromName(e.name) != KeyCode::None;
    else if (e.kind == "tap") ok = static_cast<bool>(ls >> e.x >> e.y);
    else if (e.kind == "touch") ok = static_cast<bool>(ls >> e.finger >> e.action >> e.x >> e.y);
    else if (e.kind == "axis") ok = static_cast<bool>(ls >> e.name >> e.value);
    else if (e.kind == "button") ok = static_cast<bool>(ls >> e.name >> e.action);
    else if (e.kind == "click") {
      // Takes the rest of the line, so an object path may contain spaces.
      std::getline(ls >> std::ws, e.name);
      ok = !e.name.empty();
    } else ok = false;
    if (!ok) {
      if (error) *error = "line " + std::to_string(lineNo) + ": cannot read '" + line + "'";
      return false;
    }
    events_.push_back(e);
  }
  // The lines may come in any order. The stable sort keeps file order for equal times, so a down
  // and an up both at 1.0 stay in sequence.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const InputScriptEvent& a, const InputScriptEvent& b) { return a.time < b.time; });
  return true;
}

bool InputScript::LoadFile(const std::string& path, std::string* error) {
  std::ifstream f(path);
  // A file that cannot be opened leaves the script already loaded as it was.
  if (!f) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  return Parse(ss.str(), error);
}

void InputScript::Advance(double time) {
  // Releases owed by the previous call's taps go first, so the finger is up before a new tap
  // presses it again.
  for (auto& [finger, pos] : pendingUps_) Input::FeedPointer(finger, pos, false);
  pendingUps_.clear();
  Vector2 screen = Input::screenSize();
  auto toScreen = [&](float x, float y) {
    // Both numbers must lie in 0..1 to count as fractions: on a 540 by 960 screen (0.5, 0.25)
    // becomes (270, 240), while (0.5, 20) stays in pixels.
    if (x >= 0 && x <= 1 && y >= 0 && y <= 1) return Vector2{x * screen.x, y * screen.y};
    return Vector2{x, y};
  };
  // Feeds everything overdue, so a long frame skips no event. The small tolerance absorbs rounding
  // in the summed time, and next_ moves on so that an event is fed once.
  while (next_ < events_.size() && events_[next_].time <= time + 1e-9) {
    const InputScriptEvent& e = events_[next_++];
    if (e.kind == "key") Input::FeedKey(KeyCodeFromName(e.name), e.action == "down");
    else if (e.kind == "tap") {
      Vector2 p = toScreen(e.x, e.y);
      Input::FeedPointer(0, p, true);
      pendingUps_.push_back({0, p});
    } else if (e.kind == "touch") {
      Vector2 p = toScreen(e.x, e.y);
      if (e.action == "move") Input::FeedPointerMove(e.finger, p);
      else Input::FeedPointer(e.finger, p, e.action == "down");
    } else if (e.kind == "axis") Input::SetAxis(e.name, e.value);
    else if (e.kind == "button") Input::SetButton(e.name, e.action == "down");
    else if (e.kind == "click") {
      // Clicks run at once inside this call, not through the queue. A missing handler and one that
      // returns false both end in the warning.
      if (!clickHandler_ || !clickHandler_(e.name)) Log::Warning("Input script: could not click " + PrintableForLog(e.name));
    }
  }
}

}  // namespace eng
