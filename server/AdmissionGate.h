#pragma once
// Lets at most a fixed number of callers in at once and the others in the order they
// came. The HTTP listener serves each connection on a thread of its own, so a thousand
// kept-alive connections are a thousand threads; without a gate they all run the
// handlers together, the scheduler preempts them in the middle (often while they hold a
// lock the others need) and a few requests wait for a whole round of the others. Behind
// the gate the waiting threads sleep, the few inside run their request to its end, and
// each waits its turn, first come first served.

#include <cstddef>
#include <deque>
#include <mutex>
#include <semaphore>

namespace server {

class AdmissionGate {
 public:
  explicit AdmissionGate(std::size_t slots) : free_(slots < 1 ? 1 : slots) {}
  AdmissionGate(const AdmissionGate&) = delete;
  AdmissionGate& operator=(const AdmissionGate&) = delete;

  // first: queue ahead of everyone (a caller coming back to finish what it began).
  void Enter(bool first = false);
  void Leave();
  // Callers waiting for a slot now.
  [[nodiscard]] std::size_t Waiting();

  // Holds a slot for its scope, on this thread.
  class Pass {
   public:
    explicit Pass(AdmissionGate& gate);
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

   private:
    AdmissionGate& gate_;
    AdmissionGate* outer_;
  };

  // Gives the calling thread's slot to the next caller for a scope in which the thread
  // only waits (on the database), and takes one again, ahead of the queue, at its end.
  // Does nothing on a thread that holds no slot (the embedded service, tests, start-up).
  class StepOut {
   public:
    StepOut();
    ~StepOut();
    StepOut(const StepOut&) = delete;
    StepOut& operator=(const StepOut&) = delete;

   private:
    AdmissionGate* gate_;
  };

 private:
  std::mutex mutex_;
  std::size_t free_;
  // Each waiter sleeps on a semaphore of its own; a leaving caller hands its slot to the
  // first one directly, so nobody overtakes the queue.
  std::deque<std::binary_semaphore*> waiting_;
};

}  // namespace server
