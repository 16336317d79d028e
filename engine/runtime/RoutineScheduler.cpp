/*
 * Drives suspended coroutines from a flat list of entries. Start runs a routine to its first
 * co_await, whose awaiter records in the promise what it waits for; the two frame passes test
 * those records and resume what is due. An ending only marks its entry finished, and Compact frees
 * the coroutine later, because routines can start, stop and resume one another while the list is
 * being walked. passDepth tells whether such work is on the stack, and currentId names the routine
 * being resumed.
 */
#include "engine/runtime/RoutineScheduler.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Time.h"
#include "engine/runtime/TypeName.h"

namespace engine {

namespace {
// Sums of frame times drift by a few ulps; a wait of 1.5 s must not cost an extra frame.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// Returning false continues the coroutine without suspending it, which is how a child that ended
// at once costs its parent no wait.
bool Routine::promise_type::Awaiter::await_suspend(Handle) noexcept {
  if (kind == WaitKind::Routine) return promise.scheduler->StartChild(promise, std::move(*child));
  promise.scheduler->OnSuspend(promise, kind, seconds);
  return true;
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

// This ignores passDepth, so it must not be called from inside a routine: that routine's frame
// would be destroyed while it executes.
void RoutineScheduler::Clear() {
  for (auto& e : entries)
    if (e.handle) e.handle.destroy();
  entries.clear();
}

RoutineHandle RoutineScheduler::Start(Routine&& routine, Component& owner) {
  Routine::Handle handle = routine.Release();
  if (!handle) return {};
  // The body has not run yet, as routines begin suspended; its first co_await reaches the
  // scheduler through this pointer.
  handle.promise().scheduler = this;
  const std::uint64_t id = nextId++;
  entries.push_back(Entry{id, handle, &owner, owner.Liveness(), owner.RoutineEpoch()});
  Resume(entries.size() - 1);
  // Resume may have grown or compacted the list, so the outcome is looked up by id and not by
  // index.
  return IsRunning(RoutineHandle{id}) ? RoutineHandle{id} : RoutineHandle{};
}

bool RoutineScheduler::StartChild(Routine::promise_type& parent, Routine&& child) {
  Entry* self = FindEntry(currentId);
  // If the parent's owner went away during this step, the child is not started. The parent is
  // parked as a plain next-frame wait, and the next pass drops it through OwnerGone.
  if (!self || OwnerGone(*self)) {
    parent.wait = WaitKind::NextFrame;
    parent.waitFrame = time.FrameCount();
    return true;
  }
  const RoutineHandle childHandle = Start(std::move(child), *self->owner);
  // A child that finished inside Start could not wake its parent, since Finish skips running
  // entries; false lets the parent go on instead.
  if (!childHandle) return false;
  parent.wait = WaitKind::Routine;
  parent.awaitedId = childHandle.id;
  return true;
}

void RoutineScheduler::OnSuspend(Routine::promise_type& p, WaitKind kind, double seconds) {
  p.wait = kind;
  p.waitFrame = time.FrameCount();
  // Deadlines are absolute: a 1.5 s wait begun at 10.0 is due at 11.5 on the same clock.
  if (kind == WaitKind::Scaled) p.resumeAt = time.Now() + seconds;
  if (kind == WaitKind::Unscaled) p.resumeAt = time.UnscaledNow() + seconds;
  // A wait for the end of the frame begun during the end-of-frame pass means the next one.
  if (kind == WaitKind::EndOfFrame && inEndOfFrame) p.waitFrame += 1;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  // Only marked here, because a routine may stop itself and its frame must outlive the current
  // step.
  if (Entry* e = FindEntry(handle.id)) e->finished = true;
  if (passDepth == 0) Compact();
}

void RoutineScheduler::StopAllOf(const Component& owner) {
  for (auto& e : entries)
    if (e.owner == &owner) e.finished = true;
  if (passDepth == 0) Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  if (!handle) return false;
  const auto it =
      std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.id == handle.id; });
  return it != entries.end() && !it->finished && !OwnerGone(*it);
}

std::size_t RoutineScheduler::RunningCount() const {
  return static_cast<std::size_t>(std::count_if(
      entries.begin(), entries.end(), [&](const Entry& e) { return !e.finished && !OwnerGone(e); }));
}

bool RoutineScheduler::OwnerGone(const Entry& e) const {
  // Liveness is tested first so that a freed owner is never dereferenced. The epoch catches an
  // owner that was deactivated and activated again.
  return !e.ownerLife->alive || e.owner->RoutineEpoch() != e.epoch;
}

// The pointer holds only until entries grows or is compacted.
RoutineScheduler::Entry* RoutineScheduler::FindEntry(std::uint64_t id) {
  for (auto& e : entries)
    if (e.id == id) return &e;
  return nullptr;
}

void RoutineScheduler::Resume(std::size_t index) {
  ++passDepth;
  const std::uint64_t id = entries[index].id;
  // Resumes nest, so the outer id is saved and put back; StartChild relies on it to find the
  // parent.
  const std::uint64_t outer = std::exchange(currentId, id);
  Routine::Handle handle = entries[index].handle;
  handle.promise().wait = WaitKind::None;
  entries[index].running = true;
  handle.resume();
  currentId = outer;
  // The routine may have started others: the vector may have moved.
  Entry* e = FindEntry(id);
  e->running = false;
  auto& promise = handle.promise();
  if (promise.exception) {
    try {
      std::rethrow_exception(promise.exception);
    } catch (const std::exception& ex) {
      spdlog::error("Routine of {} on '{}' failed: {}", TypeName(typeid(*e->owner)),
                    e->ownerLife->alive ? e->owner->GetGameObject().Name() : "?", ex.what());
    } catch (...) {
      spdlog::error("Routine of {} failed with an unknown exception", TypeName(typeid(*e->owner)));
    }
    e->finished = true;
  }
  if (handle.done()) e->finished = true;
  // Finish may resume a parent and grow the list, so e must not be used after this call.
  if (e->finished) Finish(static_cast<std::size_t>(e - entries.data()));
  --passDepth;
  if (passDepth == 0) Compact();
}

void RoutineScheduler::Finish(std::size_t index) {
  const std::uint64_t id = entries[index].id;
  // A parent waiting on this routine goes on at once, as the child's last step did.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Entry& parent = entries[i];
    // A running parent is still on the call stack, and resuming it again would be undefined
    // behaviour.
    if (parent.finished || parent.running || !parent.handle) continue;
    auto& p = parent.handle.promise();
    if (p.wait == WaitKind::Routine && p.awaitedId == id) {
      if (OwnerGone(parent)) {
        parent.finished = true;
      } else {
        Resume(i);
      }
      // A child is started by the one co_await that waits on it, so there is no second parent to
      // look for.
      break;
    }
  }
}

