/*
 * Reads animation controllers from prefab fields and plays them on scene nodes. Load builds clips,
 * states and transitions, and SetController installs a private copy with binding numbers and rest
 * flags worked out. Enabling an animator puts it on a live list, and StepFrame then steps each
 * listed one: advance time, take at most one transition, write the pose. Play and the trigger
 * calls only change state that the next step acts on. Node paths are looked up at the first sample
 * after a controller is set.
 */
#include "platform/anim/Animator.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/log/Log.hpp"
#include "platform/prefab/Prefab.hpp"
#include "platform/scene/Node.hpp"
#include "platform/time/Time.hpp"
#include "platform/tween/SceneServices.hpp"

namespace eng {
using nlohmann::json;

// The first match wins. The -1 for an unknown name is also the value a transition uses for "from
// any state", so Load has to tell the two apart.
int AnimController::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimController::FindTrigger(std::string_view name) const {
  for (std::size_t i = 0; i < triggers.size(); ++i)
    if (triggers[i] == name) return static_cast<int>(i);
  return -1;
}

// --- loading -----------------------------------------------------------------------------------

namespace {

// Reports keys of a nested object that the format does not know.
void CheckKeys(const json& obj, std::initializer_list<std::string_view> known, PrefabFields& fields, const std::string& where) {
  // Only reports: an unknown key is otherwise ignored and the object is still read.
  for (auto it = obj.begin(); it != obj.end(); ++it)
    if (std::find(known.begin(), known.end(), it.key()) == known.end())
      fields.Report(where + ": unknown field \"" + it.key() + "\"");
}

// A single number fills all three components, so a scale key of 2 means (2, 2, 2). On failure out
// may be partly written, so the caller must drop it.
bool ReadVec3(const json& v, glm::vec3& out) {
  if (v.is_number()) {
    out = glm::vec3(v.get<float>());
    return true;
  }
  if (!v.is_array() || v.size() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    if (!v[static_cast<std::size_t>(i)].is_number()) return false;
    out[i] = v[static_cast<std::size_t>(i)].get<float>();
  }
  return true;
}

// Rotation keys as quaternions, with no more than AnimKey::kMaxKeyTurnDegrees about any axis
// between neighbours: blending quaternions takes the short way round, so longer turns between
// authored Euler keys get keys in between, placed as the authored angles pass them.
void SplitLongTurns(AnimTrack& track) {
  std::vector<AnimKey> keys;
  keys.reserve(track.keys.size());
  for (std::size_t i = 0; i < track.keys.size(); ++i) {
    const AnimKey& b = track.keys[i];
    if (i > 0) {
      const AnimKey& a = track.keys[i - 1];
      const glm::vec3 d = glm::abs(b.value - a.value);
      // Equal neighbours give 0 pieces and add nothing. If the limit were 90, a turn from 0 to 360
      // would make 4 pieces and add keys at 90, 180 and 270; blending the two end quaternions
      // alone would show no turn at all.
      const int pieces = static_cast<int>(std::ceil(std::max({d.x, d.y, d.z}) / AnimKey::kMaxKeyTurnDegrees));
      for (int k = 1; k < pieces; ++k) {
        const float f = static_cast<float>(k) / static_cast<float>(pieces);
        AnimKey mid;
        mid.time = a.time + (b.time - a.time) * f;
        // The Euler angles are blended here, not the quaternions, so the added key lies on the
        // authored path, even past 180 degrees.
        mid.value = glm::mix(a.value, b.value, f);
        keys.push_back(mid);
      }
    }
    keys.push_back(b);
  }
  // Conversion waits until the splitting is done, because a quaternion no longer tells 360 degrees
  // from 0.
  for (AnimKey& k : keys) k.rotation = QuatFromEulerDegrees(k.value);
  // Neighbours in the same hemisphere, so each blend turns the short way.
  for (std::size_t i = 1; i < keys.size(); ++i)
    if (glm::dot(keys[i - 1].rotation, keys[i].rotation) < 0.0f) keys[i].rotation = -keys[i].rotation;
  track.keys = std::move(keys);
}

// Returns false only when the clip has no usable name. Other mistakes are reported and the clip is
// kept without the faulty part.
bool ParseClip(const json& c, AnimClip& clip, PrefabFields& fields) {
  if (!c.is_object() || !c.contains("name") || !c["name"].is_string()) {
    fields.Report("a clip needs a string \"name\"");
    return false;
  }
  clip.name = c["name"].get<std::string>();
  const std::string where = "clip \"" + clip.name + "\"";
  CheckKeys(c, {"name", "length", "loop", "tracks"}, fields, where);
  if (c.contains("length")) {
    // The length must stay above 0, because normalizedTime divides by it and Sample takes the
    // remainder by it. A rejected value leaves the default.
    if (c["length"].is_number() && c["length"].get<float>() > 0.0f) clip.length = c["length"].get<float>();
    else fields.Report(where + ": \"length\" must be a number > 0");
  }
  if (c.contains("loop")) {
    if (c["loop"].is_boolean()) clip.loop = c["loop"].get<bool>();
    else fields.Report(where + ": \"loop\" must be true or false");
  }
  if (!c.contains("tracks")) return true;
  if (!c["tracks"].is_array()) {
    fields.Report(where + ": \"tracks\" must be an array");
    return true;
  }
  for (const json& t : c["tracks"]) {
    if (!t.is_object()) {
      fields.Report(where + ": a track must be an object");
      continue;
    }
    CheckKeys(t, {"path", "property", "keys"}, fields, where + " track");
    AnimTrack track;
    if (t.contains("path")) {
      if (t["path"].is_string()) track.path = t["path"].get<std::string>();
      else fields.Report(where + ": track \"path\" must be a string");
    }
    // A missing or non-string property becomes "", matches none of the names below and drops the
    // track with a report.
    const std::string prop = t.contains("property") && t["property"].is_string() ? t["property"].get<std::string>() : "";
    if (prop == "localPosition") track.property = AnimProperty::LocalPosition;
    else if (prop == "localRotation") track.property = AnimProperty::LocalRotation;
    else if (prop == "localScale") track.property = AnimProperty::LocalScale;
    else {
      fields.Report(where + ": track \"property\" must be \"localPosition\", \"localRotation\" or \"localScale\"");
      continue;
    }
    const std::string trackWhere = where + " track \"" + track.path + "\" " + prop;
    if (!t.contains("keys") || !t["keys"].is_array() || t["keys"].empty()) {
      fields.Report(trackWhere + ": \"keys\" must be a non-empty array of [time, value]");
      continue;
    }
    for (const json& k : t["keys"]) {
      AnimKey key;
      if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !ReadVec3(k[1], key.value)) {
        fields.Report(trackWhere + ": a key must be [time, [x, y, z]]");
        continue;
      }
      key.time = k[0].get<float>();
      // Equal times are allowed and make a jump: of two inner keys at 1.0, the first is shown at
      // 1.0 and the second is blended from just after it. Only a step back in time is refused,
      // since Locate relies on the order.
      if (!track.keys.empty() && key.time < track.keys.back().time) {
        fields.Report(trackWhere + ": key times must ascend");
        continue;
      }
      track.keys.push_back(key);
    }
    if (track.property == AnimProperty::LocalRotation) SplitLongTurns(track);
    // A track whose keys were all rejected is dropped, so Locate can take the first and last key
    // without a check.
    if (!track.keys.empty()) clip.tracks.push_back(std::move(track));
  }
  return true;
}

// Finds or adds a trigger and returns its index, which is also its bit in the animator's 64-bit
// trigger mask; the cap keeps the shifts in range. Returns -1 when the mask is full.
int TriggerIndex(AnimController& c, const std::string& name, PrefabFields& fields) {
  int i = c.FindTrigger(name);
  if (i >= 0) return i;
  if (static_cast<int>(c.triggers.size()) >= AnimController::kMaxTriggers) {
    fields.Report("more than 64 triggers; \"" + name + "\" is ignored");
    return -1;
  }
  c.triggers.push_back(name);
  return static_cast<int>(c.triggers.size()) - 1;
}

}  // namespace

