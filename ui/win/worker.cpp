#include "ui/win/worker.h"

#include <atomic>

namespace zapotine::win {

// What the thread and its owner share: it lives as long as either needs it.
struct Worker::Shared {
  std::shared_ptr<Service> service;
  KernelHandle wake{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  std::atomic<unsigned> pending{0};
  std::atomic<bool> stopping{false};
};

namespace {

// Nothing may escape a thread: a service that fails serves nothing more this round.
template <typename Call>
void Guarded(Call call) {
  try {
    call();
  } catch (...) {
  }
}

}  // namespace

DWORD WINAPI Worker::Run(void* parameter) {
  // The thread's own reference to the shared state, handed over by the constructor.
  const std::unique_ptr<std::shared_ptr<Worker::Shared>> owned(
      static_cast<std::shared_ptr<Worker::Shared>*>(parameter));
  Worker::Shared& shared = **owned;
  Guarded([&] { shared.service->Start(); });
  for (;;) {
    WaitForSingleObject(shared.wake.get(), INFINITE);
    // Read first: every request made before the end is served.
    const bool stopping = shared.stopping.load();
    const unsigned requests = shared.pending.exchange(0);
    if (requests != 0) {
      Guarded([&] { shared.service->Serve(requests); });
    }
    if (stopping) {
      break;
    }
  }
  Guarded([&] { shared.service->Finish(); });
  return 0;
}

Worker::Worker(std::shared_ptr<Service> service) : shared_(std::make_shared<Shared>()) {
  shared_->service = std::move(service);
}

void Worker::StartThread() {
  if (thread_) {
    return;
  }
  auto forThread = std::make_unique<std::shared_ptr<Shared>>(shared_);
  const HANDLE thread = CreateThread(nullptr, 0, &Worker::Run, forThread.get(), 0, nullptr);
  if (thread == nullptr) {
    // No thread: requests are merely noted, and nothing is served.
    return;
  }
  forThread.release();
  thread_.Reset(thread);
}

Worker::~Worker() {
  if (!thread_) {
    return;
  }
  shared_->stopping.store(true);
  SetEvent(shared_->wake.get());
  WaitForSingleObject(thread_.get(), static_cast<DWORD>(kStopWait.count()));
}

void Worker::Withdraw(unsigned requests) {
  shared_->pending.fetch_and(~requests);
}

void Worker::Request(unsigned requests) {
  shared_->pending.fetch_or(requests);
  SetEvent(shared_->wake.get());
}

}  // namespace zapotine::win
