// zapotine_bench: generates data files and measures what loading one costs.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "bench/bench.h"

namespace {

// Adjacent literals join into one null-terminated string, which is what lets Usage hand data() to
// fputs. The defaults quoted in the text are repeated as fallbacks in Run, so a change to one has
// to be made in both places.
constexpr std::string_view kUsage =
    "usage: zapotine_bench generate N FILE [ENCODING]\n"
    "                                           write N deterministic film titles; ENCODING\n"
    "                                           windows-1252 (default), utf-8, utf-8-bom,\n"
    "                                           utf-16le or utf-16be\n"
    "       zapotine_bench export N EXPORT PLAIN\n"
    "                                           write a Letterboxd export of N films and a plain\n"
    "                                           file of the same titles\n"
    "       zapotine_bench imdb N EXPORT        write an IMDb list export of N films with\n"
    "                                           every column\n"
    "       zapotine_bench choice FILE [R]      Ce soir on FILE's films: median of R changes of\n"
    "                                           the choice (21), mean draw within one\n"
    "       zapotine_bench rounds N [D]         draw times of rounds through N entries, D draws\n"
    "                                           (1000000)\n"
    "       zapotine_bench load FILE            open, read, pick once, free; print the title\n"
    "       zapotine_bench measure FILE [R]     read speed (best of R), memory, pick, free\n"
    "       zapotine_bench reload FILE [K [E [L]]]\n"
    "                                           rewrite and reload FILE K times (1000) with up\n"
    "                                           to L lines (50000), resident size every E (100)\n"
    "       zapotine_bench seen FILE [R]        \"Vu !\" on a copy of FILE beside cp of it, R\n"
    "                                           rounds (11): medians of the times, memory\n"
    "       zapotine_bench pair N SHAPE LIST EXPORT\n"
    "                                           write a plain list and a Letterboxd export of N\n"
    "                                           films each, sharing about half; SHAPE films,\n"
    "                                           scripts, one-name or no-name\n"
    "       zapotine_bench together LIST OTHER [R]\n"
    "                                           the films of LIST also in OTHER, R times (11):\n"
    "                                           median, least and most ms, and of each step\n"
    "       zapotine_bench time COMMAND [ARG...]\n"
    "                                           run COMMAND once, its output thrown away; print\n"
    "                                           its processor, user, system and wall times (ms)\n"
    "                                           and its peak resident size (KiB)\n";

// Prints to stderr and returns 2, so a script can tell a wrong command line from a run that
// failed, for which main returns 1.
int Usage() {
  std::fputs(kUsage.data(), stderr);
  return 2;
}

// Falls back only when the argument is absent. One that is present goes through strtol, which
// reads leading decimal digits: "12x" gives 12, and text without digits gives 0 rather than the
// fallback.
long Number(int argc, char** argv, int index, long fallback) {
  if (index >= argc) {
    return fallback;
  }
  return std::strtol(argv[index], nullptr, 10);
}

// Needs argc to be at least 2, since argv[1] is read at once; main checks that. Each branch tests
// the name together with the argument count, so a known command with too many or too few arguments
// drops through to the final Usage(). Failures inside a benchmark leave as exceptions.
int Run(int argc, char** argv) {
  namespace bench = zapotine::bench;
  const std::string_view command = argv[1];
  if (command == "generate" && (argc == 4 || argc == 5)) {
    const auto lines = std::strtoull(argv[2], nullptr, 10);
    // The plain enumerator converts to the optional result of FileEncodingNamed, so the default
    // and a named encoding go through the same test and dereference below.
    const auto encoding =
        argc == 5 ? bench::FileEncodingNamed(argv[4]) : bench::FileEncoding::kWindows1252;
    if (!encoding) {
      return Usage();
    }
    // The line count is given twice: ReloadLoop passes its iteration number as the second
    // argument, while here the same N always gives the same pair.
    bench::GenerateDataFile(lines, lines, argv[3], *encoding);
    return 0;
  }
  if (command == "export" && argc == 5) {
    bench::GenerateWatchlistExport(std::strtoull(argv[2], nullptr, 10), argv[3], argv[4]);
    return 0;
  }
  if (command == "imdb" && argc == 4) {
    bench::GenerateImdbExport(std::strtoull(argv[2], nullptr, 10), argv[3]);
    return 0;
  }
  if (command == "choice" && (argc == 3 || argc == 4)) {
    bench::MeasureChoice(argv[2], static_cast<int>(Number(argc, argv, 3, 21)));
    return 0;
  }
  if (command == "rounds" && (argc == 3 || argc == 4)) {
    bench::MeasureRounds(static_cast<std::int32_t>(Number(argc, argv, 2, 10'000'000)),
                         static_cast<int>(Number(argc, argv, 3, 1'000'000)));
    return 0;
  }
  if (command == "load" && argc == 3) {
    const std::string title = bench::LoadAndPick(argv[2]);
    // Written by length, so the title's bytes go out as they are, without being read as a format.
    std::fwrite(title.data(), 1, title.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
  }
  if (command == "measure" && (argc == 3 || argc == 4)) {
    bench::MeasureFile(argv[2], static_cast<int>(Number(argc, argv, 3, 5)));
    return 0;
  }
  // The optional values are positional: L can be given only after K and E. With "reload f 200",
  // argc is 4, so K is 200 while E stays 100 and L 50000.
  if (command == "reload" && argc >= 3 && argc <= 6) {
    bench::ReloadLoop(argv[2], static_cast<int>(Number(argc, argv, 3, 1000)),
                      static_cast<int>(Number(argc, argv, 4, 100)),
                      static_cast<std::uint64_t>(Number(argc, argv, 5, 50000)));
    return 0;
  }
  if (command == "seen" && (argc == 3 || argc == 4)) {
    bench::MeasureSeen(argv[2], static_cast<int>(Number(argc, argv, 3, 11)));
    return 0;
  }
  if (command == "pair" && argc == 6) {
    bench::GenerateTogether(std::strtoull(argv[2], nullptr, 10), argv[3], argv[4], argv[5]);
    return 0;
  }
  if (command == "together" && (argc == 4 || argc == 5)) {
    bench::MeasureTogether(argv[2], argv[3], static_cast<int>(Number(argc, argv, 4, 11)));
    return 0;
  }
  if (command == "time" && argc >= 3) {
    // argv ends with a null pointer, so argv + 2 is itself a null-terminated argument list and
    // needs no count.
    const int status = bench::MeasureCommand(argv + 2);
    // Any non-zero status becomes 1: a result of 3 still makes this program exit with 1.
    return status == 0 ? 0 : 1;
  }
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before Run, which reads argv[1] without looking at argc.
  if (argc < 2) {
    return Usage();
  }
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zapotine_bench: %s\n", error.what());
    return 1;
  }
}
