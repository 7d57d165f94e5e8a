/*
 * Times loading, picking from and freeing a title list, and follows the memory this takes.
 * ReadDataFile is the common way in: LoadAndPick and MeasureFile build a fresh list through it,
 * while ReloadLoop refills one list again and again to show whether resident memory settles.
 * MeasureRounds needs no file and times draws alone. Durations come from a steady clock and are
 * mostly kept as the best of several repeats, and memory figures come from the process status
 * file. The peak figure covers the life of the process, so MeasureFile has to take its memory
 * reading before its other work.
 */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/bench.h"
#include "titles/data_file.h"
#include "titles/pick.h"
#include "titles/stdio_data_files.h"
#include "titles/title_list.h"
#include "titles/utf8_check.h"

namespace zapotine::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time can't distort a result. Callers scale the
// seconds themselves, by 1e3 for milliseconds or 1e6 for microseconds.
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A field of /proc/self/status, in bytes ("VmRSS", "VmHWM"); 0 where there is no such file.
std::size_t StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string key;
  std::size_t kilobytes = 0;
  while (status >> key) {
    // The file writes the name with its colon, as in "VmRSS: 1234 kB", which gives 1234 * 1024 =
    // 1263616 bytes. If no number follows, the stream fails, the loop ends and the result is 0.
    if (key == field + ":" && status >> kilobytes) {
      return kilobytes * 1024;
    }
    // Drops the rest of the line whatever its length, so the next word read is again a field name
    // and not a value.
    status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return 0;
}

// The best of `repeats` timings of TitleText(index), in seconds: finding and decoding a title.
double TimeTitleText(const TitleList& titles, std::int32_t index, int repeats) {
  // Starts at the largest double so that the first timing replaces it; with no repeats that value
  // itself comes back.
  double best = std::numeric_limits<double>::max();
  std::size_t sink = 0;
  for (int i = 0; i < repeats; ++i) {
    const Clock::time_point start = Clock::now();
    sink += titles.TitleText(index).size();
    best = std::min(best, SecondsSince(start));
  }
  // Keeps the walks from being optimised away.
  if (sink == std::numeric_limits<std::size_t>::max()) {
    std::puts("");
  }
  return best;
}

const char* EncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Windows1252:
      return "windows-1252";
    case TextEncoding::Utf8:
      return "utf-8";
    case TextEncoding::Utf16LittleEndian:
      return "utf-16le";
    case TextEncoding::Utf16BigEndian:
      return "utf-16be";
  }
  // Reached only for a value outside the enumerators. Leaving out a default case lets the compiler
  // warn when an encoding is added.
  return "?";
}

// The best of `repeats` timings of the UTF-8 check alone over the whole of `bytes`, in seconds, in
// the pieces a load checks them in.
double TimeUtf8Check(const std::string& bytes, int repeats) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  double best = std::numeric_limits<double>::max();
  for (int i = 0; i < repeats; ++i) {
    const Clock::time_point start = Clock::now();
    // A new check for each repeat, because one object takes all the pieces of a pass and gives its
    // verdict once at the end.
    Utf8Check check;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
      // substr stops at the end of the text, so the last piece may be short: 2.5 MiB is added as
      // 1, 1 and 0.5 MiB.
      check.Add(std::string_view(bytes).substr(at, kPiece));
    }
    const double seconds = SecondsSince(start);
    if (!check.EndsWell()) {
      return 0;  // not UTF-8: a load stops checking at the first fault
    }
    best = std::min(best, seconds);
  }
  return best;
}

}  // namespace

// Throws when the file can't be opened, so callers get a list that was read or no list at all.
TitleList ReadDataFile(const std::string& path) {
  StdioDataFiles files;
  const auto file = files.Open(FileName(path.begin(), path.end()));
  if (!file) {
    throw std::runtime_error("cannot open " + path);
  }
  TitleList titles;
  ReadTitleList(*file, titles);
  return titles;
}

std::size_t ResidentBytes() {
  return StatusBytes("VmRSS");
}
// The high-water mark, which doesn't fall when memory is freed; subtract an earlier
// ResidentBytes() to get the growth.
std::size_t PeakResidentBytes() {
  return StatusBytes("VmHWM");
}

// Times the first draw apart, then runs two loops on separate rounds: one with a clock around each
// draw to find the slowest, one without so that the clock's own cost stays out of the mean. The
// mean divides by draws, which must be positive.
void MeasureRounds(std::int32_t entries, int draws) {
  TitleRounds rounds;
  std::uint32_t seed = 12'345'678;
  const auto next = [&] {
    // Unsigned arithmetic wraps at 2^32, and the remainder keeps seeds from 0 to 86399999. The
    // fixed start repeats the same sequence on every run.
    seed = (seed * 2654435761u + 7) % 86'400'000;
    return seed;
  };
  Clock::time_point start = Clock::now();
  std::int64_t sink = rounds.Draw(next(), entries);
  const double first = SecondsSince(start);
  double slowest = 0;
  start = Clock::now();
  for (int i = 0; i < draws; ++i) {
    const Clock::time_point one = Clock::now();
    sink += rounds.Draw(next(), entries);
    slowest = std::max(slowest, SecondsSince(one));
  }
  const double timed = SecondsSince(start);
  // The same draws without a clock around each: the mean.
  TitleRounds again;
  // The first draw of the second object is left untimed, as it was kept out of the first loop.
  again.Draw(next(), entries);
  start = Clock::now();
  for (int i = 0; i < draws; ++i) {
    sink += again.Draw(next(), entries);
  }
  const double mean = SecondsSince(start) / draws;
  std::printf("entries %d\ndraws %d\nfirst_draw_us %.1f\nmean_draw_us %.3f\n", entries, draws,
              first * 1e6, mean * 1e6);
  // Printing a value derived from sink keeps the compiler from dropping the draws as unused.
  std::printf("slowest_draw_us %.3f\ntimed_loop_ms %.1f\nsink %lld\n", slowest * 1e6, timed * 1e3,
              static_cast<long long>(sink % 2));
}