// The reading order matters: states look up clips by name, and transitions look up states and
// triggers, so each part must be complete before the next. Faulty entries are reported and skipped
// while the rest still loads.
void Animator::Load(PrefabFields& fields) {
  // A negative speed becomes 0, which stands still, so playback cannot run backwards.
  speed = std::max(0.0f, fields.GetFloat("speed", speed));
  auto c = std::make_shared<AnimController>();
  if (const json* clips = fields.Raw("clips")) {
    if (!clips->is_array()) fields.Report("\"clips\" must be an array");
    else
      for (const json& j : *clips) {
        AnimClip clip;
        if (ParseClip(j, clip, fields)) c->clips.push_back(std::move(clip));
      }
  }
  // Declared triggers take the lowest indices. A transition may name an undeclared one, which is
  // then added after them.
  for (const std::string& t : fields.GetStrings("triggers")) TriggerIndex(*c, t, fields);
  if (const json* states = fields.Raw("states")) {
    if (!states->is_array()) fields.Report("\"states\" must be an array");
    else
      for (const json& s : *states) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
          fields.Report("a state needs a string \"name\"");
          continue;
        }
        AnimState st;
        st.name = s["name"].get<std::string>();
        const std::string where = "state \"" + st.name + "\"";
        CheckKeys(s, {"name", "clip", "speed"}, fields, where);
        if (s.contains("clip")) {
          const std::string clip = s["clip"].is_string() ? s["clip"].get<std::string>() : "";
          // The search runs to the end, so when clips share a name the last one is used.
          for (std::size_t i = 0; i < c->clips.size(); ++i)
            if (c->clips[i].name == clip) st.clip = static_cast<int>(i);
          if (st.clip < 0) fields.Report(where + ": no clip named \"" + clip + "\"");
        }
        if (s.contains("speed")) {
          if (s["speed"].is_number()) st.speed = std::max(0.0f, s["speed"].get<float>());
          else fields.Report(where + ": \"speed\" must be a number");
        }
        c->states.push_back(std::move(st));
      }
  }
  if (const json* transitions = fields.Raw("transitions")) {
    if (!transitions->is_array()) fields.Report("\"transitions\" must be an array");
    else
      for (const json& t : *transitions) {
        if (!t.is_object()) {
          fields.Report("a transition must be an object");
          continue;
        }
        CheckKeys(t, {"from", "to", "trigger", "exitTime", "canTransitionToSelf"}, fields, "transition");
        AnimTransition tr;
        // A missing or non-string "from" counts as "Any". A state that is itself named "Any" can
        // therefore not be singled out as a source.
        const std::string from = t.contains("from") && t["from"].is_string() ? t["from"].get<std::string>() : "Any";
        const std::string to = t.contains("to") && t["to"].is_string() ? t["to"].get<std::string>() : "";
        tr.from = from == "Any" ? -1 : c->FindState(from);
        tr.to = c->FindState(to);
        // An index of -1 is right for "Any" but an error for a named source, so the name is
        // checked along with the index. The target must always exist.
        if ((from != "Any" && tr.from < 0) || tr.to < 0) {
          fields.Report("transition " + from + " -> " + to + ": unknown state");
          continue;
        }
        if (t.contains("trigger")) {
          if (t["trigger"].is_string()) tr.trigger = TriggerIndex(*c, t["trigger"].get<std::string>(), fields);
          else fields.Report("transition " + from + " -> " + to + ": \"trigger\" must be a string");
        }
        if (t.contains("exitTime")) {
          // A negative exit time means the transition has none, so a negative number in the file
          // is raised to 0 and still counts as one.
          if (t["exitTime"].is_number()) tr.exitTime = std::max(0.0f, t["exitTime"].get<float>());
          else fields.Report("transition " + from + " -> " + to + ": \"exitTime\" must be a number");
        }
        if (t.contains("canTransitionToSelf")) {
          if (t["canTransitionToSelf"].is_boolean()) tr.canTransitionToSelf = t["canTransitionToSelf"].get<bool>();
          else fields.Report("transition " + from + " -> " + to + ": \"canTransitionToSelf\" must be true or false");
        }
        // With neither condition the transition would fire on the first step that reached it. This
        // also catches a trigger refused because the mask was full.
        if (tr.trigger < 0 && tr.exitTime < 0.0f) {
          fields.Report("transition " + from + " -> " + to + ": needs a \"trigger\" or an \"exitTime\"");
          continue;
        }
        c->transitions.push_back(tr);
      }
  }
  // Without a "defaultState" the first state is used. An unknown name falls back to the first
  // state too, but is reported.
  const std::string def = fields.GetString("defaultState", c->states.empty() ? std::string() : c->states.front().name);
  if (!c->states.empty()) {
    c->defaultState = std::max(0, c->FindState(def));
    if (c->FindState(def) < 0) fields.Report("no state named \"" + def + "\" for \"defaultState\"");
  }
  SetController(std::move(c));
}

