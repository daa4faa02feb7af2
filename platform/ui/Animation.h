#pragma once
// Clip animations for interface objects, a small state animator, and a particle emitter.
//
// A clip has a length, a wrap mode and tracks; each track drives one property of the node or
// of a descendant (by relative path, "" = the node): alpha (the canvas group's, else the
// graphic's colour alpha), scale, anchored position, colour, or active. Keys are linearly
// interpolated; before the first key the first value holds, after the last the last one.
// Timed events fire once each time playback passes their time (for a looping clip, once per
// loop); an event at time 0 fires when the clip starts. Clips play in scaled game time.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"

namespace eng {

enum class ClipProperty { Alpha = 0, Scale = 1, AnchoredPosition = 2, Color = 3, Active = 4 };

struct ClipKey {
  float time = 0;
  // Alpha: x; Scale: x, y, z; AnchoredPosition: x, y; Color: r, g, b, a (x..w); Active: x > 0.5.
  float x = 0, y = 0, z = 0, w = 0;
};

struct ClipTrack {
  std::string path;  // relative to the animated node; "" = the node
  ClipProperty property = ClipProperty::Alpha;
  std::vector<ClipKey> keys;  // by time
};

struct ClipEvent {
  float time = 0;
  std::string name;               // also raised through ClipAnimation::onEvent
  std::function<void()> action;   // optional
};

struct UiClip {
  enum class Wrap { Once = 0, Loop = 1, ClampForever = 2 };
  std::string name;
  float length = 1;  // seconds
  Wrap wrap = Wrap::Once;
  std::vector<ClipTrack> tracks;
  std::vector<ClipEvent> events;

  // Builders for scene code.
  UiClip& Track(ClipProperty p, std::vector<ClipKey> keys, std::string path = {});
  UiClip& On(float time, std::string eventName, std::function<void()> action = {});
  // Writes the clip's values at `time` onto the tree under `node`.
  void Sample(GameObject* node, float time) const;
};

// Plays named clips on its object (one at a time).
class ClipAnimation : public Behaviour {
 public:
  std::string defaultClip;       // played when enabled with playAutomatically
  bool playAutomatically = true;
  Event<const std::string&> onEvent;  // every clip event, by name

  void AddClip(UiClip clip);
  bool HasClip(const std::string& name) const { return clips_.count(name) != 0; }
  const UiClip* GetClip(const std::string& name) const;
  // Plays from the start, stopping the others; false when there is no such clip.
  bool Play(const std::string& name);
  bool Play() { return Play(defaultClip); }
  void Stop();
  void Stop(const std::string& name);
  bool isPlaying() const { return !playing_.empty(); }
  bool IsPlaying(const std::string& name) const { return playing_ == name; }
  const std::string& playingClip() const { return playing_; }
  float time() const { return time_; }
  // Advances playback by `dt` seconds (Update calls it with the frame time).
  void Advance(float dt);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Fire(const UiClip& c, float from, float to, bool includeFrom);
  std::map<std::string, UiClip> clips_;
  std::string playing_;
  float time_ = 0;
};

// A state machine over clips, driven by parameters.
class Animator : public Behaviour {
 public:
  enum class ParamType { Bool, Int, Float, Trigger };
  enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
  struct Condition {
    std::string param;
    Mode mode = Mode::If;
    float threshold = 0;
  };
  struct Transition {
    std::string from;  // "" = any state
    std::string to;
    std::vector<Condition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalized time of the source state
  };
  struct State {
    std::string name;
    UiClip clip;  // may be empty (no tracks)
    float speed = 1;
  };
  Event<const std::string&> onEvent;  // clip events of the states, by name

  void AddParameter(const std::string& name, ParamType type);
  void AddState(State s);  // the first state added is the default
  void AddTransition(Transition t);

  void SetBool(const std::string& name, bool v);
  bool GetBool(const std::string& name) const;
  void SetInteger(const std::string& name, int v);
  int GetInteger(const std::string& name) const;
  void SetFloat(const std::string& name, float v);
  float GetFloat(const std::string& name) const;
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  // Jumps to a state at once.
  void Play(const std::string& state);

  const std::string& currentState() const { return current_; }
  bool IsInState(const std::string& s) const { return current_ == s; }
  float normalizedTime() const;
  // Evaluates transitions and advances the current state by `dt` (Update does this).
  void Advance(float dt);
  void Update() override;
  void OnEnable() override;

 private:
  struct Param {
    ParamType type;
    float value = 0;
  };
  const State* Find(const std::string& n) const;
  void Enter(const std::string& state);
  bool Passes(const Transition& t) const;
  std::map<std::string, Param> params_;
  std::vector<State> states_;
  std::vector<Transition> transitions_;
  std::string current_;
  float time_ = 0;
  bool entered_ = false;
};

}  // namespace eng
