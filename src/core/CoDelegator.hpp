#pragma once
// Delayed routines: C++20 coroutines that wait for the next frame or for seconds of game time,
// run by one scene behaviour after every frame's per-frame updates.
//
//   cw::Routine Blink(eng::Node* n) {
//     n->SetActive(false);
//     co_await cw::WaitSeconds(0.5f);
//     n->SetActive(true);
//   }
//   auto h = cw::CoDelegator::Coroutine(Blink(node));   // runs up to the first wait at once
//   cw::CoDelegator::StopCoroutineEx(h);                // never resumes
#include <coroutine>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "core/SingletonSceneBehavior.hpp"

namespace cw {

/// What a routine waits for when it suspends.
struct RoutineWait {
  enum class Kind { None, NextFrame, Seconds };
  Kind kind = Kind::None;
  float seconds = 0.0f;
};

/// A delayed routine: any function returning Routine that uses co_await NextFrame() or
/// co_await WaitSeconds(s). Creating one does not run it; CoDelegator::Coroutine starts it.
/// Move-only. Once started, the runner owns the coroutine and this object only identifies it
/// (for StopCoroutineEx); a default-constructed or moved-from Routine is null.
class Routine {
 public:
  struct promise_type {
    std::uint64_t serial = 0;
    RoutineWait wait;
    std::exception_ptr failure;
    Routine get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { failure = std::current_exception(); }
    // Frames come from a recycled block pool (main thread only): a routine started every frame
    // costs no heap allocation once a frame of its size has been freed before. A size that runs
    // out doubles its frames (two at first), so peaks of routines alive at once rarely allocate.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept;
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  /// True while this object still owns a routine that has not been started.
  bool startable() const { return handle_ != nullptr; }
  /// Identity of the routine (0 for a null one); kept after the runner took it over.
  std::uint64_t serial() const { return serial_; }

 private:
  friend class CoDelegator;
  explicit Routine(Handle h);
  Handle Release();
  Handle handle_ = nullptr;
  std::uint64_t serial_ = 0;
};

/// Awaitables for routines.
struct RoutineAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = wait; }
  void await_resume() const noexcept {}
};
/// Resume in the next frame's routine step.
inline RoutineAwaiter NextFrame() { return {{RoutineWait::Kind::NextFrame, 0.0f}}; }
/// Resume once `seconds` of game (scaled) time have passed; 0 or less means the next frame.
inline RoutineAwaiter WaitSeconds(float seconds) { return {{RoutineWait::Kind::Seconds, seconds}}; }

/// Identifies a started routine; 0 is no routine.
struct CoroutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const CoroutineHandle&) const = default;
};

/// Runs delayed routines on the main thread. Every waiting routine is resumed at most once per
/// frame, in the scene's FramePhase::AfterUpdate step: after every behaviour's Update and before
/// any LateUpdate. A routine waiting for the next frame resumes in the step of the frame after the
/// one in which it waited; a timed wait resumes in the first step at which the game time passed
/// since the wait reaches the wait's length. Routines resume in the order they were started.
/// A routine that throws is stopped and the failure logged as an error.
class CoDelegator : public SingletonSceneBehavior<CoDelegator> {
 public:
  /// Starts `routine`: its first step runs now, up to its first wait. `name` (optional) lets
  /// StopCoroutineEx(name) find it. A null or already started routine logs the error
  /// "routine is null" and returns the empty handle.
  static CoroutineHandle Coroutine(Routine&& routine, std::string_view name = {});
  static CoroutineHandle Coroutine(Routine& routine, std::string_view name = {});
  /// Stops a routine so it never resumes; harmless for a finished or unknown one.
  static void StopCoroutineEx(const Routine& routine);
  static void StopCoroutineEx(CoroutineHandle handle);
  /// Stops every running routine started with this name.
  static void StopCoroutineEx(std::string_view name);
  /// Stops everything (the runner stays usable).
  static void StopAll();
  /// Number of routines started and not yet finished or stopped.
  static std::size_t RunningCount();
  static bool IsRunning(CoroutineHandle handle);

  ~CoDelegator() override;
  void Awake() override;
  void OnDestroy() override;

 private:
  struct Entry {
    std::uint64_t id;
    int name;  // index into names_, -1 for none
    Routine::Handle handle;
    RoutineWait wait;
    std::int64_t waitFrame;  // the frame the wait belongs to; resumes in a later one
    double waitUntil;        // game time at which a timed wait ends
    bool stopped;
    bool running;
  };
  CoroutineHandle Begin(Routine::Handle h, std::uint64_t serial, std::string_view name);
  /// Runs one step of entries_[index]; false when the routine is over (finished, failed, stopped).
  bool Resume(std::size_t index);
  void Step();
  void Stop(std::size_t index);
  void DropFinished();

  /// The distinct routine names seen so far: a handful of literals, so entries hold an index and
  /// starting a named routine allocates no text.
  int NameIndex(std::string_view name);
  bool NameIs(const Entry& e, std::string_view name) const;

  std::vector<Entry> entries_;
  std::vector<std::string> names_;
  int phaseId_ = 0;
  int stepping_ = 0;
};

}  // namespace cw