// Works on a copy, so the caller's controller stays as it was. Animators copied from this one
// share the result, which is const from here on. Passing null removes the controller and leaves
// the animator idle.
void Animator::SetController(std::shared_ptr<const AnimController> controller) {
  if (controller) {
    // Bindings are numbered across all clips; recompute them for code-built controllers too.
    auto copy = std::make_shared<AnimController>(*controller);
    std::size_t n = 0;
    for (AnimClip& clip : copy->clips) {
      // Gives each clip its own run of slots in bindings_: clips with 2 and 3 tracks start at 0
      // and 2, and bindingCount is 5.
      clip.firstBinding = n;
      n += clip.tracks.size();
    }
    copy->bindingCount = n;
    for (std::size_t s = 0; s < copy->states.size(); ++s) {
      AnimState& st = copy->states[s];
      const bool posesNothing = st.clip < 0 || st.clip >= static_cast<int>(copy->clips.size()) ||
                                copy->clips[static_cast<std::size_t>(st.clip)].tracks.empty();
      // Only transitions that wait for a trigger alone can be ruled out while no trigger is set.
      bool mayLeaveUntriggered = false;
      for (const AnimTransition& tr : copy->transitions)
        if ((tr.from == -1 || tr.from == static_cast<int>(s)) && (tr.trigger < 0 || tr.exitTime >= 0.0f)) mayLeaveUntriggered = true;
      // Such a state can be skipped while no trigger is set: it has nothing to pose and no
      // transition that time alone, or an exit time, could fire.
      st.still = posesNothing && !mayLeaveUntriggered;
    }
    controller_ = std::move(copy);
  } else {
    controller_.reset();
  }
  // Old bindings and the old state index belong to the previous controller, so both are dropped.
  // Restart also forgets a Play order kept for the next enable.
  bound_ = false;
  bindings_.clear();
  Restart();
}

