// "Vu !" on a large data file, beside `cp` of the same file, through the POSIX file calls: the
// program's own steps (compare the file with the list, find the entry, append and flush the list
// of films seen, write, flush and swap the new file, take the entry out of the list), with the
// same flushes to disk as on Windows; each file call timed, and a copy flushed to disk beside.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "app/seen_films.h"
#include "bench/bench.h"
#include "titles/stdio_data_files.h"

// POSIX leaves this declaration to the program. It stands outside the namespace because inside it
// would name a different variable.
extern char** environ;

namespace zapotine::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Call it straight after the failed call, since another library call in between may change errno.
[[noreturn]] void ThrowErrno() {
  throw FileError(std::strerror(errno));
}

// Owns one open descriptor and closes it on every way out, exceptions included. A negative value
// throws from the constructor, so the destructor doesn't run and nothing is closed. Copying is
// deleted because two owners would close the same number twice.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {
    if (fd_ < 0) {
      ThrowErrno();
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { close(fd_); }
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string PathOf(const FileName& name) {
  return Utf8FromFileName(name);
}

// The stamp is the size and the modification time in nanoseconds: 2 s and 5 ns become 2000000005.
// Asking the descriptor rather than the name ties the stamp to the file that is open.
FileStamp StampOf(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    ThrowErrno();
  }
  return {static_cast<std::uint64_t>(status.st_size),
          static_cast<std::uint64_t>(status.st_mtim.tv_sec) * 1'000'000'000u +
              static_cast<std::uint64_t>(status.st_mtim.tv_nsec)};
}

// write may take fewer bytes than offered, so what it took is cut off the front and the rest is
// offered again: 10 bytes with 4 taken leave 6. Empty input makes no call.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      ThrowErrno();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void Sync(int fd) {
  if (fsync(fd) != 0) {
    ThrowErrno();
  }
}

class PosixNewFile final : public NewFile {
 public:
  // O_EXCL makes the open fail if the name already exists, so an existing file is not overwritten;
  // the failure is thrown by Descriptor.
  explicit PosixNewFile(const std::string& path)
      : fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644)) {}
  void Write(std::string_view bytes) override { WriteAll(fd_.get(), bytes); }
  void Flush() override { Sync(fd_.get()); }

 private:
  Descriptor fd_;
};

class PosixFileSystem final : public FileSystem {
 public:
  FileContent Read(const FileName& name) override { return ReadToReplace(name, {}); }
  // Without a hold: POSIX has no share modes (the benchmark's file is its own).
  FileContent ReadToReplace(const FileName& name, std::string_view known) override {
    const Descriptor fd(open(PathOf(name).c_str(), O_RDONLY));
    FileContent content;
    // Taken before the content, so a change made while reading leaves a stamp that is older than
    // the file, not one that vouches for bytes that weren't read.
    content.stamp = StampOf(fd.get());
    // Returns the number of bytes put into the buffer, with 0 at the end of the file as read
    // itself does.
    ReadContent(content, known, [&](std::span<char> buffer) {
      const ssize_t got = read(fd.get(), buffer.data(), buffer.size());
      if (got < 0) {
        ThrowErrno();
      }
      return static_cast<std::size_t>(got);
    });
    content.readOnly = access(PathOf(name).c_str(), W_OK) != 0;
    return content;
  }
  bool Exists(const FileName& name) override { return access(PathOf(name).c_str(), F_OK) == 0; }
  void AppendAndFlush(const FileName& name, std::string_view bytes) override {
    // Creates the list when there is none, which is the case in each round of MeasureSeen, and
    // O_APPEND puts each write at the current end.
    const Descriptor fd(open(PathOf(name).c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644));
    WriteAll(fd.get(), bytes);
    Sync(fd.get());
  }
  void CutBack(const FileName& name, std::uint64_t length) override {
    // Opened without O_CREAT: cutting back a file that doesn't exist throws instead of leaving an
    // empty one.
    const Descriptor fd(open(PathOf(name).c_str(), O_WRONLY));
    if (ftruncate(fd.get(), static_cast<off_t>(length)) != 0) {
      ThrowErrno();
    }
    Sync(fd.get());
  }
  void Delete(const FileName& name) override {
    if (unlink(PathOf(name).c_str()) != 0) {
      ThrowErrno();
    }
  }
  std::unique_ptr<NewFile> CreateNew(const FileName& name) override {
    return std::make_unique<PosixNewFile>(PathOf(name));
  }
  void Rename(const FileName& from, const FileName& to) override {
    if (rename(PathOf(from).c_str(), PathOf(to).c_str()) != 0) {
      ThrowErrno();
    }
  }
  // Puts the replacement in place with one rename, so the target name refers to either the old
  // file or the new one. The backup name is ignored and no backup is made.
  std::optional<FileStamp> Swap(const FileName& replacement, const FileName& target,
                                const FileName&) override {
    // Opened before the rename because the descriptor follows the file, not its name: the stamp
    // below is that of the file now standing at target.
    const Descriptor fd(open(PathOf(replacement).c_str(), O_RDONLY));
    if (rename(PathOf(replacement).c_str(), PathOf(target).c_str()) != 0) {
      ThrowErrno();
    }
    return StampOf(fd.get());
  }
  std::string ReadOnlyReason() override { return std::strerror(EACCES); }
};

