#include "titles/long_names.h"

#include <string_view>

namespace zapotine {

namespace {

bool IsSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

bool IsDriveLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// "\\?\", "\\.\" or "\??\", whichever separators.
bool HasSystemPrefix(std::u16string_view name) {
  return name.size() >= 4 && IsSeparator(name[0]) && IsSeparator(name[1]) &&
         (name[2] == u'?' || name[2] == u'.') && IsSeparator(name[3]);
}

bool IsDriveAbsolute(std::u16string_view name) {
  return name.size() >= 3 && IsDriveLetter(name[0]) && name[1] == u':' && IsSeparator(name[2]);
}

bool IsUnc(std::u16string_view name) {
  return name.size() >= 3 && IsSeparator(name[0]) && IsSeparator(name[1]) && !IsSeparator(name[2]);
}

// `root` followed by the tidied parts of `rest`, each after a "\"; the first `kept` parts are
// the share's server and name, which ".." never climbs above.
FileName Tidied(std::u16string root, std::u16string_view rest, std::size_t kept) {
  std::size_t parts = 0;
  std::size_t begin = 0;
  while (begin < rest.size()) {
    std::size_t end = begin;
    while (end < rest.size() && !IsSeparator(rest[end])) {
      ++end;
    }
    const std::u16string_view part = rest.substr(begin, end - begin);
    begin = end + 1;
    if (part.empty() || part == u".") {
      continue;
    }
    if (part == u"..") {
      if (parts > kept) {
        root.resize(root.rfind(u'\\'));
        --parts;
      }
      continue;
    }
    root += u'\\';
    root += part;
    ++parts;
  }
  // A drive's root, and a name that ended with a separator, name a folder: they keep it.
  if (parts == 0 || (parts > kept && IsSeparator(rest.back()))) {
    root += u'\\';
  }
  return root;
}

}  // namespace

FileName ExtendedLengthName(const FileName& name) {
  const std::u16string_view view(name);
  if (HasSystemPrefix(view)) {
    return name;
  }
  if (IsDriveAbsolute(view)) {
    std::u16string root = u"\\\\?\\";
    root += view.substr(0, 2);
    return Tidied(std::move(root), view.substr(2), 0);
  }
  if (IsUnc(view)) {
    return Tidied(u"\\\\?\\UNC", view.substr(2), 2);
  }
  return name;
}

}  // namespace zapotine
