#include "core/CoDelegator.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/time/Time.hpp"

namespace cw {
namespace {
std::uint64_t NextSerial() {
  static std::uint64_t serial = 0;
  return ++serial;
}
// Timed waits end when the game time reaches the end within float rounding of summed frames.
constexpr double kTimeSlack = 1e-6;

// The frame a wait belongs to: the running one, or between frames the one just finished, so a
// routine started at start-up resumes in the very first frame.
std::int64_t SuspensionFrame() {
  return eng::Scene::Current().inFrame() ? eng::Time::frameCount : eng::Time::frameCount - 1;
}
}  // namespace

namespace {
// Coroutine frames by size class (multiples of kFrameGrain bytes up to kPooledFrameBytes): a freed
// frame goes onto its class's free list and the next frame of that class reuses it. Larger frames
// use the heap directly. A class that runs out doubles its frames (two at first), so a routine
// kind that sometimes runs twice at once (two trucks unloading) finds its second frame ready.
constexpr std::size_t kFrameGrain = 64;            // bytes per size class step
constexpr std::size_t kPooledFrameBytes = 4096;    // largest pooled frame, bytes
struct FreeFrame {
  FreeFrame* next;
};
struct FramePool {
  std::array<FreeFrame*, kPooledFrameBytes / kFrameGrain> free{};
  std::array<std::size_t, kPooledFrameBytes / kFrameGrain> made{};  // frames of each class so far
  ~FramePool() {
    for (FreeFrame*& head : free)
      while (head) ::operator delete(std::exchange(head, head->next));
  }
};
FramePool& Frames() {
  static FramePool pool;
  return pool;
}
std::size_t FrameClass(std::size_t size) { return (size + kFrameGrain - 1) / kFrameGrain - 1; }
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  if (size == 0 || size > kPooledFrameBytes) return ::operator new(size);
  const std::size_t c = FrameClass(size);
  FramePool& pool = Frames();
  if (!pool.free[c]) {
    const std::size_t grow = std::max<std::size_t>(pool.made[c], 2);
    for (std::size_t i = 0; i < grow; ++i) {
      auto* f = static_cast<FreeFrame*>(::operator new((c + 1) * kFrameGrain));
      f->next = pool.free[c];
      pool.free[c] = f;
    }
    pool.made[c] += grow;
  }
  FreeFrame* f = pool.free[c];
  pool.free[c] = f->next;
  return f;
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  if (!frame) return;
  if (size == 0 || size > kPooledFrameBytes) {
    ::operator delete(frame);
    return;
  }
  auto* f = static_cast<FreeFrame*>(frame);
  FreeFrame*& head = Frames().free[FrameClass(size)];
  f->next = head;
  head = f;
}

Routine Routine::promise_type::get_return_object() {
  serial = NextSerial();
  return Routine(Handle::from_promise(*this));
}

Routine::Routine(Handle h) : handle_(h), serial_(h ? h.promise().serial : 0) {}
Routine::Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)), serial_(std::exchange(other.serial_, 0)) {}
Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, nullptr);
    serial_ = std::exchange(other.serial_, 0);
  }
  return *this;
}
Routine::~Routine() {
  if (handle_) handle_.destroy();
}
Routine::Handle Routine::Release() { return std::exchange(handle_, nullptr); }

CoDelegator::~CoDelegator() {
  for (Entry& e : entries_)
    if (e.handle) e.handle.destroy();
}

void CoDelegator::Awake() {
  if (!KeepIfFirst()) return;
  if (phaseId_ == 0) phaseId_ = eng::Scene::Current().AddPhaseCallback(eng::FramePhase::AfterUpdate, [this] { Step(); });
}

void CoDelegator::OnDestroy() {
  if (phaseId_ != 0) eng::Scene::Current().RemovePhaseCallback(phaseId_);
  phaseId_ = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) Stop(i);
}

CoroutineHandle CoDelegator::Coroutine(Routine&& routine, std::string_view name) { return Coroutine(routine, name); }

CoroutineHandle CoDelegator::Coroutine(Routine& routine, std::string_view name) {
  if (!routine.startable()) {
    eng::log::Error("routine is null");
    return {};
  }
  const std::uint64_t serial = routine.serial();
  return Instance().Begin(routine.Release(), serial, name);
}

