/*
 * Runs a command in a forked child and prints its wall time, taken from a steady clock, beside the
 * processor times and peak memory wait4 reports for that child.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "bench/bench.h"

namespace zapotine::bench {

namespace {

double Milliseconds(const timeval& time) {
  // 2 s and 500 µs give 2000.5.
  return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

}  // namespace

int MeasureCommand(char** command) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    throw std::runtime_error("fork failed");
  }
  if (child == 0) {
    // What the command prints would only be noise among the figures.
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
      dup2(devNull, STDOUT_FILENO);
    }
    execvp(command[0], command);
    // Reached only when execvp fails. _exit leaves the parent's buffered output, copied by fork,
    // unprinted; 127 is the shell's status for a command not found.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) {
    throw std::runtime_error("wait4 failed");
  }
  const double wall =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const double user = Milliseconds(usage.ru_utime);
  const double system = Milliseconds(usage.ru_stime);
  std::printf("cpu_ms %.3f\nuser_ms %.3f\nsys_ms %.3f\nwall_ms %.3f\npeak_kib %ld\n", user + system,
              user, system, wall, usage.ru_maxrss);
  // A command killed by a signal gives 128 plus its number, as shells do: 137 for signal 9.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace zapotine::bench
