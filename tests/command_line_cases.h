// Command lines and the arguments CommandLineToArgvW makes of them: checked against the portable
// splitter everywhere, and against the system's own splitter under Windows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zapotine::testing {

// Pairs a raw command line with the whole argument list expected from it, so that one comparison
// covers the number of arguments, their order and their exact text. The rows take the program's
// name first, which has quoting rules of its own, then blanks, quotes and backslashes in the
// arguments after it.
struct CommandLineCase {
  const char* name;
  // Views a literal, which outlives the table. C++ escaping doubles the backslashes: a\\\"b in the
  // source is a\"b to the splitter.
  std::u16string_view line;
  // Empty arguments count: z "" b gives three entries.
  std::vector<std::u16string> arguments;
};

// Runs of quotes are the subtle rows. In "a""b c" the count goes 1, 2, 3: a literal quote is added
// and the count returns to 0, so the next blank splits. A third quote in the run brings it back to
// 1, and the blank stays in the argument.
inline const CommandLineCase kCommandLineCases[] = {
    {"the program alone", u"zapotine.exe", {u"zapotine.exe"}},
    {"blanks separate arguments, runs of them too",
     u"zapotine.exe a  b\tc \t d",
     {u"zapotine.exe", u"a", u"b", u"c", u"d"}},
    {"blanks at the end open no argument", u"zapotine.exe a \t ", {u"zapotine.exe", u"a"}},
    {"a quoted program name keeps its blanks",
     u"\"C:\\Program Files\\z.exe\" a",
     {u"C:\\Program Files\\z.exe", u"a"}},
    {"backslashes before a quote in the program's name are plain",
     u"\"C:\\dir\\\" x",
     {u"C:\\dir\\", u"x"}},
    {"the program's name ends at its closing quote", u"\"a b\"c d", {u"a b", u"c", u"d"}},
    {"an unclosed quote in the program's name runs to the end", u"\"a b c", {u"a b c"}},
    {"a blank before the program's name makes it empty", u" a b", {u"", u"a", u"b"}},
    {"quotes group blanks", u"z \"a b\" c", {u"z", u"a b", u"c"}},
    {"quotes inside an argument", u"z a\"b c\"d", {u"z", u"ab cd"}},
    {"an empty quoted argument", u"z \"\" b", {u"z", u"", u"b"}},
    {"an unclosed quote runs to the end", u"z \"a b", {u"z", u"a b"}},
    {"backslashes not before a quote are plain", u"z a\\\\b\\c\\", {u"z", u"a\\\\b\\c\\"}},
    {"two backslashes and a quote: one backslash, the quote opens",
     u"z a\\\\\"b c\"",
     {u"z", u"a\\b c"}},
    {"one backslash and a quote: a literal quote", u"z a\\\"b", {u"z", u"a\"b"}},
    {"three backslashes and a quote: a backslash and a literal quote",
     u"z a\\\\\\\"b",
     {u"z", u"a\\\"b"}},
    {"a doubled quote inside quotes is a literal quote and closes them",
     u"z \"a\"\"b c\"",
     {u"z", u"a\"b", u"c"}},
    {"three quotes in a row inside quotes: a literal quote, and the quotes go on",
     u"z \"a\"\"\"b c\"",
     {u"z", u"a\"b c"}},
    {"characters outside Windows-1252",
     u"z \u0424\u0438\u043b\u044c\u043c \"\u6620\u753b \u0905\"",
     {u"z", u"\u0424\u0438\u043b\u044c\u043c", u"\u6620\u753b \u0905"}},
};

}  // namespace zapotine::testing