CoroutineHandle CoDelegator::Begin(Routine::Handle h, std::uint64_t serial, std::string_view name) {
  entries_.push_back(Entry{serial, NameIndex(name), h, {}, SuspensionFrame(), 0.0, false, false});
  ++stepping_;  // the first step may start or stop other routines: keep indices stable
  Resume(entries_.size() - 1);
  --stepping_;
  DropFinished();
  return CoroutineHandle{serial};
}

bool CoDelegator::Resume(std::size_t index) {
  {
    Entry& e = entries_[index];
    e.running = true;
    e.handle.promise().wait = {};
  }
  const Routine::Handle h = entries_[index].handle;
  h.resume();  // may start routines and so grow entries_
  Entry& e = entries_[index];  // the vector may have grown during the step
  e.running = false;
  auto& promise = e.handle.promise();
  if (promise.failure) {
    try {
      std::rethrow_exception(promise.failure);
    } catch (const std::exception& ex) {
      eng::log::Error(std::string("routine failed: ") + ex.what());
    } catch (...) {
      eng::log::Error("routine failed");
    }
    e.stopped = true;
  }
  if (e.handle.done() || promise.wait.kind == RoutineWait::Kind::None) e.stopped = true;
  if (e.stopped) {
    Stop(index);
    return false;
  }
  e.wait = promise.wait;
  e.waitFrame = SuspensionFrame();
  e.waitUntil = eng::Time::time + static_cast<double>(std::max(0.0f, e.wait.seconds));
  return true;
}

void CoDelegator::Step() {
  ++stepping_;
  // Routines started during this step had their first step already; they wait for later frames.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry& e = entries_[i];
    if (e.stopped || !e.handle) continue;
    if (e.waitFrame >= eng::Time::frameCount) continue;
    if (e.wait.kind == RoutineWait::Kind::Seconds && eng::Time::time + kTimeSlack < e.waitUntil) continue;
    Resume(i);
  }
  --stepping_;
  DropFinished();
}

void CoDelegator::Stop(std::size_t index) {
  Entry& e = entries_[index];
  e.stopped = true;
  // A routine cannot be destroyed while it runs (it stopped itself): its step's end does it.
  if (e.handle && !e.running) {
    e.handle.destroy();
    e.handle = nullptr;
  }
}

void CoDelegator::DropFinished() {
  if (stepping_ > 0) return;
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.stopped && !e.handle; }),
                 entries_.end());
}

int CoDelegator::NameIndex(std::string_view name) {
  if (name.empty()) return -1;
  const auto it = std::find(names_.begin(), names_.end(), name);
  if (it != names_.end()) return static_cast<int>(it - names_.begin());
  names_.emplace_back(name);
  return static_cast<int>(names_.size() - 1);
}

bool CoDelegator::NameIs(const Entry& e, std::string_view name) const {
  return e.name >= 0 && names_[static_cast<std::size_t>(e.name)] == name;
}

void CoDelegator::StopCoroutineEx(const Routine& routine) { StopCoroutineEx(CoroutineHandle{routine.serial()}); }

void CoDelegator::StopCoroutineEx(CoroutineHandle handle) {
  if (!handle || !HasInstance()) return;
  CoDelegator& d = Instance();
  for (std::size_t i = 0; i < d.entries_.size(); ++i)
    if (d.entries_[i].id == handle.id) d.Stop(i);
  d.DropFinished();
}

void CoDelegator::StopCoroutineEx(std::string_view name) {
  if (name.empty() || !HasInstance()) return;
  CoDelegator& d = Instance();
  for (std::size_t i = 0; i < d.entries_.size(); ++i)
    if (d.NameIs(d.entries_[i], name)) d.Stop(i);
  d.DropFinished();
}

void CoDelegator::StopAll() {
  if (!HasInstance()) return;
  CoDelegator& d = Instance();
  for (std::size_t i = 0; i < d.entries_.size(); ++i) d.Stop(i);
  d.DropFinished();
}

std::size_t CoDelegator::RunningCount() {
  if (!HasInstance()) return 0;
  const auto& v = Instance().entries_;
  return static_cast<std::size_t>(std::count_if(v.begin(), v.end(), [](const Entry& e) { return !e.stopped; }));
}

bool CoDelegator::IsRunning(CoroutineHandle handle) {
  if (!handle || !HasInstance()) return false;
  for (const Entry& e : Instance().entries_)
    if (e.id == handle.id && !e.stopped) return true;
  return false;
}

}  // namespace cw
