#include "ui/win/dropped_files.h"

#include "ui/win/system_library.h"

namespace zapotine::win {

namespace {

// Hands the drop's memory back however its reading ends.
class DropOwner {
 public:
  explicit DropOwner(HDROP drop) : drop_(drop) {}
  DropOwner(const DropOwner&) = delete;
  DropOwner& operator=(const DropOwner&) = delete;
  ~DropOwner() {
    if (const auto finish = SystemFunction<kDragFinish>(); finish != nullptr) {
      finish(drop_);
    }
  }

 private:
  HDROP drop_;
};

constexpr UINT kCountQuery = 0xFFFFFFFF;

}  // namespace

std::optional<std::wstring> TakeFirstDroppedFile(HDROP drop) {
  const DropOwner owner(drop);
  const auto queryFile = SystemFunction<kDragQueryFile>();
  if (queryFile == nullptr || queryFile(drop, kCountQuery, nullptr, 0) == 0) {
    return std::nullopt;
  }
  // The length without the terminating NUL; any length the shell gives, beyond MAX_PATH too.
  const UINT length = queryFile(drop, 0, nullptr, 0);
  if (length == 0) {
    return std::nullopt;
  }
  std::wstring name(length + 1, L'\0');
  const UINT copied = queryFile(drop, 0, name.data(), length + 1);
  name.resize(copied);
  return name;
}

}  // namespace zapotine::win
