#include "server/AdmissionGate.h"

namespace server {

namespace {
// The gate whose slot this thread holds, if any.
thread_local AdmissionGate* heldGate = nullptr;
}  // namespace

AdmissionGate::Pass::Pass(AdmissionGate& gate) : gate_(gate), outer_(heldGate) {
  gate_.Enter();
  heldGate = &gate_;
}

AdmissionGate::Pass::~Pass() {
  heldGate = outer_;
  gate_.Leave();
}

AdmissionGate::StepOut::StepOut() : gate_(heldGate) {
  if (!gate_) return;
  heldGate = nullptr;
  gate_->Leave();
}

AdmissionGate::StepOut::~StepOut() {
  if (!gate_) return;
  gate_->Reenter();
  heldGate = gate_;
}

void AdmissionGate::Enter() {
  std::binary_semaphore turn(0);
  {
    std::lock_guard lock(mutex_);
    if (free_ > 0 && waiting_.empty()) {
      --free_;
      return;
    }
    waiting_.push_back(&turn);
  }
  turn.acquire();
}

void AdmissionGate::Leave() {
  std::binary_semaphore* next = nullptr;
  {
    std::lock_guard lock(mutex_);
    // Over the count (callers back from a step out), or nobody waiting: the slot stays.
    if (free_ < 0 || waiting_.empty()) {
      ++free_;
      return;
    }
    next = waiting_.front();
    waiting_.pop_front();
  }
  next->release();
}

void AdmissionGate::Reenter() {
  std::lock_guard lock(mutex_);
  --free_;
}

std::size_t AdmissionGate::Waiting() {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

}  // namespace server
