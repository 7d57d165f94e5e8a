/*
 * Makes list files with random titles, encodings and line ends, and remembers for each path what
 * it should hold. Fill() sets three records together: the titles expected in the file, all those
 * ever written to it, and its encoding. AddFilm() extends the first two and writes the file again
 * in the same encoding, so it needs a file that was filled before. TitlesKept() reads the disk
 * back through the program's own reader and compares it with these records. One counter numbers
 * files, folders and titles, which keeps their names apart.
 */
#include "tests/e2e/random_use_shelf.h"

#include <iterator>
#include <set>

#include "tests/e2e/file_delivery.h"
#include "titles/data_file.h"
#include "ui/win/win32_data_files.h"

namespace zapotine::e2e {

namespace {

// Titles: none is a part of another, since each ends with a number of its own; the Windows-1252
// ones fit every encoding.
const std::vector<std::wstring> kWesternTitles = {
    L"Le Fabuleux Destin d\u2019Am\u00e9lie Poulain",
    L"La Cit\u00e9 de la peur",
    L"\u00catre et avoir",
    L"\u00c7a tourne \u00e0 Manhattan",
    L"Le D\u00eener de cons",
    L"\u00ab Les Quatre Cents Coups \u00bb",
    L"D\u00e9licatessen",
    L"Les Bronz\u00e9s font du ski",
    L"Un \u00e9t\u00e9 br\u00fblant \u00e0 5 \u20ac",
    L"\u0152dipe roi, c\u0153ur fid\u00e8le",
};
// Drawn only for encodings marked `unicode`, since Windows-1252 has neither Cyrillic nor Japanese
// letters.
const std::vector<std::wstring> kOtherScripts = {
    L"\u0421\u0442\u0430\u043b\u043a\u0435\u0440",
    L"\u5343\u3068\u5343\u5c0b\u306e\u795e\u96a0\u3057",
    L"Caf\u00e9 \u2014 \u0421\u0442\u0430\u043b\u043a\u0435\u0440 \u2014 \u5343\u3068\u5343\u5c0b",
};

// `bytes` gives the whole content of a file, with the byte order mark where the encoding has one.
struct Encoding {
  const char* name;
  bool unicode;  // holds every script
  std::string (*bytes)(const std::wstring& text);
};

const std::vector<Encoding> kEncodings = {
    {"UTF-8 with its mark", true,
     [](const std::wstring& text) { return "\xEF\xBB\xBF" + Utf8FromWide(text); }},
    {"UTF-8", true, [](const std::wstring& text) { return Utf8FromWide(text); }},
    {"UTF-16 LE", true,
     [](const std::wstring& text) { return "\xFF\xFE" + Utf16Bytes(text, false); }},
    {"UTF-16 BE", true,
     [](const std::wstring& text) { return "\xFE\xFF" + Utf16Bytes(text, true); }},
    {"Windows-1252", false, [](const std::wstring& text) { return win::Cp1252FromWide(text); }},
};

}  // namespace

// Fill() takes a further number from the same counter, so "films 5.txt" holds titles numbered from
// n°6.1.
fs::path Shelf::Write() {
  const int number = ++count_;
  const fs::path file = folder_.path() / (L"films " + std::to_wstring(number) +
                                          (dice_.Chance(50) ? L" \u00e0 voir.txt" : L".txt"));
  Fill(file);
  return file;
}

// The list of films seen goes with its file, and so do the records, so Existing() can no longer
// pick it.
void Shelf::Remove(const fs::path& file) {
  fs::remove(file);
  fs::remove(SeenListOf(file));
  titles_.erase(file);
  written_.erase(file);
  encodings_.erase(file);
}

// Multisets leave the order aside but count repeats. If A, B and C were written and A and C are
// expected, the data file must hold A and C and the seen list B; B missing from both, or present
// twice, gives false.
bool Shelf::TitlesKept(const fs::path& file, std::string& found) const {
  std::multiset<std::wstring> inData;
  std::multiset<std::wstring> both;
  for (const std::wstring& title : TitlesIn(file)) {
    inData.insert(title);
    both.insert(title);
  }
  // There may be no list of films seen yet, and TitlesIn() fails the run on a file it cannot open.
  if (fs::exists(SeenListOf(file))) {
    for (const std::wstring& title : TitlesIn(SeenListOf(file))) {
      both.insert(title);
    }
  }
  const std::vector<std::wstring>& expected = titles_.at(file);
  const std::vector<std::wstring>& written = written_.at(file);
  found.clear();
  for (const std::wstring& title : both) {
    found += " \"" + Utf8FromWide(title) + "\"";
  }
  return inData == std::multiset<std::wstring>(expected.begin(), expected.end()) &&
         both == std::multiset<std::wstring>(written.begin(), written.end());
}

// A folder whose name ends like a list file's.
fs::path Shelf::MakeFolder() {
  return folder_.MakeFolder(L"dossier " + std::to_wstring(++count_) + L".txt");
}

const std::vector<std::wstring>& Shelf::Titles(const fs::path& file) const {
  const auto found = titles_.find(file);
  if (found == titles_.end()) {
    Fail("no titles known for " + Utf8FromWide(file.wstring()));
  }
  return found->second;
}

fs::path Shelf::Existing() {
  // With no file on record there is nothing to pick, so the empty case is tested before the dice.
  if (titles_.empty() || dice_.Chance(30)) {
    return Write();
  }
  auto file = titles_.begin();
  std::advance(file, dice_.Roll(static_cast<int>(titles_.size())));
  return file->first;
}

void Shelf::AddFilm(const fs::path& file) {
  const Encoding& encoding = kEncodings[encodings_.at(file)];
  const std::wstring lineEnd = dice_.Chance(70) ? L"\r\n" : L"\r";
  const bool lastLineEnded = dice_.Chance(50);
  std::vector<std::wstring>& titles = titles_.at(file);
  // A fresh number keeps the title unlike the others, and only Western titles are used because the
  // file's encoding may be Windows-1252. It has no year, so it belongs to no decade.
  titles.push_back(dice_.OneOf(kWesternTitles) + L" n\u00b0" + std::to_wstring(++count_) + L".1");
  written_.at(file).push_back(titles.back());
  std::wstring text;
  for (const std::wstring& title : titles) {
    text += title;
    // Compares addresses, so the last title is known by its place and not by its text; this needs
    // `title` to stay a reference.
    if (&title != &titles.back() || lastLineEnded) {
      text += lineEnd;
    }
  }
  if (!SaveAsAnotherProgram(file, encoding.bytes(text))) {
    Fail("another program could not write " + Utf8FromWide(file.wstring()));
  }
  lastEncoding_ = encoding.name;
}

void Shelf::Fill(const fs::path& file) {
  const std::size_t encodingIndex =
      static_cast<std::size_t>(dice_.Roll(static_cast<int>(kEncodings.size())));
  const Encoding& encoding = kEncodings[encodingIndex];
  const std::wstring lineEnd = dice_.Chance(70) ? L"\r\n" : L"\r";
  const int count = 1 + dice_.Roll(5);
  const int number = ++count_;
  std::vector<std::wstring> titles;
  std::wstring text;
  for (int i = 0; i < count; ++i) {
    const bool otherScript = encoding.unicode && dice_.Chance(25);
    std::wstring title = dice_.OneOf(otherScript ? kOtherScripts : kWesternTitles);
    // Long ones, to be caught in the middle of their typing.
    if (dice_.Chance(20)) {
      // The right side is built before it is added, so "X" becomes "X / X / X".
      title += L" / " + title + L" / " + title;
    }
    // With at most five titles the last number is a single digit, so n°3.1 can never be the start
    // of an n°3.10.
    title += L" n\u00b0" + std::to_wstring(number) + L"." + std::to_wstring(i + 1);
    // Half of them end with a year, which "Ce soir" chooses by; three decades.
    if (dice_.Chance(50)) {
      // The steps of 20 give the 1950s, 1970s and 1990s: rolls of 2 and 7 make 1997.
      title += L" (" + std::to_wstring(1950 + 20 * dice_.Roll(3) + dice_.Roll(10)) + L")";
    }
    text += title;
    // The dice are rolled only for the last line, so changing this test shifts every later roll of
    // the run.
    if (i + 1 < count || dice_.Chance(50)) {
      text += lineEnd;
    }
    titles.push_back(std::move(title));
  }
  folder_.Write(file.filename().wstring(), encoding.bytes(text));
  // Another content: the films seen of the one before are no longer this file's.
  fs::remove(SeenListOf(file));
  // Copied here before the next line moves `titles` away.
  written_[file] = titles;
  titles_[file] = std::move(titles);
  encodings_[file] = encodingIndex;
  lastEncoding_ = encoding.name;
}

std::vector<std::wstring> Shelf::TitlesIn(const fs::path& file) {
  win::Win32DataFiles files;
  const auto opened = files.Open(file.u16string());
  if (!opened) {
    Fail("cannot read " + Utf8FromWide(file.wstring()));
  }
  TitleList list;
  ReadTitleList(*opened, list);
  std::vector<std::wstring> titles;
  for (std::int32_t i = 0; i < list.TitleCount(); ++i) {
    const std::u16string title = list.TitleText(i);
    if (!title.empty()) {
      // Copied unit by unit, which keeps the text whole because wchar_t is 16 bits on Windows,
      // like char16_t.
      titles.emplace_back(title.begin(), title.end());
    }
  }
  return titles;
}

}  // namespace zapotine::e2e