// --- runtime -----------------------------------------------------------------------------------

Animator::Animator(const Animator& other)
    : ComponentOf<Animator, Behaviour>(other), speed(other.speed), controller_(other.controller_), state_(other.state_) {
  // The copy binds its tracks when it first samples; the room is taken now, with the copy (a
  // pooled copy made ahead of time then binds without allocating in a frame).
  if (controller_) bindings_.reserve(controller_->bindingCount);
}

// Goes back to the default state at time 0 and clears the triggers, the held frame and any pending
// Play. The state is -1 when there is nothing to play, which Step and the queries check.
void Animator::Restart() {
  state_ = controller_ && !controller_->states.empty() ? controller_->defaultState : -1;
  time_ = 0.0f;
  triggers_ = 0;
  holdTime_ = false;
  pendingState_ = -1;
}

void Animator::OnEnable() {
  // Taken before Restart, which clears the pending order. Triggers set while disabled are not kept
  // and are lost here.
  const int pending = pendingState_;
  const float pendingTime = pendingTime_;
  Restart();
  if (pending >= 0) Jump(pending, pendingTime);
  Animators::Register(*this);
  registered_ = true;
}

void Animator::OnDisable() {
  if (registered_) Animators::Unregister(*this);
  registered_ = false;
}

// The trigger stays set until a transition uses it, ResetTrigger clears it or the animator
// restarts. Setting it twice before a step counts once.
void Animator::SetTrigger(std::string_view name) {
  const int i = controller_ ? controller_->FindTrigger(name) : -1;
  if (i < 0) {
    log::Warning("Animator on " + NodePtr()->PathFromRoot() + ": no trigger \"" + std::string(name) + "\"");
    return;
  }
  triggers_ |= std::uint64_t{1} << i;
}

