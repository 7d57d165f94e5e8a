// The base of the program's own exceptions: a failure whose message speaks to the user.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace zapotine {

// A failure the program reports to the user in its own words (UTF-8). Not std::runtime_error,
// whose message is the runtime's old copy-on-write string: taking it in brings that whole string
// into the program, and this one holds a std::string like the rest of the program.
class Failure : public std::exception {
 public:
  explicit Failure(std::string message) : message_(std::move(message)) {}
  explicit Failure(const char* message) : message_(message) {}

  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

}  // namespace zapotine