// Where a "Vu !" spends its time in the file calls, by kind; the rest is the program's own work.
struct CallTimes {
  // `append`: the list of films seen appended to and flushed; `flush`: the new data file's.
  Clock::duration read{}, append{}, write{}, flush{}, swap{}, other{};
  // MeasureSeen subtracts this sum from the whole time, so a kind left out here would be counted
  // as the program's own work.
  Clock::duration Total() const { return read + append + write + flush + swap + other; }
};

// Times `call` into `into`.
template <typename Call>
auto Timed(Clock::duration& into, Call&& call) {
  // The destructor adds the elapsed time after call() has finished, so one template serves calls
  // that return a value, return nothing or throw.
  struct Adder {
    Clock::duration& into;
    Clock::time_point start = Clock::now();
    ~Adder() { into += Clock::now() - start; }
  } adder{into};
  return call();
}

// Adds every Write and Flush of one new file to the counters of the file system that created it.
// It keeps a reference to them, so that file system must outlive it.
class TimedNewFile final : public NewFile {
 public:
  TimedNewFile(std::unique_ptr<NewFile> file, CallTimes& times)
      : file_(std::move(file)), times_(times) {}
  void Write(std::string_view bytes) override {
    Timed(times_.write, [&] { file_->Write(bytes); });
  }
  void Flush() override {
    Timed(times_.flush, [&] { file_->Flush(); });
  }

 private:
  std::unique_ptr<NewFile> file_;
  CallTimes& times_;
};

// The POSIX file calls, each timed.
class TimedFileSystem final : public FileSystem {
 public:
  // Public so that MeasureSeen can clear it between rounds. Assigning to it keeps the same object,
  // so references held by a TimedNewFile stay valid.
  CallTimes times;

  FileContent Read(const FileName& name) override {
    return Timed(times.read, [&] { return files_.Read(name); });
  }
  FileContent ReadToReplace(const FileName& name, std::string_view known) override {
    return Timed(times.read, [&] { return files_.ReadToReplace(name, known); });
  }
  bool Exists(const FileName& name) override {
    return Timed(times.other, [&] { return files_.Exists(name); });
  }
  void AppendAndFlush(const FileName& name, std::string_view bytes) override {
    Timed(times.append, [&] { files_.AppendAndFlush(name, bytes); });
  }
  void CutBack(const FileName& name, std::uint64_t length) override {
    Timed(times.other, [&] { files_.CutBack(name, length); });
  }
  void Delete(const FileName& name) override {
    Timed(times.other, [&] { files_.Delete(name); });
  }
  std::unique_ptr<NewFile> CreateNew(const FileName& name) override {
    // Only the creation counts as "other" here; the wrapper times later writes and flushes.
    // Closing the file isn't timed, so it falls into the program's own work.
    return std::make_unique<TimedNewFile>(
        Timed(times.other, [&] { return files_.CreateNew(name); }), times);
  }
  void Rename(const FileName& from, const FileName& to) override {
    Timed(times.other, [&] { files_.Rename(from, to); });
  }
  std::optional<FileStamp> Swap(const FileName& replacement, const FileName& target,
                                const FileName& backup) override {
    return Timed(times.swap, [&] { return files_.Swap(replacement, target, backup); });
  }
  std::string ReadOnlyReason() override { return files_.ReadOnlyReason(); }

 private:
  PosixFileSystem files_;
};

// The opposite of PathOf: turns a native path into the UTF-16 name that the file interfaces take.
FileName NameOf(const std::string& path) {
  return std::filesystem::path(path).u16string();
}

// Resets the peak resident size to the present one (Linux 4.0 and later).
void ResetPeak() {
  // The temporary stream is closed at the end of the statement, which sends the value out before
  // the caller reads any size. If the file can't be opened, the peak stays as it was.
  std::ofstream("/proc/self/clear_refs") << "5";
}

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// A command run as a process: its wall time.
double TimeCommand(const std::vector<std::string>& command) {
  std::vector<char*> arguments;
  for (const std::string& argument : command) {
    // posix_spawnp takes pointers to non-const characters. They point into the strings of command,
    // which stay alive until the child has been waited for.
    arguments.push_back(const_cast<char*>(argument.c_str()));
  }
  arguments.push_back(nullptr);
  const Clock::time_point start = Clock::now();
  pid_t child = 0;
  // Returns an error number instead of setting errno, hence no ThrowErrno here. The command is
  // looked up in PATH.
  if (posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
    throw std::runtime_error(command[0] + " did not start");
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double took = Milliseconds(Clock::now() - start);
  // A child that was killed or returned non-zero throws, so the time of a failed copy doesn't
  // enter the medians.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(command[0] + " failed");
  }
  return took;
}

