#include "devlib/process_exit.h"

#include <cxxabi.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <typeinfo>

namespace {
ExitHook hook = nullptr;
}

void SetExitHook(ExitHook h) { hook = h; }

void ProcessExit(int code) {
  if (hook) hook(code);
  // The line and the console are put back by their own exit handlers.
  std::exit(code);
}

void ThrowingExitHook(int code) { throw ProcessExitRequested{code}; }

// An exception that nothing caught ends the process as the C++ runtime's own
// handler would: a line on standard error, then abort(), whose signal puts
// the line and the terminal back. The type is named as the compiler spells
// it: the runtime's handler would link in its demangler, whose tables are a
// relocated page more in the memory of every node.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
  static bool told = false;
  if (!told) {
    told = true;
    std::string text = "terminate called without an active exception\n";
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
      text = std::string("terminate called after throwing an instance of '") + type->name() + "'\n";
      try {
        throw;
      } catch (const std::exception& e) {
        text += std::string("  what():  ") + e.what() + "\n";
      } catch (...) {
      }
    }
    ssize_t ignored = write(STDERR_FILENO, text.data(), text.size());
    (void)ignored;
  }
  std::abort();
}
}  // namespace __gnu_cxx