void Animator::ResetTrigger(std::string_view name) {
  const int i = controller_ ? controller_->FindTrigger(name) : -1;
  if (i < 0) {
    log::Warning("Animator on " + NodePtr()->PathFromRoot() + ": no trigger \"" + std::string(name) + "\"");
    return;
  }
  triggers_ &= ~(std::uint64_t{1} << i);
}

// An unknown name is simply not set; unlike the two calls above, this logs no warning.
bool Animator::IsTriggerSet(std::string_view name) const {
  const int i = controller_ ? controller_->FindTrigger(name) : -1;
  return i >= 0 && (triggers_ & (std::uint64_t{1} << i)) != 0;
}

// Switches state at once, without a transition, and leaves the triggers as they are. Only layer 0
// exists; another layer or an unknown state logs a warning and changes nothing.
void Animator::Play(std::string_view name, int layer, float normalizedTime) {
  const int s = controller_ ? controller_->FindState(name) : -1;
  if (layer != 0 || s < 0) {
    log::Warning("Animator on " + NodePtr()->PathFromRoot() + ": cannot play \"" + std::string(name) + "\" on layer " +
                 std::to_string(layer));
    return;
  }
  if (!registered_) {
    // Enabling restarts the default state; keep the order for then.
    pendingState_ = s;
    pendingTime_ = normalizedTime;
  }
  // Also done while disabled, so currentStateName answers with the new state straight away.
  // OnEnable repeats the jump after its restart.
  Jump(s, normalizedTime);
}

// The start is given in clip lengths: 0.5 in a 2 second clip sets the time to 1 second. A state
// without a clip counts as 1 second long, and negative starts become 0. The pose is not written
// until the next step.
void Animator::Jump(int s, float normalizedTime) {
  state_ = s;
  const AnimState& st = controller_->states[static_cast<std::size_t>(s)];
  const float length = st.clip >= 0 ? controller_->clips[static_cast<std::size_t>(st.clip)].length : 1.0f;
  time_ = std::max(0.0f, normalizedTime) * length;
  // The next step leaves the time alone, so the first pose shown is the one asked for and not one
  // frame later.
  holdTime_ = true;
}

std::string_view Animator::currentStateName() const {
  if (!controller_ || state_ < 0) return {};
  return controller_->states[static_cast<std::size_t>(state_)].name;
}

bool Animator::IsInState(std::string_view name) const { return state_ >= 0 && currentStateName() == name; }

