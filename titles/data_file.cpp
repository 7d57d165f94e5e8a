#include "titles/data_file.h"

#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace zapotine {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kCtrlZ = '\x1A';
constexpr std::size_t kBufferSize = 64 * 1024;

// The bytes of a data file up to its end or its first Ctrl-Z, whichever comes first: once a
// Ctrl-Z shows up, nothing more is read from the file.
class Data {
 public:
  explicit Data(DataFile& file) : file_(file), buffer_(std::make_unique<char[]>(kBufferSize)) {}

  // The bytes from the current position to the end of the buffer; empty once the data ended.
  std::string_view Ahead() {
    if (position_ == size_ && !ended_) {
      Refill();
    }
    return {buffer_.get() + position_, size_ - position_};
  }

  void Skip(std::size_t count) { position_ += count; }

 private:
  void Refill() {
    position_ = 0;
    size_ = file_.Read({buffer_.get(), kBufferSize});
    if (const void* ctrlZ = std::memchr(buffer_.get(), kCtrlZ, size_)) {
      size_ = static_cast<std::size_t>(static_cast<const char*>(ctrlZ) - buffer_.get());
      ended_ = true;
    }
    if (size_ == 0) {
      ended_ = true;
    }
  }

  DataFile& file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t position_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;
};

// Appends the bytes up to the next CR or the end of the data to the title being read.
void ReadLine(Data& data, TitleList& titles) {
  for (;;) {
    const std::string_view ahead = data.Ahead();
    if (ahead.empty()) {
      return;
    }
    const void* cr = std::memchr(ahead.data(), kCr, ahead.size());
    const std::size_t length =
        cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - ahead.data()) : ahead.size();
    titles.AppendToTitle(ahead.substr(0, length));
    data.Skip(length);
    if (cr) {
      return;
    }
  }
}

// Consumes the CR that ended a line, and the LF right after it if there is one.
void FinishLine(Data& data) {
  std::string_view ahead = data.Ahead();
  if (ahead.empty() || ahead.front() != kCr) {
    return;
  }
  data.Skip(1);
  ahead = data.Ahead();
  if (!ahead.empty() && ahead.front() == kLf) {
    data.Skip(1);
  }
}

// The first title is read without asking whether the data ended: that is what gives an empty
// file its one empty title.
void ReadTitles(DataFile& file, TitleList& titles) {
  Data data(file);
  do {
    titles.BeginTitle();
    ReadLine(data, titles);
    FinishLine(data);
  } while (!data.Ahead().empty());
}

}  // namespace

void ReadTitleList(DataFile& file, TitleList& titles) {
  titles = TitleList();
  try {
    ReadTitles(file, titles);
  } catch (const std::bad_alloc&) {
    // "Mémoire insuffisante pour lire tout le fichier de données"
    throw InOutError(
        "M\xE9moire insuffisante pour lire tout le fichier de donn\xE9"
        "es");
  } catch (const std::length_error&) {
    // "Trop de lignes dans le fichier de données"
    throw InOutError(
        "Trop de lignes dans le fichier de donn\xE9"
        "es");
  }
}

}  // namespace zapotine
