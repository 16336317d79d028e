#pragma once
// Runs the timed routines of one scene. The scene owns it and calls RunTimed after
// Update and RunEndOfFrame after rendering; components reach it through
// Component::StartCoroutine.
//
// A routine ends with its owner: it is dropped when the owning component is
// destroyed or its object is deactivated (noticed through the component's
// routine epoch), even if the object is activated again in the same frame.

#include <cstdint>
#include <vector>

#include "engine/runtime/Liveness.h"
#include "engine/runtime/Routine.h"

namespace engine {

class Component;
class Time;

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time) : time(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine at once up to its first wait; returns an empty handle if it
  // finished right away.
  RoutineHandle Start(Routine&& routine, Component& owner);
  void Stop(RoutineHandle handle);
  void StopAllOf(const Component& owner);
  [[nodiscard]] bool IsRunning(RoutineHandle handle) const;
  [[nodiscard]] std::size_t RunningCount() const;
  // Drops every routine at once (scene teardown).
  void Clear();

  // Resumes routines whose scaled or unscaled wait is over or that wait for the next frame.
  void RunTimed();
  // Resumes routines waiting for the end of this frame.
  void RunEndOfFrame();

 private:
  friend struct Routine::promise_type::Awaiter;
  struct Entry {
    std::uint64_t id = 0;
    Routine::Handle handle;
    Component* owner = nullptr;
    LivenessPtr ownerLife;
    std::uint32_t epoch = 0;
    bool running = false;
    bool finished = false;
  };

  void OnSuspend(Routine::promise_type& promise, WaitKind kind, double seconds);
  // Starts a child on behalf of the routine `parent`; false if the child finished at once.
  bool StartChild(Routine::promise_type& parent, Routine&& child);
  [[nodiscard]] bool OwnerGone(const Entry& e) const;
  // Resumes one entry and settles what follows (failure, end, a parent waiting on it).
  void Resume(std::size_t index);
  void Finish(std::size_t index);
  [[nodiscard]] Entry* FindEntry(std::uint64_t id);
  void Compact();
  // One pass over the routines, resuming those the predicate finds due.
  void ResumeWhere(bool (*due)(const Routine::promise_type& promise, const Time& time));

  const Time& time;
  std::vector<Entry> entries;
  std::uint64_t nextId = 1;
  std::uint64_t currentId = 0;  // the routine being resumed, for StartChild
  int passDepth = 0;
  bool inEndOfFrame = false;
};

}  // namespace engine