// Time in clip lengths, not wrapped for loops: 5 seconds into a 2 second clip gives 2.5. An exit
// time of 2 on a looping state thus means after two rounds. Without a clip it stays 0, so an exit
// time above 0 is never met there.
float Animator::normalizedTime() const {
  if (!controller_ || state_ < 0) return 0.0f;
  const AnimState& st = controller_->states[static_cast<std::size_t>(state_)];
  if (st.clip < 0) return 0.0f;
  return time_ / controller_->clips[static_cast<std::size_t>(st.clip)].length;
}

// Looks up the nodes of every clip at once, relative to this node, so sampling needs no path
// search. A missing node is warned about here, once, and its empty slot is skipped later. A node
// added afterwards is not picked up until a controller is set again.
void Animator::Bind() {
  bound_ = true;
  bindings_.assign(controller_->bindingCount, Weak<Node>());
  for (const AnimClip& clip : controller_->clips) {
    for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
      const AnimTrack& t = clip.tracks[i];
      Node* n = GetNode().Find(t.path);
      if (!n) log::Warning("Animator on " + GetNode().PathFromRoot() + ": clip \"" + clip.name + "\" animates missing node \"" + t.path + "\"");
      bindings_[clip.firstBinding + i] = Weak<Node>(n);
    }
  }
}

namespace {
// The keys around `t` and how far between them it lies (0..1).
struct KeySpan {
  const AnimKey* a;
  const AnimKey* b;
  float f;
};

// Needs at least one key, in ascending time. Outside the keys the nearest end key is held. With
// keys at 0, 1 and 3, a time of 2 gives the keys at 1 and 3 and a fraction of 0.5.
KeySpan Locate(const std::vector<AnimKey>& keys, float t) {
  if (t <= keys.front().time) return {&keys.front(), &keys.front(), 0.0f};
  if (t >= keys.back().time) return {&keys.back(), &keys.back(), 0.0f};
  // The search cannot run past the end, because the time is already known to be before the last
  // key.
  std::size_t i = 1;
  while (keys[i].time < t) ++i;
  const AnimKey& a = keys[i - 1];
  const AnimKey& b = keys[i];
  const float span = b.time - a.time;
  return span > 0.0f ? KeySpan{&a, &b, (t - a.time) / span} : KeySpan{&b, &b, 0.0f};
}

glm::vec3 Evaluate(const KeySpan& k) { return glm::mix(k.a->value, k.b->value, k.f); }

// Normalised linear blend: within a quarter turn it stays within a fraction of a degree of slerp.
glm::quat EvaluateRotation(const KeySpan& k) {
  // Held end keys arrive with fraction 0 and are returned as they are, without a blend.
  if (k.f == 0.0f) return k.a->rotation;
  return glm::normalize(k.a->rotation * (1.0f - k.f) + k.b->rotation * k.f);
}
}  // namespace

// Writes the current state's pose to the bound nodes. It needs a controller and a valid state,
// which Step checks first. A state without a clip or tracks writes nothing, so the nodes keep
// their last pose.
void Animator::Sample() {
  const AnimState& st = controller_->states[static_cast<std::size_t>(state_)];
  if (st.clip < 0) return;
  const AnimClip& clip = controller_->clips[static_cast<std::size_t>(st.clip)];
  if (clip.tracks.empty()) return;
  if (!bound_) Bind();
  float t = time_;
  if (clip.loop) {
    // In a 2 second clip, time 5 samples at 1, and time 4 gives 0 and is moved to 2 below. Time 0
    // stays at the start.
    t = std::fmod(t, clip.length);
    // Exactly at a whole number of loops past the first one, show the end pose, not the start.
    if (t == 0.0f && time_ > 0.0f) t = clip.length;
  } else {
    // A clip that does not loop holds its end pose, while time_ runs on so that later exit times
    // can still be met.
    t = std::min(t, clip.length);
  }
  for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
    Node* n = bindings_[clip.firstBinding + i].Get();
    if (!n) continue;
    const AnimTrack& track = clip.tracks[i];
    const KeySpan k = Locate(track.keys, t);
    switch (track.property) {
      case AnimProperty::LocalPosition: n->SetLocalPosition(Evaluate(k)); break;
      case AnimProperty::LocalRotation: n->SetLocalRotation(EvaluateRotation(k)); break;
      case AnimProperty::LocalScale: n->SetLocalScale(Evaluate(k)); break;
    }
  }
}

