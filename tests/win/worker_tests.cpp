/*
 * Runs workers against a Recorder, a service that logs its calls and can be held inside its first
 * round. The log has no lock, so the tests read it only before a thread starts or after the inner
 * block has destroyed the worker, whose end lets pending requests be served and the service
 * finish. Events order the threads where timing matters: one tells that the first round is
 * entered, one releases it, one tells that the service has finished.
 */
#include <doctest/doctest.h>
#include <windows.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ui/win/handles.h"
#include "ui/win/worker.h"

using namespace zapotine;

namespace {

// Manual reset, so once set it stays set: a wait that begins after SetEvent returns at once.
win::KernelHandle ManualEvent() {
  return win::KernelHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

// Notes what it is asked and on which thread; its first round can be held at a gate.
class Recorder final : public win::Worker::Service {
 public:
  std::vector<std::string> calls;
  std::vector<DWORD> threads;
  win::KernelHandle gate = ManualEvent();
  win::KernelHandle inFirstRound = ManualEvent();
  win::KernelHandle finished = ManualEvent();
  bool holdFirstRound = false;

  void Start() override { Note("start"); }
  void Serve(unsigned requests) override {
    Note("serve " + std::to_string(requests));
    // Two calls noted are "start" and the first "serve"; later rounds find three or more and pass.
    if (holdFirstRound && calls.size() == 2) {
      SetEvent(inFirstRound.get());
      WaitForSingleObject(gate.get(), INFINITE);
    }
  }
  void Finish() override {
    Note("finish");
    SetEvent(finished.get());
  }

 private:
  void Note(std::string call) {
    calls.push_back(std::move(call));
    threads.push_back(GetCurrentThreadId());
  }
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_CASE("a worker starts, serves and finishes on a thread of its own") {
  const auto service = std::make_shared<Recorder>();
  {
    win::Worker worker(service);
    worker.StartThread();
    worker.Request(5);
  }
  CHECK(service->calls == Calls{"start", "serve 5", "finish"});
  CHECK(service->threads[0] != GetCurrentThreadId());
  CHECK(service->threads[1] == service->threads[0]);
  CHECK(service->threads[2] == service->threads[0]);
}

TEST_CASE("requests made before the thread starts are served in its first round, together") {
  const auto service = std::make_shared<Recorder>();
  {
    win::Worker worker(service);
    worker.Request(1);
    worker.Request(2);
    CHECK(service->calls.empty());
    worker.StartThread();
    worker.StartThread();
  }
  // 1 | 2 is 3, and the second StartThread adds no second "start".
  CHECK(service->calls == Calls{"start", "serve 3", "finish"});
}

TEST_CASE("a worker never started ends without a word to its service") {
  const auto service = std::make_shared<Recorder>();
  {
    win::Worker worker(service);
    worker.Request(1);
  }
  CHECK(service->calls.empty());
}

TEST_CASE("requests made while the worker is busy are served together, each once") {
  const auto service = std::make_shared<Recorder>();
  service->holdFirstRound = true;
  {
    win::Worker worker(service);
    worker.StartThread();
    worker.Request(1);
    // Without this wait the later requests could join the first round, giving "serve 7" instead of
    // two rounds.
    REQUIRE(WaitForSingleObject(service->inFirstRound.get(), 5000) == WAIT_OBJECT_0);
    worker.Request(2);
    worker.Request(2);
    worker.Request(4);
    SetEvent(service->gate.get());
  }
  // 2 | 2 | 4 is 6, where a sum would give 8: requests are bits, and a repeated one counts once.
  CHECK(service->calls == Calls{"start", "serve 1", "serve 6", "finish"});
}

TEST_CASE("the end does not wait for a service that hangs") {
  const auto service = std::make_shared<Recorder>();
  service->holdFirstRound = true;
  struct Owner {
    std::shared_ptr<Recorder> service;
    static DWORD WINAPI Run(void* self) {
      win::Worker worker(static_cast<Owner*>(self)->service);
      worker.StartThread();
      worker.Request(1);
      // The worker is destroyed on return, so its end meets a service already held in Serve.
      WaitForSingleObject(static_cast<Owner*>(self)->service->inFirstRound.get(), 5000);
      return 0;
    }
  } owner{service};
  const auto started = std::chrono::steady_clock::now();
  const win::KernelHandle thread(CreateThread(nullptr, 0, &Owner::Run, &owner, 0, nullptr));
  // Bounded, so that an end that hangs fails the check below instead of blocking the test here.
  const auto patience = static_cast<DWORD>(win::Worker::kStopWait.count() + 5000);
  const bool ended = WaitForSingleObject(thread.get(), patience) == WAIT_OBJECT_0;
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);
  CHECK(ended);
  // The end gives the service its promised wait, and not much more: half a second beyond it is
  // a wait of its own, whatever the machine.
  MESSAGE("the end took ", took.count(), " ms for a promised ", win::Worker::kStopWait.count(),
          " ms");
  CHECK(took < win::Worker::kStopWait + std::chrono::milliseconds(500));
  // Let go, the service still finishes, its state kept alive for it.
  SetEvent(service->gate.get());
  CHECK(WaitForSingleObject(service->finished.get(), 5000) == WAIT_OBJECT_0);
}
