/*
 * Opens a data file by name as a binary C stream and hands it out as an object that owns the
 * stream and closes it when destroyed. The name reaches the system as wide characters on Windows
 * and as UTF-8 elsewhere. A file that cannot be opened gives null, while a read that fails later
 * throws InOutError.
 */
#include "titles/stdio_data_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "titles/text_encoding.h"
#include "titles/utf16.h"

namespace zapotine {

namespace {

struct FileCloser {
  // unique_ptr calls its deleter only for a non-null pointer, so a failed open never reaches
  // fclose.
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

class StdioDataFile final : public DataFile {
 public:
  explicit StdioDataFile(FilePtr file) : file_(std::move(file)) {}

  std::uint64_t SizeHint() override {
#ifdef _WIN32
    struct _stat64 status;
    const bool known = _fstat64(_fileno(file_.get()), &status) == 0;
#else
    struct stat status;
    const bool known = fstat(fileno(file_.get()), &status) == 0;
#endif
    // Only regular files have a size that says how much there is to read.
    if (!known || (status.st_mode & S_IFMT) != S_IFREG || status.st_size < 0) {
      // 0 means the size is unknown, but an empty regular file gives 0 too, so it does not prove
      // there is nothing to read.
      return 0;
    }
    return static_cast<std::uint64_t>(status.st_size);
  }

  std::size_t Read(std::span<char> buffer) override {
    const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), file_.get());
    // Bytes that arrived before an error are returned as a short count; only a call that got
    // nothing throws. A count of 0 without an error is the end of the file.
    if (count == 0 && std::ferror(file_.get())) {
      throw InOutError(std::strerror(errno));
    }
    return count;
  }

 private:
  FilePtr file_;
};

FilePtr OpenForReading(const FileName& name) {
#ifdef _WIN32
  const std::wstring wide(name.begin(), name.end());
  return FilePtr(_wfopen(wide.c_str(), L"rb"));
#else
  // A folder opens for reading here and fails only at the first read: it is no data file.
  const std::string path = Utf8FromFileName(name);
  std::error_code error;
  // The error_code overload does not throw: a path that cannot be examined gives false, and fopen
  // then decides.
  if (std::filesystem::is_directory(path, error)) {
    return nullptr;
  }
  return FilePtr(std::fopen(path.c_str(), "rb"));
#endif
}

}  // namespace

std::string Utf8FromFileName(const FileName& name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const CodePointAt c = DecodeCodePoint(name, i);
    AppendUtf8(out, IsSurrogate(c.value) ? kReplacementCharacter : c.value);
    i += c.length;
  }
  return out;
}

std::unique_ptr<DataFile> StdioDataFiles::Open(const FileName& name) {
  FilePtr file = OpenForReading(name);
  if (!file) {
    return nullptr;
  }
  return std::make_unique<StdioDataFile>(std::move(file));
}

}  // namespace zapotine