// Time moves first, then transitions are tested against the new time, then the pose is written, so
// a state entered in this step shows its start pose in the same frame.
void Animator::Step(float dt) {
  if (!controller_ || state_ < 0) return;
  const AnimState& current = controller_->states[static_cast<std::size_t>(state_)];
  if (holdTime_) holdTime_ = false;
  else time_ += dt * speed * current.speed;
  // Most animators of a site rest in such a state (parked cars' wheels, idle machines): nothing
  // can fire without a trigger and nothing is posed.
  if (current.still && triggers_ == 0) return;

  // From-any transitions go first and win over the state's own. Within a pass the order in the
  // controller decides, and the first that fires ends the search, so one step never passes through
  // two states.
  for (int pass = 0; pass < 2; ++pass) {
    bool fired = false;
    for (const AnimTransition& tr : controller_->transitions) {
      // Pass 0: from-any transitions; pass 1: the current state's own.
      if (pass == 0 ? tr.from != -1 : tr.from != state_) continue;
      if (tr.to == state_) {
        // A from-any rule would otherwise restart the playing state each time its exit time is
        // met (every frame once it is); an exit time of 0 would restart it every frame anyway.
        if (tr.from == -1 && !tr.canTransitionToSelf) continue;
        if (tr.trigger < 0 && tr.exitTime <= 0.0f) continue;
      }
      if (tr.trigger >= 0 && (triggers_ & (std::uint64_t{1} << tr.trigger)) == 0) continue;
      // Tested before the trigger is cleared, so a trigger set early waits: with an exit time of
      // 0.9, one set at 0.2 fires the transition once 0.9 is reached.
      if (tr.exitTime >= 0.0f && normalizedTime() < tr.exitTime) continue;
      // Only the trigger of the transition taken is used up; others stay set and may fire in a
      // later step.
      if (tr.trigger >= 0) triggers_ &= ~(std::uint64_t{1} << tr.trigger);
      state_ = tr.to;
      // Time beyond the exit point is not carried over; the new state starts at exactly 0.
      time_ = 0.0f;
      fired = true;
      break;
    }
    if (fired) break;
  }
  Sample();
}

// --- the system --------------------------------------------------------------------------------

namespace {
struct AnimatorList {
  std::uint64_t generation = 0;
  std::vector<Animator*> list;
};
// The list holds plain pointers and owns nothing. When the scene generation changes it is emptied,
// so animators registered under the earlier generation are no longer stepped.
AnimatorList& Live() {
  static AnimatorList s;
  const std::uint64_t g = SceneServices::Generation();
  if (s.generation != g) {
    s.generation = g;
    s.list.clear();
    s.list.reserve(256);
  }
  return s;
}
}  // namespace

void Animators::Register(Animator& a) {
  auto& l = Live().list;
  // Registering twice must not add a second entry, or the animator would advance twice a frame.
  if (std::find(l.begin(), l.end(), &a) == l.end()) l.push_back(&a);
}

void Animators::Unregister(Animator& a) {
  auto& l = Live().list;
  // Keeps the order of the others, so they are still stepped in the order they registered. An
  // animator that is not listed is ignored.
  l.erase(std::remove(l.begin(), l.end(), &a), l.end());
}

void Animators::StepFrame() {
  auto& l = Live().list;
  const float dt = Time::deltaTime;
  // Index walk: an animator's pose write never enables or disables animators.
  for (std::size_t i = 0; i < l.size(); ++i) l[i]->Step(dt);
}

}  // namespace eng
