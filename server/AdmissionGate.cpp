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
  if (gate_) gate_->Leave();
}

AdmissionGate::StepOut::~StepOut() {
  if (gate_) gate_->Enter(true);
}

void AdmissionGate::Enter(bool first) {
  std::binary_semaphore turn(0);
  {
    std::lock_guard lock(mutex_);
    if (free_ > 0 && waiting_.empty()) {
      --free_;
      return;
    }
    if (first) {
      waiting_.push_front(&turn);
    } else {
      waiting_.push_back(&turn);
    }
  }
  turn.acquire();
}

void AdmissionGate::Leave() {
  std::binary_semaphore* next = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) {
      ++free_;
      return;
    }
    next = waiting_.front();
    waiting_.pop_front();
  }
  next->release();
}

std::size_t AdmissionGate::Waiting() {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

}  // namespace server