std::string LoadAndPick(const std::string& path) {
  const TitleList titles = ReadDataFile(path);
  SystemUtcClock clock;
  const std::int32_t index = DrawIndex(ClockSeed(clock.Now()), titles.TitleCount());
  // Printed as UTF-8, whatever the file's encoding (the converter is the file names' one).
  return Utf8FromFileName(titles.TitleText(index));
}

void MeasureFile(const std::string& path, int repeats) {
  const auto bytes = static_cast<double>(std::filesystem::file_size(path));

  // Memory first, while the peak still belongs to one load only.
  const std::size_t before = ResidentBytes();
  std::int32_t count = 0;
  TextEncoding encoding = TextEncoding::Windows1252;
  {
    // The inner scope frees this list before the timed loop begins; only the count and the
    // encoding are kept.
    const TitleList titles = ReadDataFile(path);
    count = titles.TitleCount();
    encoding = titles.Encoding();
  }
  // Subtracted as doubles, since unsigned sizes would wrap if the peak were the smaller.
  const double grown = static_cast<double>(PeakResidentBytes()) - static_cast<double>(before);

  double bestRead = std::numeric_limits<double>::max();
  double bestFree = std::numeric_limits<double>::max();
  double pickFirst = 0, pickMiddle = 0, pickLast = 0;
  for (int i = 0; i < repeats; ++i) {
    const Clock::time_point start = Clock::now();
    // Held by pointer so that reset() frees the list at a point that can be timed on its own.
    auto titles = std::make_unique<TitleList>(ReadDataFile(path));
    bestRead = std::min(bestRead, SecondsSince(start));
    if (i == 0) {
      pickFirst = TimeTitleText(*titles, 0, 5);
      pickMiddle = TimeTitleText(*titles, count / 2, 5);
      pickLast = TimeTitleText(*titles, count - 1, 5);
    }
    const Clock::time_point freeing = Clock::now();
    titles.reset();
    bestFree = std::min(bestFree, SecondsSince(freeing));
  }

  // Loaded only now, after the memory figures, because this second copy of the file would
  // otherwise count in the peak.
  std::string content(static_cast<std::size_t>(bytes), '\0');
  {
    std::ifstream file(path, std::ios::binary);
    file.read(content.data(), static_cast<std::streamsize>(content.size()));
  }
  const double check = TimeUtf8Check(content, repeats);

  std::printf("entries %d\n", count);
  std::printf("encoding %s\n", EncodingName(encoding));
  std::printf("file_bytes %.0f\n", bytes);
  std::printf("read_ms %.3f\n", bestRead * 1e3);
  // 0.5 s for 10000000 entries gives 50 ns each. The megabytes below are of 1000000 bytes.
  std::printf("read_ns_per_entry %.1f\n", bestRead * 1e9 / count);
  std::printf("read_mb_s %.1f\n", bytes / 1e6 / bestRead);
  std::printf("read_mentries_s %.2f\n", count / 1e6 / bestRead);
  std::printf("peak_growth_bytes %.0f\n", grown);
  std::printf("peak_growth_per_entry %.1f\n", grown / count);
  std::printf("peak_beyond_file_per_entry %.1f\n", (grown - bytes) / count);
  std::printf("pick_first_us %.3f\n", pickFirst * 1e6);
  std::printf("pick_middle_us %.3f\n", pickMiddle * 1e6);
  std::printf("pick_last_us %.3f\n", pickLast * 1e6);
  std::printf("free_us %.3f\n", bestFree * 1e6);
  std::printf("utf8_check_ms %.3f\n", check * 1e3);
}

void ReloadLoop(const std::string& path, int reloads, int every, std::uint64_t maxLines) {
  // At least one line, even when half of maxLines rounds to 0. With 50000, sizes run from 25000 to
  // 50000: reload 1 writes 25000 + 7919 = 32919 lines, and reload 4 writes 25000 + 31676 % 25001 =
  // 31675.
  const std::uint64_t minLines = std::max<std::uint64_t>(1, maxLines / 2);
  TitleList titles;
  StdioDataFiles files;
  SystemUtcClock clock;
  std::printf("reload resident_kb peak_kb entries\n");
  for (int i = 1; i <= reloads; ++i) {
    // A different file every time: sizes move between half and all of maxLines.
    const std::uint64_t lines =
        minLines + (static_cast<std::uint64_t>(i) * 7919) % (maxLines - minLines + 1);
    GenerateDataFile(lines, static_cast<std::uint64_t>(i), path);
    const auto file = files.Open(FileName(path.begin(), path.end()));
    if (!file) {
      throw std::runtime_error("cannot open " + path);
    }
    // Into the same list, as the program does when its file is reloaded.
    ReadTitleList(*file, titles);
    const std::int32_t index = DrawIndex(ClockSeed(clock.Now()), titles.TitleCount());
    if (titles.TitleText(index).empty()) {
      throw std::runtime_error("picked an empty title");
    }
    // The first reload is printed as well, as the level to compare later rows with.
    if (i % every == 0 || i == 1) {
      std::printf("%d %zu %zu %d\n", i, ResidentBytes() / 1024, PeakResidentBytes() / 1024,
                  titles.TitleCount());
      // Lets the rows appear during a long run even when the output goes to a file or a pipe.
      std::fflush(stdout);
    }
  }
}

}  // namespace zapotine::bench
