// Fuzzes the data file reader against a byte-by-byte model of the reading rules, in every encoding,
// an export's titles and the facts of its films included, and the UTF-8 check's fast way against
// its byte-by-byte way.
//
// Input: one control byte, then what it asks for, then the file's content.
//   control bits 0-2: how many slice-size bytes follow (each: a read of 1 to 256 bytes, in turn);
//                     none means every read is served as large as the reader asks
//   control bit 3:    reading fails once the next two bytes (little-endian) worth were served
//   control bits 4-5: the size the file tells before it is read: none, the right one, half of
//                     it, twice it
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

#include "tests/data_file_model.h"
#include "titles/data_file.h"
#include "titles/text_encoding.h"
#include "titles/utf8_check.h"

namespace zapotine {
namespace {

using testing::ModelList;
using testing::ModelRead;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_data_file: %s\n", what);
  std::abort();
}

class SlicedFile final : public DataFile {
 public:
  SlicedFile(std::string_view content, std::vector<std::size_t> slices,
             std::optional<std::size_t> failAfter, std::uint64_t sizeHint)
      : content_(content),
        slices_(std::move(slices)),
        failAfter_(failAfter),
        sizeHint_(sizeHint),
        bytesNeeded_(ModelRead(content).bytesNeeded) {}

  std::uint64_t SizeHint() override { return sizeHint_; }

  std::size_t Read(std::span<char> buffer) override {
    if (buffer.empty()) {
      Fail("read into an empty buffer");
    }
    if (bytesNeeded_ < content_.size() && served_ >= bytesNeeded_) {
      Fail("read again after the Ctrl-Z that ends the data was served");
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
    served_ += count;
    ++reads_;
    return count;
  }

  std::string_view Served() const { return content_.substr(0, served_); }

 private:
  std::string_view content_;
  std::vector<std::size_t> slices_;
  std::optional<std::size_t> failAfter_;
  std::uint64_t sizeHint_;
  std::size_t bytesNeeded_;
  std::size_t served_ = 0;
  std::size_t reads_ = 0;
};

std::vector<std::string> TitlesOf(const TitleList& titles) {
  std::vector<std::string> result;
  for (std::int32_t i = 0; i < titles.TitleCount(); ++i) {
    result.emplace_back(titles.TitleBytes(i));
  }
  return result;
}

// Both ways of the UTF-8 check must agree with each other and with the model, fed in the same
// pieces.
void CheckUtf8(std::string_view bytes, const std::vector<std::size_t>& slices) {
  Utf8Check fast;
  Utf8Check plain(Utf8Check::Method::kByteByByte);
  std::size_t at = 0;
  for (std::size_t i = 0; at < bytes.size(); ++i) {
    const std::size_t piece = slices.empty() ? bytes.size() : slices[i % slices.size()] * 37;
    fast.Add(bytes.substr(at, piece));
    plain.Add(bytes.substr(at, piece));
    at += std::min(piece, bytes.size() - at);
  }
  if (fast.EndsWell() != plain.EndsWell() || fast.NoFaultSoFar() != plain.NoFaultSoFar()) {
    Fail("the two ways of the UTF-8 check differ");
  }
  if (fast.EndsWell() != testing::ModelIsUtf8(bytes)) {
    Fail("the UTF-8 check differs from the model");
  }
  if (fast.EndsWell() && fast.SawNonAscii() != plain.SawNonAscii()) {
    Fail("the two ways differ on bytes above 0x7F");
  }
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
  const std::uint64_t sizes[] = {0, input.size(), input.size() / 2, input.size() * 2};
  const std::uint64_t sizeHint = sizes[(control >> 4) & 0x03u];

  CheckUtf8(input, slices);

  SlicedFile file(input, slices, failAfter, sizeHint);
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
  const ModelList expected = ModelRead(failed ? file.Served() : input);
  if (titles.Encoding() != expected.encoding) {
    Fail("the encoding differs from the model");
  }
  if (titles.LineEndStyle() != expected.lineEnds) {
    Fail("the line end style differs from the model");
  }
  if (TitlesOf(titles) != expected.titles) {
    Fail("titles differ from the model");
  }
  if (titles.TitleCount() != static_cast<std::int32_t>(expected.titles.size())) {
    Fail("TitleCount differs from the number of titles");
  }
  // An export's facts, from whichever way of the parse read each row, are the model's.
  if ((titles.Facts() != nullptr) != (titles.DataKind() == ListData::kExportTitles)) {
    Fail("facts kept for a plain list, or none for an export");
  }
  if (titles.Facts() != nullptr &&
      testing::FactsOfList(titles) != testing::ModelFactsOf(expected.films)) {
    Fail("an export's facts differ from the model");
  }
}

}  // namespace
}  // namespace zapotine

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zapotine::Check({reinterpret_cast<const char*>(data), size});
  return 0;
}
