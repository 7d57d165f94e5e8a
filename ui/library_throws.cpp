// How the C++ library's own checks throw, in this program.
//
// The library's containers and strings report a broken limit (a length past max_size(), a
// position past the end, a null string) through the std::__throw_* functions. The runtime's
// definitions throw std::length_error and its kin, whose messages are the old copy-on-write
// string: linking them takes in that whole string, its stream and random-device helpers and the
// new string's every member, about 50 KB that the program never calls. These definitions replace
// the runtime's, all of them, so that its file of them is never linked (one left out would bring
// it back, and the link would then fail on the others defined twice).
//
// For the user nothing changes: such an exception is a fault of the program, which an error box
// reports as one whatever its type (ErrorBoxText). Only its type differs: LibraryFault, not
// std::logic_error or std::runtime_error, so no code here catches those by name.
#include <exception>
#include <new>
#include <typeinfo>

namespace {

// A broken limit found by the library; the message is the library's own, unformatted.
class LibraryFault : public std::exception {
 public:
  explicit LibraryFault(const char* what) : what_(what) {}
  const char* what() const noexcept override { return what_; }

 private:
  const char* what_;  // the library passes literals
};

}  // namespace

namespace std {

[[noreturn]] void __throw_bad_exception();
[[noreturn]] void __throw_bad_alloc();
[[noreturn]] void __throw_bad_array_new_length();
[[noreturn]] void __throw_bad_cast();
[[noreturn]] void __throw_bad_typeid();
[[noreturn]] void __throw_logic_error(const char* what);
[[noreturn]] void __throw_domain_error(const char* what);
[[noreturn]] void __throw_invalid_argument(const char* what);
[[noreturn]] void __throw_length_error(const char* what);
[[noreturn]] void __throw_out_of_range(const char* what);
[[noreturn]] void __throw_out_of_range_fmt(const char* format, ...);
[[noreturn]] void __throw_runtime_error(const char* what);
[[noreturn]] void __throw_range_error(const char* what);
[[noreturn]] void __throw_overflow_error(const char* what);
[[noreturn]] void __throw_underflow_error(const char* what);

// Those of no message throw what the runtime's throw.
void __throw_bad_exception() {
  throw bad_exception();
}
void __throw_bad_alloc() {
  throw bad_alloc();
}
void __throw_bad_array_new_length() {
  throw bad_array_new_length();
}
void __throw_bad_cast() {
  throw bad_cast();
}
void __throw_bad_typeid() {
  throw bad_typeid();
}

void __throw_logic_error(const char* what) {
  throw LibraryFault(what);
}
void __throw_domain_error(const char* what) {
  throw LibraryFault(what);
}
void __throw_invalid_argument(const char* what) {
  throw LibraryFault(what);
}
void __throw_length_error(const char* what) {
  throw LibraryFault(what);
}
void __throw_out_of_range(const char* what) {
  throw LibraryFault(what);
}
void __throw_out_of_range_fmt(const char* format, ...) {
  throw LibraryFault(format);
}
void __throw_runtime_error(const char* what) {
  throw LibraryFault(what);
}
void __throw_range_error(const char* what) {
  throw LibraryFault(what);
}
void __throw_overflow_error(const char* what) {
  throw LibraryFault(what);
}
void __throw_underflow_error(const char* what) {
  throw LibraryFault(what);
}

}  // namespace std
