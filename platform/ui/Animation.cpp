/*
 * Writes keyframed clip values onto a node tree and raises timed events, for one named clip at a
 * time or for a state machine driven by parameters. In both players Update passes the frame time
 * to Advance, which moves time_, samples the clip and runs the events passed. Event actions may
 * destroy the player or switch what it plays, so it holds a Ref to itself and compares the current
 * name before going on.
 */
#include "platform/ui/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace eng {

UiClip& UiClip::Track(ClipProperty p, std::vector<ClipKey> keys, std::string path) {
  // Evaluate needs ascending times. The stable sort keeps keys of equal time in the caller's
  // order, so they form a jump: keys at 0, 1 (A), 1 (B) and 2 give A at exactly 1 and blend from B
  // just after.
  std::stable_sort(keys.begin(), keys.end(), [](const ClipKey& a, const ClipKey& b) { return a.time < b.time; });
  tracks.push_back({std::move(path), p, std::move(keys)});
  return *this;
}

UiClip& UiClip::On(float time, std::string eventName, std::function<void()> action) {
  events.push_back({time, std::move(eventName), std::move(action)});
  std::stable_sort(events.begin(), events.end(), [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
  return *this;
}

namespace {

ClipKey Evaluate(const std::vector<ClipKey>& keys, float t) {
  // A track without keys yields zeros, which Sample writes as alpha 0, scale 0 or inactive.
  if (keys.empty()) return {};
  if (t <= keys.front().time) return keys.front();
  if (t >= keys.back().time) return keys.back();
  for (size_t i = 1; i < keys.size(); ++i) {
    const ClipKey& a = keys[i - 1];
    const ClipKey& b = keys[i];
    if (t <= b.time) {
      float span = b.time - a.time;
      float k = span > 0 ? (t - a.time) / span : 1.0f;
      return {t, a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k, a.w + (b.w - a.w) * k};
    }
  }
  return keys.back();
}

}  // namespace

void UiClip::Sample(GameObject* node, float time) const {
  if (!node) return;
  for (const ClipTrack& tr : tracks) {
    GameObject* target = node;
    if (!tr.path.empty()) {
      Transform* t = node->transform()->Find(tr.path);
      if (!t) continue;
      target = t->gameObject();
    }
    ClipKey v = Evaluate(tr.keys, time);
    switch (tr.property) {
      case ClipProperty::Alpha:
        if (CanvasGroup* cg = target->GetComponent<CanvasGroup>()) cg->alpha = v.x;
        else if (Graphic* g = target->GetComponent<Graphic>()) g->color.a = v.x;
        break;
      case ClipProperty::Scale:
        target->transform()->SetLocalScale({v.x, v.y, 1});
        break;
      case ClipProperty::AnchoredPosition:
        if (RectTransform* rt = RectTransform::Of(target)) rt->SetAnchoredPosition({v.x, v.y});
        break;
      case ClipProperty::Color:
        if (Graphic* g = target->GetComponent<Graphic>()) g->color = {v.x, v.y, v.z, v.w};
        break;
      case ClipProperty::Active:
        target->SetActive(v.x > 0.5f);
        break;
    }
  }
}

// ---- ClipAnimation ---------------------------------------------------------------------------

void ClipAnimation::AddClip(UiClip clip) {
  std::string n = clip.name;
  clips_[n] = std::move(clip);
  if (defaultClip.empty()) defaultClip = n;
}

const UiClip* ClipAnimation::GetClip(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

// Runs the events in (from, to], or in [from, to] with includeFrom. The open start keeps an event
// on the border of two steps from firing in both; 0, 0, true picks just the events at time 0.
void ClipAnimation::Fire(const UiClip& c, float from, float to, bool includeFrom) {
  std::string playing = playing_;
  Ref<ClipAnimation> self(this);
  for (const ClipEvent& e : c.events) {
    bool due = (includeFrom ? e.time >= from : e.time > from) && e.time <= to;
    if (!due) continue;
    if (e.action) e.action();
    if (!self) return;
    onEvent.Invoke(e.name);
    // An event that stopped or changed the clip ends this pass.
    if (!self || playing_ != playing) return;
  }
}

bool ClipAnimation::Play(const std::string& name) {
  auto it = clips_.find(name);
  if (it == clips_.end()) {
    Log::Warning("animation: no clip \"" + name + "\" on " + gameObject()->Path());
    return false;
  }
  playing_ = name;
  time_ = 0;
  Ref<ClipAnimation> self(this);
  it->second.Sample(gameObject(), 0);
  if (!self) return true;
  Fire(it->second, 0, 0, true);
  return true;
}

// Leaves the nodes at the values last sampled; nothing is rewound.
void ClipAnimation::Stop() {
  playing_.clear();
  time_ = 0;
}

void ClipAnimation::Stop(const std::string& name) {
  if (playing_ == name) Stop();
}

void ClipAnimation::Advance(float dt) {
  if (playing_.empty() || dt < 0) return;
  auto it = clips_.find(playing_);
  if (it == clips_.end()) {
    Stop();
    return;
  }
  const UiClip& c = it->second;
  std::string playing = playing_;
  Ref<ClipAnimation> self(this);
  float prev = time_;
  time_ += dt;
  bool loops = c.wrap == UiClip::Wrap::Loop && c.length > 0;
  if (loops) {
    // Every loop passed in this step fires its events once.
    int guard = 0;
    // With length 1, a step of 0.3 from 0.9 makes time_ 1.2: events in (0.9, 1] fire, time_ drops
    // to 0.2, events at 0 fire, and those in (0, 0.2] follow after sampling. The guard limits one
    // step to 1000 loops.
    while (time_ >= c.length && guard++ < 1000) {
      Fire(c, prev, c.length, false);
      // Once another clip plays, time_ belongs to it, so this step must not subtract from it.
      if (!self || playing_ != playing) return;
      time_ -= c.length;
      prev = 0;
      Fire(c, 0, 0, true);
      if (!self || playing_ != playing) return;
    }
    c.Sample(gameObject(), time_);
    if (!self) return;
    Fire(c, prev, time_, false);
    return;
  }
  float end = std::min(time_, c.length);
  c.Sample(gameObject(), end);
  if (!self) return;
  if (prev < c.length || (prev == 0 && c.length <= 0)) Fire(c, prev, end, false);
  if (!self || playing_ != playing) return;
  // A Once clip ends here; ClampForever still counts as playing and holds its last values.
  if (c.wrap == UiClip::Wrap::Once && time_ >= c.length) Stop();
}

// OnDisable stops playback, so enabling again restarts the default clip from 0.
void ClipAnimation::OnEnable() {
  if (playAutomatically && !defaultClip.empty() && clips_.count(defaultClip)) Play(defaultClip);
}

void ClipAnimation::OnDisable() { Stop(); }

void ClipAnimation::Update() { Advance(Time::deltaTime()); }

// ---- Animator --------------------------------------------------------------------------------

void Animator::AddParameter(const std::string& name, ParamType type) { params_[name] = Param{type, 0}; }

void Animator::AddState(State s) { states_.push_back(std::move(s)); }

void Animator::AddTransition(Transition t) { transitions_.push_back(std::move(t)); }

// Every parameter is stored as a float. Setting an undeclared name creates it as a Bool, which
// compares like the other types; only Trigger is treated differently, in Advance.
void Animator::SetBool(const std::string& n, bool v) { params_[n].value = v ? 1.0f : 0.0f; }
bool Animator::GetBool(const std::string& n) const {
  auto it = params_.find(n);
  return it != params_.end() && it->second.value != 0;
}
void Animator::SetInteger(const std::string& n, int v) { params_[n].value = static_cast<float>(v); }
int Animator::GetInteger(const std::string& n) const {
  auto it = params_.find(n);
  return it == params_.end() ? 0 : static_cast<int>(it->second.value);
}
void Animator::SetFloat(const std::string& n, float v) { params_[n].value = v; }
float Animator::GetFloat(const std::string& n) const {
  auto it = params_.find(n);
  return it == params_.end() ? 0.0f : it->second.value;
}
// An undeclared name becomes a Trigger. A parameter declared with another type keeps it, so a
// transition will not reset it to 0.
void Animator::SetTrigger(const std::string& n) {
  auto it = params_.find(n);
  if (it == params_.end()) params_[n] = Param{ParamType::Trigger, 1};
  else it->second.value = 1;
}
void Animator::ResetTrigger(const std::string& n) {
  auto it = params_.find(n);
  if (it != params_.end()) it->second.value = 0;
}

const Animator::State* Animator::Find(const std::string& n) const {
  for (const State& s : states_)
    if (s.name == n) return &s;
  return nullptr;
}

// Not wrapped for looping clips: length 2 at time 5 gives 2.5. A clip of length 0 gives 0, so an
// exit time above 0 is never reached in such a state.
float Animator::normalizedTime() const {
  const State* s = Find(current_);
  if (!s || s->clip.length <= 0) return 0;
  return time_ / s->clip.length;
}

// All conditions must hold, and an unknown parameter reads as 0. A transition with neither
// conditions nor exit time is never taken.
bool Animator::Passes(const Transition& t) const {
  if (t.conditions.empty() && !t.hasExitTime) return false;
  if (t.hasExitTime && normalizedTime() < t.exitTime) return false;
  for (const Condition& c : t.conditions) {
    float v = 0;
    if (auto it = params_.find(c.param); it != params_.end()) v = it->second.value;
    bool ok = false;
    switch (c.mode) {
      case Mode::If: ok = v != 0; break;
      case Mode::IfNot: ok = v == 0; break;
      case Mode::Greater: ok = v > c.threshold; break;
      case Mode::Less: ok = v < c.threshold; break;
      case Mode::Equals: ok = v == c.threshold; break;
      case Mode::NotEqual: ok = v != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

// Entering the current state again restarts it; an unknown name leaves the current state running.
void Animator::Enter(const std::string& state) {
  const State* s = Find(state);
  if (!s) {
    Log::Warning("animator: no state \"" + state + "\" on " + gameObject()->Path());
    return;
  }
  current_ = state;
  time_ = 0;
  entered_ = true;
  Ref<Animator> self(this);
  s->clip.Sample(gameObject(), 0);
  if (!self) return;
  for (const ClipEvent& e : s->clip.events) {
    // Stopping here relies on On keeping the events sorted by time.
    if (e.time > 0) break;
    if (e.action) e.action();
    if (!self) return;
    onEvent.Invoke(e.name);
    if (!self || current_ != state) return;
  }
}

void Animator::Play(const std::string& state) { Enter(state); }

void Animator::Advance(float dt) {
  if (states_.empty()) return;
  // Covers states added after OnEnable has already run.
  if (!entered_) Enter(states_.front().name);
  // At most one transition a step: any-state ones first, then the current state's.
  for (int pass = 0; pass < 2; ++pass) {
    bool moved = false;
    for (const Transition& t : transitions_) {
      bool anyState = t.from.empty();
      if ((pass == 0) != anyState) continue;
      if (!anyState && t.from != current_) continue;
      bool usesTrigger = false;
      for (const Condition& c : t.conditions)
        if (auto it = params_.find(c.param); it != params_.end() && it->second.type == ParamType::Trigger) usesTrigger = true;
      // Without this, a bool that stays true would restart the target state on every step. A
      // trigger is used up when taken, so it may restart the state.
      if (anyState && t.to == current_ && !usesTrigger) continue;
      if (!Passes(t)) continue;
      // Triggers are cleared only for the transition taken, and before Enter, so one set again by
      // an event at time 0 of the new state survives.
      for (const Condition& c : t.conditions)
        if (auto it = params_.find(c.param); it != params_.end() && it->second.type == ParamType::Trigger) it->second.value = 0;
      Enter(t.to);
      moved = true;
      break;
    }
    if (moved) break;
  }
  const State* s = Find(current_);
  // Transitions above are taken even when dt is 0; only the state's own time stands still.
  if (!s || dt <= 0) return;
  std::string state = current_;
  Ref<Animator> self(this);
  float prev = time_;
  time_ += dt * s->speed;
  const UiClip& c = s->clip;
  float sampleAt = time_;
  float from = prev, to = time_;
  if (c.wrap == UiClip::Wrap::Loop && c.length > 0) {
    // Only the sample time wraps. time_ keeps growing, so normalizedTime can pass 1 and exit times
    // beyond the first loop work.
    sampleAt = std::fmod(time_, c.length);
  } else {
    sampleAt = std::min(time_, c.length);
    to = std::min(to, c.length);
  }
  c.Sample(gameObject(), sampleAt);
  if (!self) return;
  // Events passed in this step (looping clips: per loop).
  float len = c.length > 0 ? c.length : 1;
  for (const ClipEvent& e : c.events) {
    bool due = false;
    if (c.wrap == UiClip::Wrap::Loop && c.length > 0) {
      // The floor rises when the step crosses the event's time in some loop. With length 1 and an
      // event at 0.25, going from 0.9 to 1.3 gives floor(0.65) = 0 and floor(1.05) = 1, so it is
      // due.
      float k0 = std::floor((from - e.time) / len), k1 = std::floor((to - e.time) / len);
      due = k1 > k0;
    } else {
      due = e.time > from && e.time <= to;
    }
    if (!due) continue;
    if (e.action) e.action();
    if (!self) return;
    onEvent.Invoke(e.name);
    if (!self || current_ != state) return;
  }
}

void Animator::Update() { Advance(Time::deltaTime()); }

// entered_ stays set when disabled, so enabling again resumes the same state and time.
void Animator::OnEnable() {
  if (!states_.empty() && !entered_) Enter(states_.front().name);
}

}  // namespace eng
