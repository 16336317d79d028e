#pragma once
// Timed routines: C++20 coroutines that a component runs over several frames.
//
//   engine::Routine ComboTimer() {
//     co_await engine::WaitForSeconds{comboPeriod};
//     PayOutCombo();
//   }
//   comboTimer = StartCoroutine(ComboTimer());
//
// A routine belongs to the component that started it and is driven by the scene:
// it runs at once up to its first wait, and ends when it returns, when it is
// stopped by handle, or when its object is deactivated or destroyed.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

// Waits that a routine can co_await.
struct WaitForSeconds {  // scaled game time: stops while the time scale is 0
  float seconds = 0;
};
struct WaitForSecondsRealtime {  // unscaled time
  float seconds = 0;
};
struct NextFrame {};   // resume in the next frame, after Update
struct EndOfFrame {};  // resume at the end of this frame, after rendering

enum class WaitKind : std::uint8_t { None, Scaled, Unscaled, NextFrame, EndOfFrame, Routine };

// The identity of a running routine; a default handle names none. Stopping a
// routine that already ended is harmless.
struct RoutineHandle {
  std::uint64_t id = 0;
  [[nodiscard]] explicit operator bool() const noexcept { return id != 0; }
  constexpr bool operator==(const RoutineHandle&) const noexcept = default;
};

class RoutineScheduler;

class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    // The wait the routine is suspended in; filled by the awaiters below.
    WaitKind wait = WaitKind::None;
    double resumeAt = 0;
    std::int64_t waitFrame = 0;   // frame in which the wait began
    std::uint64_t awaitedId = 0;  // for WaitKind::Routine
    RoutineScheduler* scheduler = nullptr;
    std::exception_ptr exception;

    Routine get_return_object() noexcept { return Routine{Handle::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { exception = std::current_exception(); }

    struct Awaiter {
      promise_type& promise;
      WaitKind kind;
      double seconds;
      Routine* child;
      bool await_ready() const noexcept { return false; }
      // False (go on at once) only when an awaited child routine finished immediately.
      bool await_suspend(Handle) noexcept;
      void await_resume() const noexcept {}
    };
    Awaiter await_transform(WaitForSeconds w) noexcept {
      return {*this, WaitKind::Scaled, w.seconds, nullptr};
    }
    Awaiter await_transform(WaitForSecondsRealtime w) noexcept {
      return {*this, WaitKind::Unscaled, w.seconds, nullptr};
    }
    Awaiter await_transform(NextFrame) noexcept { return {*this, WaitKind::NextFrame, 0, nullptr}; }
    Awaiter await_transform(EndOfFrame) noexcept { return {*this, WaitKind::EndOfFrame, 0, nullptr}; }
    // co_await another routine: it starts at once, owned by the same component,
    // and this one goes on after it ends.
    Awaiter await_transform(Routine&& child) noexcept { return {*this, WaitKind::Routine, 0, &child}; }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle) handle.destroy();
      handle = std::exchange(o.handle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle) handle.destroy();
  }

  // Hands the coroutine frame over to the scheduler.
  [[nodiscard]] Handle Release() noexcept { return std::exchange(handle, {}); }

 private:
  explicit Routine(Handle h) noexcept : handle(h) {}
  Handle handle;
};

}  // namespace engine
