// What the program does when an exception escapes where nothing can catch it.
//
// The runtime's default handler writes the exception's demangled type to the standard error
// stream before aborting. A window program has no such stream, and the demangler it takes in
// (with the printf family it calls) is a fifth of the program's size. This definition replaces
// the runtime's own, so the linker leaves all of that out; the end is the same abort().
#include <cstdlib>

namespace __gnu_cxx {

[[noreturn]] void __verbose_terminate_handler();

void __verbose_terminate_handler() {
  std::abort();
}

}  // namespace __gnu_cxx
