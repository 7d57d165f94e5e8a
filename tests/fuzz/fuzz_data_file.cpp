// Fuzzes the data file reader against a byte-by-byte model of the line rules.
//
// Input: one control byte, then what it asks for, then the file's content.
//   control bits 0-2: how many slice-size bytes follow (each: a read of 1 to 256 bytes, in turn);
//                     none means every read is served as large as the reader asks
//   control bit 3:    reading fails once the next two bytes (little-endian) worth were served
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "titles/data_file.h"

namespace zapotine {
namespace {

// The line rules, one byte at a time, with nothing clever in the way.
std::vector<std::string> ModelTitles(std::string_view data) {
  data = data.substr(0, data.find('\x1A'));
  std::vector<std::string> titles(1);
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] != '\r') {
      titles.back().push_back(data[i]);
      continue;
    }
    if (i + 1 < data.size() && data[i + 1] == '\n') {
      ++i;
    }
    if (i + 1 < data.size()) {
      titles.emplace_back();
    }
  }
  return titles;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_data_file: %s\n", what);
  std::abort();
}

class SlicedFile final : public DataFile {
 public:
  SlicedFile(std::string_view content, std::vector<std::size_t> slices,
             std::optional<std::size_t> failAfter)
      : content_(content), slices_(std::move(slices)), failAfter_(failAfter) {}

  std::size_t Read(std::span<char> buffer) override {
    if (buffer.empty()) {
      Fail("read into an empty buffer");
    }
    if (servedCtrlZ_) {
      Fail("read again after a Ctrl-Z was served");
    }
    if (failAfter_ && served_ >= *failAfter_) {
      throw InOutError("lecture impossible");
    }
    std::size_t count = std::min(buffer.size(), content_.size() - served_);
    if (!slices_.empty()) {
      count = std::min(count, slices_[reads_ % slices_.size()]);
    }
    if (failAfter_) {
      count = std::min(count, *failAfter_ - served_);
    }
    std::memcpy(buffer.data(), content_.data() + served_, count);
    servedCtrlZ_ = std::memchr(content_.data() + served_, '\x1A', count) != nullptr;
    served_ += count;
    ++reads_;
    return count;
  }

  std::string_view Served() const { return content_.substr(0, served_); }

 private:
  std::string_view content_;
  std::vector<std::size_t> slices_;
  std::optional<std::size_t> failAfter_;
  std::size_t served_ = 0;
  std::size_t reads_ = 0;
  bool servedCtrlZ_ = false;
};

std::vector<std::string> TitlesOf(const TitleList& titles) {
  std::vector<std::string> result;
  for (const pointeur* p = titles.FirstTitle(); p != nullptr; p = p->suivant) {
    result.emplace_back(p->titre);
  }
  return result;
}

void Check(std::string_view input) {
  if (input.empty()) {
    return;
  }
  const auto control = static_cast<unsigned char>(input.front());
  input.remove_prefix(1);
  std::optional<std::size_t> failAfter;
  if ((control & 0x08) != 0 && input.size() >= 2) {
    failAfter = static_cast<unsigned char>(input[0]) | static_cast<unsigned char>(input[1]) << 8;
    input.remove_prefix(2);
  }
  std::vector<std::size_t> slices;
  for (unsigned i = 0; i < (control & 0x07u) && !input.empty(); ++i) {
    slices.push_back(static_cast<unsigned char>(input.front()) + std::size_t{1});
    input.remove_prefix(1);
  }

  SlicedFile file(input, std::move(slices), failAfter);
  TitleList titles;
  bool failed = false;
  try {
    ReadTitleList(file, titles);
  } catch (const InOutError&) {
    failed = true;
  }
  if (failed && !failAfter) {
    Fail("InOutError without a read error");
  }
  // After a read error the list holds what the bytes served so far make: the same rules apply.
  const std::vector<std::string> expected = ModelTitles(failed ? file.Served() : input);
  const std::vector<std::string> actual = TitlesOf(titles);
  if (actual != expected) {
    Fail("titles differ from the model");
  }
  if (titles.TitleCount() != static_cast<std::int32_t>(expected.size())) {
    Fail("TitleCount differs from the number of titles");
  }
  if (titles.IsEmpty() || titles.At(titles.TitleCount() - 1).titre != expected.back()) {
    Fail("At(last) is not the last title");
  }
}

}  // namespace
}  // namespace zapotine

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zapotine::Check({reinterpret_cast<const char*>(data), size});
  return 0;
}