void RoutineScheduler::ResumeWhere(bool (*due)(const Routine::promise_type&, const Time&)) {
  ++passDepth;
  // Index loop: resuming may append routines; their waits began this frame, so
  // none of them is due in this pass.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Entry& e = entries[i];
    if (e.finished || e.running) continue;
    if (OwnerGone(e)) {
      e.finished = true;
      continue;
    }
    if (due(e.handle.promise(), time)) Resume(i);
  }
  --passDepth;
  Compact();
}

void RoutineScheduler::RunTimed() {
  ResumeWhere([](const Routine::promise_type& p, const Time& t) {
    // A wait begun in this frame is not due yet, so even WaitForSeconds{0} begun in frame 7
    // resumes in frame 8 at the earliest.
    if (p.waitFrame >= t.FrameCount()) return false;
    switch (p.wait) {
      case WaitKind::NextFrame:
        return true;
      case WaitKind::Scaled:
        return t.Now() + kTimeEpsilon >= p.resumeAt;
      case WaitKind::Unscaled:
        return t.UnscaledNow() + kTimeEpsilon >= p.resumeAt;
      // Waits on a child are ended by Finish, and end-of-frame waits by RunEndOfFrame.
      default:
        return false;
    }
  });
}

void RoutineScheduler::RunEndOfFrame() {
  // While this is set, OnSuspend dates new end-of-frame waits one frame later; otherwise a routine
  // appended during the pass would be resumed by the same pass.
  inEndOfFrame = true;
  ResumeWhere([](const Routine::promise_type& p, const Time& t) {
    return p.wait == WaitKind::EndOfFrame && p.waitFrame <= t.FrameCount();
  });
  inEndOfFrame = false;
}

void RoutineScheduler::Compact() {
  // At depth zero no coroutine is executing, so each frame destroyed below is suspended.
  if (passDepth != 0) return;
  std::erase_if(entries, [](Entry& e) {
    if (!e.finished) return false;
    if (e.handle) e.handle.destroy();
    return true;
  });
}

}  // namespace engine