// Sorts its own copy, leaving the caller's round order alone. An even count gives the upper of the
// two middle values: 1, 2, 3, 4 gives 3. The list must not be empty, so MeasureSeen needs at least
// one round.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

void MeasureSeen(const std::string& path, int rounds) {
  const std::string work = path + ".vu.txt";
  // This name isn't handed to MarkSeen, so it has to match the one SeenFilms gives its list for
  // the removals to find it.
  const std::string seenList = path + ".vu - déjà vus.txt";
  const std::string copy = path + ".cp";
  TimedFileSystem files;
  std::vector<double> seenTimes, cpTimes, ddTimes, ratios, ddRatios, growths;
  std::vector<double> readTimes, appendTimes, writeTimes, flushTimes, swapTimes, ownTimes;
  for (int round = 0; round < rounds; ++round) {
    // MarkSeen takes an entry out of the file, so each round starts from a new copy and without a
    // list of films seen; otherwise later rounds would do different work.
    std::filesystem::copy_file(path, work, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(seenList);
    TitleList titles;
    {
      StdioDataFiles dataFiles;
      const auto file = dataFiles.Open(NameOf(work));
      ReadTitleList(*file, titles);
    }
    SeenFilms seen(files);
    // Gives SeenFilms the stamp of the file as loaded. This read goes through the timed calls too,
    // which is why the counters are cleared afterwards.
    seen.ListLoaded(files.Read(NameOf(work)).stamp);
    const std::int32_t drawn = titles.TitleCount() / 2;
    const std::u16string title = titles.TitleText(drawn);

    files.times = {};
    // Comes after the load and before the resident size is taken, so the growth is that of
    // MarkSeen and not of reading the list.
    ResetPeak();
    const std::size_t before = ResidentBytes();
    const Clock::time_point start = Clock::now();
    const EditOutcome outcome = seen.MarkSeen(NameOf(work), titles, drawn, title);
    const Clock::duration took = Clock::now() - start;
    if (!outcome.done) {
      throw std::runtime_error(outcome.message);
    }
    growths.push_back(static_cast<double>(PeakResidentBytes()) - static_cast<double>(before));
    const double cp = TimeCommand({"cp", work, copy});
    // The same copy flushed to disk, as "Vu !" flushes what it writes; cp flushes nothing.
    const double dd =
        TimeCommand({"dd", "if=" + work, "of=" + copy, "bs=1M", "conv=fsync", "status=none"});
    seenTimes.push_back(Milliseconds(took));
    cpTimes.push_back(cp);
    ddTimes.push_back(dd);
    // Divided within the round, so both times come from the same moment of disk activity. The
    // median of the ratios can differ from the ratio of the medians: 10, 20, 30 against 10, 5, 20
    // gives 1.5, not 2.
    ratios.push_back(Milliseconds(took) / cp);
    ddRatios.push_back(Milliseconds(took) / dd);
    readTimes.push_back(Milliseconds(files.times.read));
    appendTimes.push_back(Milliseconds(files.times.append));
    writeTimes.push_back(Milliseconds(files.times.write));
    flushTimes.push_back(Milliseconds(files.times.flush));
    swapTimes.push_back(Milliseconds(files.times.swap));
    ownTimes.push_back(Milliseconds(took - files.times.Total()));
  }
  const auto size = static_cast<double>(std::filesystem::file_size(path));
  // Each median is taken separately and may come from a different round, so the steps need not add
  // up to seen_ms.
  std::printf(
      "file_bytes %.0f\nseen_ms %.1f\ncp_ms %.1f\nratio_median %.2f\n"
      "fsync_copy_ms %.1f\nratio_to_fsync_copy_median %.2f\n"
      "read_ms %.1f\nappend_ms %.1f\nwrite_ms %.1f\nflush_ms %.1f\nswap_ms %.1f\nown_work_ms %.1f\n"
      "peak_growth_bytes %.0f\npeak_growth_of_file %.2f\n",
      size, Median(seenTimes), Median(cpTimes), Median(ratios), Median(ddTimes), Median(ddRatios),
      Median(readTimes), Median(appendTimes), Median(writeTimes), Median(flushTimes),
      Median(swapTimes), Median(ownTimes), Median(growths), Median(growths) / size);
  std::filesystem::remove(work);
  std::filesystem::remove(seenList);
  std::filesystem::remove(copy);
}

}  // namespace zapotine::bench
