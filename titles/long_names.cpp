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

// `root` followed by the tidied parts of `name` from `begin` on, each after a "\"; the first
// `kept` parts are the share's server and name, which ".." never climbs above.
FileName Tidied(FileName root, const FileName& name, std::size_t begin, std::size_t kept) {
  std::size_t parts = 0;
  const std::size_t size = name.size();
  for (std::size_t end = begin; begin < size; begin = end + 1) {
    end = begin;
    while (end < size && !IsSeparator(name[end])) {
      ++end;
    }
    const std::size_t length = end - begin;
    const bool dot = length >= 1 && name[begin] == u'.';
    if (length == 0 || (dot && length == 1)) {
      continue;
    }
    if (dot && length == 2 && name[begin + 1] == u'.') {
      if (parts > kept) {
        while (root.back() != u'\\') {
          root.pop_back();
        }
        root.pop_back();
        --parts;
      }
      continue;
    }
    root += u'\\';
    root.append(name, begin, length);
    ++parts;
  }
  // A drive's root, and a name that ended with a separator, name a folder: they keep it.
  if (parts == 0 || (parts > kept && IsSeparator(name.back()))) {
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
    FileName root = u"\\\\?\\";
    root.append(name, 0, 2);
    return Tidied(std::move(root), name, 2, 0);
  }
  if (IsUnc(view)) {
    return Tidied(u"\\\\?\\UNC", name, 2, 2);
  }
  return name;
}

}  // namespace zapotine
