// A thread of its own for work that may be slow or may hang, driven by requests that return at
// once. A request is a set of flags; requests made while the thread is busy are served together
// in its next round, each flag once.
#pragma once

#include <chrono>
#include <memory>

#include "ui/win/handles.h"

namespace zapotine::win {

class Worker {
 public:
  // What the thread does; it owns what it works with, from Start() to Finish().
  class Service {
   public:
    virtual ~Service() = default;
    virtual void Start() = 0;
    virtual void Serve(unsigned requests) = 0;
    virtual void Finish() = 0;
  };

  // How long the end waits for the thread to finish its round and Finish().
  static constexpr std::chrono::milliseconds kStopWait{2000};

  // The thread starts with StartThread(); requests made before are served in its first round.
  explicit Worker(std::shared_ptr<Service> service);
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  // Asks the thread to serve the requests left, call Finish() and end, and waits for that up to
  // kStopWait. A thread stuck in its service is left behind (the service with it): the program
  // must not hang on its way out. A worker never started ends without a word to its service.
  ~Worker();

  // Starts the thread, which calls Start() at once, then Serve() for each round of requests.
  // A thread already started is left as it is.
  void StartThread();
  void Request(unsigned requests);
  // Takes back requests the thread has not begun to serve.
  void Withdraw(unsigned requests);

 private:
  struct Shared;
  static DWORD WINAPI Run(void* shared);

  std::shared_ptr<Shared> shared_;
  KernelHandle thread_;
};

}  // namespace zapotine::win
