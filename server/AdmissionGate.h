#pragma once
// Lets at most a fixed number of callers in at once and the others in the order they
// came. The handler pool has more threads than cores (a handler may wait on the
// database); without a gate they all run the handlers together, the scheduler preempts
// them in the middle (often while they hold a lock the others need) and a few requests
// wait for a whole round of the others. Behind the gate the waiting threads sleep, the
// few inside run their request to its end, and each waits its turn, first come first
// served.

#include <cstddef>
#include <deque>
#include <mutex>
#include <semaphore>

namespace server {

class AdmissionGate {
 public:
  explicit AdmissionGate(std::size_t slots) : free_(slots < 1 ? 1 : static_cast<std::ptrdiff_t>(slots)) {}
  AdmissionGate(const AdmissionGate&) = delete;
  AdmissionGate& operator=(const AdmissionGate&) = delete;

  void Enter();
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
  // only waits (on the database), and takes one back at its end without queueing again:
  // it had its turn, and it may hold a lock (the rank index's catch-up) that callers
  // inside the gate wait for. So the gate lets in at most its slots plus the callers just
  // back from such a wait. Does nothing on a thread that holds no slot (the embedded
  // service, tests, start-up) or has stepped out already.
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
  void Reenter();

  std::mutex mutex_;
  // Slots free; below zero while callers back from a step out are over the count.
  std::ptrdiff_t free_;
  // Each waiter sleeps on a semaphore of its own; a leaving caller hands its slot to the
  // first one directly, so nobody overtakes the queue.
  std::deque<std::binary_semaphore*> waiting_;
};

}  // namespace server
