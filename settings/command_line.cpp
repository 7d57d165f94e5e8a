#include "settings/command_line.h"

namespace zapotine {

namespace {

bool IsBlank(char16_t unit) {
  return unit == u' ' || unit == u'\t';
}

// Reads the program's name from the start of `line`; returns where the reading stopped.
std::size_t ReadProgramName(std::u16string_view line, std::u16string& name) {
  if (!line.starts_with(u'"')) {
    const std::size_t end = std::min(line.find_first_of(u" \t"), line.size());
    name = line.substr(0, end);
    return end;
  }
  const std::size_t close = line.find(u'"', 1);
  if (close == std::u16string_view::npos) {
    name = line.substr(1);
    return line.size();
  }
  name = line.substr(1, close - 1);
  return close + 1;
}

// Splits what follows the program's name, one character at a time.
class ArgumentSplitter {
 public:
  explicit ArgumentSplitter(std::vector<std::u16string>& arguments) : arguments_(arguments) {}

  void Split(std::u16string_view rest) {
    std::size_t at = SkipBlanks(rest, 0);
    if (at < rest.size()) {
      arguments_.emplace_back();
    }
    while (at < rest.size()) {
      const char16_t unit = rest[at];
      if (IsBlank(unit) && quotes_ == 0) {
        backslashes_ = 0;
        at = SkipBlanks(rest, at);
        if (at < rest.size()) {
          arguments_.emplace_back();
        }
      } else if (unit == u'"') {
        at = Quotes(rest, at);
      } else {
        arguments_.back() += unit;
        backslashes_ = unit == u'\\' ? backslashes_ + 1 : 0;
        ++at;
      }
    }
  }

 private:
  static std::size_t SkipBlanks(std::u16string_view rest, std::size_t at) {
    while (at < rest.size() && IsBlank(rest[at])) {
      ++at;
    }
    return at;
  }

  // A quote, the backslashes before it and the quotes right after it.
  std::size_t Quotes(std::u16string_view rest, std::size_t at) {
    std::u16string& argument = arguments_.back();
    // The backslashes were copied as they came: half of them stay.
    argument.resize(argument.size() - (backslashes_ + 1) / 2);
    if (backslashes_ % 2 == 0) {
      ++quotes_;
    } else {
      argument += u'"';
    }
    backslashes_ = 0;
    ++at;
    // Inside quotes, each run of three quotes stands for one literal quote; two in a row close.
    for (; at < rest.size() && rest[at] == u'"'; ++at) {
      if (++quotes_ == 3) {
        argument += u'"';
        quotes_ = 0;
      }
    }
    if (quotes_ == 2) {
      quotes_ = 0;
    }
    return at;
  }

  std::vector<std::u16string>& arguments_;
  int quotes_ = 0;
  std::size_t backslashes_ = 0;
};

}  // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> arguments(1);
  const std::size_t nameEnd = ReadProgramName(line, arguments.front());
  ArgumentSplitter(arguments).Split(line.substr(nameEnd));
  return arguments;
}

std::optional<FileName> DataFileArgument(std::u16string_view commandLine) {
  std::vector<std::u16string> arguments = SplitCommandLine(commandLine);
  if (arguments.size() < 2 || arguments[1].empty()) {
    return std::nullopt;
  }
  return std::move(arguments[1]);
}

}  // namespace zapotine
