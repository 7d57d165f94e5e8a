// The steps of writing the user's files, through the Windows file API.
#pragma once

#include "app/seen_films.h"

namespace zapotine::win {

class Win32FileSystem final : public FileSystem {
 public:
  FileContent Read(const FileName& name) override;
  FileContent ReadToReplace(const FileName& name, std::string_view known) override;
  bool Exists(const FileName& name) override;
  void AppendAndFlush(const FileName& name, std::string_view bytes) override;
  void CutBack(const FileName& name, std::uint64_t length) override;
  void Delete(const FileName& name) override;
  void Rename(const FileName& from, const FileName& to) override;
  std::unique_ptr<NewFile> CreateNew(const FileName& name) override;
  std::optional<FileStamp> Swap(const FileName& replacement, const FileName& target,
                                const FileName& backup) override;
  std::string ReadOnlyReason() override;
};

}  // namespace zapotine::win
