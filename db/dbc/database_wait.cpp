#include "db/dbc/database_wait.h"

#include <mutex>
#include <thread>
#include <utility>

namespace {

struct TWaitState {
  std::mutex Guard;
  TDbWaitService Service;
  std::thread::id Owner;
};

TWaitState& State() {
  static TWaitState* state = new TWaitState;  // lives until the process ends
  return *state;
}

thread_local bool pumping = false;

// The service when the calling thread owns it (an empty one otherwise).
TDbWaitService OwnService() {
  TWaitState& s = State();
  std::lock_guard lock(s.Guard);
  if (s.Owner != std::this_thread::get_id()) return {};
  return s.Service;
}

}  // namespace

void SetDbWaitService(TDbWaitService Service) {
  TWaitState& s = State();
  std::lock_guard lock(s.Guard);
  s.Owner = Service.Pump ? std::this_thread::get_id() : std::thread::id();
  s.Service = std::move(Service);
}

bool DbWaitServiceActive() {
  if (pumping) return false;
  return static_cast<bool>(OwnService().Pump);
}

int DbWaitDescriptor() {
  const TDbWaitService service = OwnService();
  return service.Descriptor ? service.Descriptor() : -1;
}

void RunDbWaitPump() {
  if (pumping) return;
  const TDbWaitService service = OwnService();
  if (!service.Pump) return;
  pumping = true;
  try {
    service.Pump();
  } catch (...) {
    // A picture that could not be shown does not fail the statement, which
    // is still in the middle of its exchange with the server.
  }
  pumping = false;
}
