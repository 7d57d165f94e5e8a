// A system function replaced, for this test program alone, while a hook lives: the entry of the
// program's import table that holds it points at the test's own function meanwhile. The program's
// code, linked into the test program, calls through that table.
#pragma once

#include <doctest/doctest.h>
#include <windows.h>

namespace zapotine::testing {

template <typename Function>
class ImportHook {
 public:
  // `function` as the program names it (&CreateFileW), which may be a stub that jumps through
  // the table: the system's own function is the one the table holds (real()).
  ImportHook(Function* function, Function* replacement)
      : slot_(ImportSlot(reinterpret_cast<void*>(function))) {
    REQUIRE(slot_ != nullptr);
    real_ = reinterpret_cast<Function*>(*slot_);
    Replace(reinterpret_cast<void*>(replacement));
  }
  ImportHook(const ImportHook&) = delete;
  ImportHook& operator=(const ImportHook&) = delete;
  ~ImportHook() { Replace(reinterpret_cast<void*>(real_)); }

  Function* real() const { return real_; }

 private:
  // The program's import table entry that holds `function`.
  static void** ImportSlot(void* function) {
    auto* const base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* const dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* const nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
      for (auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
           thunk->u1.Function != 0; ++thunk) {
        if (reinterpret_cast<void*>(thunk->u1.Function) == function) {
          return reinterpret_cast<void**>(&thunk->u1.Function);
        }
      }
    }
    return nullptr;
  }

  void Replace(void* function) {
    DWORD was = 0;
    REQUIRE(VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &was));
    *slot_ = function;
    VirtualProtect(slot_, sizeof *slot_, was, &was);
  }

  void** slot_;
  Function* real_ = nullptr;
};

}  // namespace zapotine::testing
