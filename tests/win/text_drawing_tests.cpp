/*
 * Checks how a label's text is split, ordered and painted, mostly by comparing pixels. Canvas
 * paints a text into a bitmap, either with the TextPainter under test or with plain DrawText, and
 * hands back a copy of the pixels, in which it can also measure where the ink lies. Splitting into
 * lines and finding the reading direction are checked on their own, from tables. The last two
 * cases look at fonts instead: which one each character gets, and whether one is deleted while
 * selected, which SelectedDeletionWatch counts by rerouting this program's calls to DeleteObject.
 */
#include <doctest/doctest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ui/win/fonts.h"
#include "ui/win/text_drawing.h"

using namespace zapotine::win;
using namespace std::literals;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
// The title label's font and size.
constexpr FontDesign kLabelFont{L"Lucida Handwriting", -19, true, ANSI_CHARSET};
constexpr RECT kLabel{0, 0, 625, 41};

// The label painted into memory, with room around it to show what strays outside.
class Canvas {
 public:
  // With kLabel the bitmap is 625 + 2 × 20 = 665 pixels wide and 41 + 2 × 20 = 81 high.
  static constexpr int kMargin = 20;

  explicit Canvas(const RECT& label = kLabel)
      : label_(label),
        width_(label.right - label.left + 2 * kMargin),
        height_(label.bottom - label.top + 2 * kMargin) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel, rows have no padding: pixel (x, y) is the DWORD at y * width_ + x, which
    // Ink, InkBetween and Pixels count on.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The pixel memory belongs to the bitmap, so `bits_` is good only as long as `bitmap_` lives.
    bitmap_.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    bits_ = static_cast<const DWORD*>(bits);
    REQUIRE(dc_ != nullptr);
    REQUIRE(bits_ != nullptr);
    previous_ = SelectObject(dc_, bitmap_.get());
    // Wherever the caller's rectangle starts, the label now starts at (20, 20) in the bitmap.
    OffsetRect(&label_, kMargin - label.left, kMargin - label.top);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  // This body runs before the members are destroyed, so the bitmap is no longer selected when
  // `bitmap_` deletes it.
  ~Canvas() {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }

  HDC dc() const { return dc_; }
  const RECT& label() const { return label_; }
  int tabWidth() const {
    TEXTMETRICW metrics{};
    const ScopedSelection selected(dc_, font_.get());
    GetTextMetricsW(dc_, &metrics);
    // DrawText's default tab stops are eight average characters apart.
    return 8 * metrics.tmAveCharWidth;
  }
  int lineHeight() const {
    TEXTMETRICW metrics{};
    const ScopedSelection selected(dc_, font_.get());
    GetTextMetricsW(dc_, &metrics);
    return metrics.tmHeight;
  }

  // Wipes the margin too, so nothing of an earlier text is left and two pictures can be compared
  // whole.
  void Clear() {
    const HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    const RECT all{0, 0, width_, height_};
    FillRect(dc_, &all, white);
    SetTextColor(dc_, kRed);
    SetBkColor(dc_, kWhite);
  }

  // The pixels after painting `text` the way the label does.
  std::vector<DWORD> Painted(std::wstring_view text) {
    Clear();
    painter_.Paint(dc_, label_, text);
    return Pixels();
  }
  // The pixels after DrawText, as the label drew every text before it knew other scripts.
  std::vector<DWORD> DrawnAsBefore(std::wstring_view text) {
    Clear();
    // Selected by hand here, while the painter was given the font when it was built.
    const ScopedSelection selected(dc_, font_.get());
    RECT area = label_;
    // Without DT_WORDBREAK a long line is clipped and not wrapped, and DT_NOPREFIX draws an
    // ampersand as itself.
    DrawTextW(dc_, text.data(), static_cast<int>(text.size()), &area,
              DT_CENTER | DT_TOP | DT_EXPANDTABS | DT_NOPREFIX);
    return Pixels();
  }

  // The smallest rectangle holding every pixel that is not white; empty when there is none.
  RECT Ink(const std::vector<DWORD>& pixels) const {
    // Starts inside out, so the first ink pixel sets all four sides: a single one at (30, 25)
    // gives {30, 25, 31, 26}, right and bottom being exclusive.
    RECT ink{width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        // The mask drops the fourth byte, which holds no colour in this format.
        if ((pixels[static_cast<std::size_t>(y * width_ + x)] & 0xFFFFFF) != 0xFFFFFF) {
          ink = {std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y),
                 std::max<LONG>(ink.right, x + 1), std::max<LONG>(ink.bottom, y + 1)};
        }
      }
    }
    // Without ink the rectangle is still inside out, hence empty, and becomes all zeros. That is
    // why the tests can ask `right > 0` to know whether anything was drawn.
    return IsRectEmpty(&ink) ? RECT{} : ink;
  }
  // Whether some pixel of the band of rows [top, bottom) of the label is not white.
  bool InkBetween(const std::vector<DWORD>& pixels, int top, int bottom) const {
    // The rows are counted from the label's top, but the whole width is searched, margins
    // included: for the band [0, 10) these are the bitmap's rows 20 to 29.
    for (int y = label_.top + top; y < label_.top + bottom && y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if ((pixels[static_cast<std::size_t>(y * width_ + x)] & 0xFFFFFF) != 0xFFFFFF) {
          return true;
        }
      }
    }
    return false;
  }

 private:
  std::vector<DWORD> Pixels() const {
    // GDI may hold drawing calls back in a batch; without the flush the memory could be read
    // before they are done. The result is a copy, so a later painting does not change it.
    GdiFlush();
    return {bits_, bits_ + width_ * height_};
  }

  RECT label_;
  int width_;
  int height_;
  HDC dc_ = CreateCompatibleDC(nullptr);
  Owned<HBITMAP, DeleteGdiObject> bitmap_;
  const DWORD* bits_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  // Must stay above `painter_`, which is built from this handle and is destroyed before it.
  FontHandle font_ = MakeFont(kLabelFont, 96);
  TextPainter painter_{font_.get()};
};

// Windows refuses to delete a GDI object that is selected into a device context: DeleteObject
// fails and the object stays for good. Wine deletes it later instead, when it is no longer
// selected, so that the leak cannot be seen there. While a watch is on, this program's calls to
// DeleteObject go through it, and it counts those that Windows would refuse.
class SelectedDeletionWatch {
 public:
  explicit SelectedDeletionWatch(HDC dc) {
    // The replacement function receives nothing but the handle to delete, so what it needs is
    // static, and only one watch can be on at a time.
    REQUIRE(watched_ == nullptr);
    watched_ = dc;
    refused_ = 0;
    slots_ = ImportSlots("gdi32.dll", "DeleteObject");
    // With no entry to reroute, the watch would see nothing and its count of 0 would mean nothing.
    REQUIRE_FALSE(slots_.empty());
    // Has to be read before the loop overwrites the entries, since the replacement passes each
    // call on to it.
    original_ = reinterpret_cast<decltype(&DeleteObject)>(*slots_.front());
    for (void** slot : slots_) {
      Write(slot, reinterpret_cast<void*>(&DeleteAsWindows));
    }
  }
  SelectedDeletionWatch(const SelectedDeletionWatch&) = delete;
  SelectedDeletionWatch& operator=(const SelectedDeletionWatch&) = delete;
  ~SelectedDeletionWatch() {
    for (void** slot : slots_) {
      Write(slot, reinterpret_cast<void*>(original_));
    }
    watched_ = nullptr;
  }

  int refused() const { return refused_; }

 private:
  static BOOL WINAPI DeleteAsWindows(HGDIOBJ object) {
    const DWORD type = GetObjectType(object);
    // GetObjectType gives 0 for a handle that is not valid. Otherwise its answer is the code
    // GetCurrentObject expects: for a font, the context is asked for its current font, and a match
    // is a deletion Windows would refuse. Only the watched context is asked.
    if (type != 0 && GetCurrentObject(watched_, static_cast<UINT>(type)) == object) {
      ++refused_;
    }
    // Deleted all the same (later, under Wine): the test itself leaks nothing.
    return original_(object);
  }

  // The entries of this program's import table that hold `dll`'s `function`.
  static std::vector<void**> ImportSlots(const char* dll, const char* function) {
    // A module's handle is the address it is loaded at, and the offsets in its headers count from
    // there.
    auto* const base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* const dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* const nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::vector<void**> slots;
    // An entry with no name closes the list. The search goes on after a match, so that a DLL
    // listed twice has both its entries rerouted.
    for (auto* entry =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         entry->Name != 0; ++entry) {
      if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), dll) != 0) {
        continue;
      }
      // Two arrays run in step: the first still holds the names, while the loader has overwritten
      // the second with the addresses that calls go through. The name at an index tells which slot
      // to change.
      auto* name = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
      auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
      for (; name->u1.AddressOfData != 0; ++name, ++slot) {
        // A function imported by number has no name to compare.
        if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) {
          continue;
        }
        const auto* byName =
            reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
          slots.push_back(reinterpret_cast<void**>(&slot->u1.Function));
        }
      }
    }
    return slots;
  }

  static void Write(void** slot, void* value) {
    DWORD protection = 0;
    // The import table may be read-only once the program is loaded, so the page is opened for the
    // write and then given back its former protection.
    REQUIRE(VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection));
    *slot = value;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
  }

  static inline HDC watched_ = nullptr;
  static inline int refused_ = 0;
  static inline decltype(&DeleteObject) original_ = nullptr;
  std::vector<void**> slots_;
};

}  // namespace

TEST_CASE("a label's lines end at CR, LF, CR LF or LF CR, and the text at a NUL") {
  struct Row {
    std::wstring_view text;
    std::vector<std::wstring_view> lines;
  };
  // Two different marks side by side are one line end, while the same mark twice is two, with an
  // empty line between. An end at the very end leaves an empty last line, and an empty text is
  // still one line. The `sv` suffix keeps what follows the NUL in the view, so that LabelLines is
  // the one to stop there.
  const Row kRows[] = {
      {L"", {L""}},
      {L"Brazil", {L"Brazil"}},
      {L"Ran\nKagemusha", {L"Ran", L"Kagemusha"}},
      {L"Ran\rKagemusha", {L"Ran", L"Kagemusha"}},
      {L"Ran\r\nKagemusha", {L"Ran", L"Kagemusha"}},
      {L"Ran\n\rKagemusha", {L"Ran", L"Kagemusha"}},
      {L"Ran\n\nKagemusha", {L"Ran", L"", L"Kagemusha"}},
      {L"Ran\r\n\r\nKagemusha", {L"Ran", L"", L"Kagemusha"}},
      {L"Ran\n", {L"Ran", L""}},
      {L"Ran\0Kagemusha"sv, {L"Ran"}},
  };
  for (const Row& row : kRows) {
    CAPTURE(row.lines.size());
    CHECK(LabelLines(row.text) == row.lines);
  }
}

TEST_CASE("a line reads right to left when its first strong character does") {
  struct Row {
    std::wstring_view line;
    bool rightToLeft;
  };
  // Digits, spaces and brackets are not strong characters: "1984" leaves the choice to the Arabic
  // after it, and "12 !", with no strong character, reads left to right.
  const Row kRows[] = {
      {L"", false},
      {L"Les Visiteurs", false},
      {L"\u05E9\u05DC\u05D5\u05DD abc", true},
      {L"abc \u05E9\u05DC\u05D5\u05DD", false},
      {L"\u0627\u0644\u0631\u0633\u0627\u0644\u0629", true},
      {L"1984 \u0627\u0644\u0631\u0633\u0627\u0644\u0629", true},
      {L"(\u05D0) x", true},
      {L"12 !", false},
  };
  for (const Row& row : kRows) {
    CAPTURE(row.rightToLeft);
    CHECK(StartsRightToLeft(row.line) == row.rightToLeft);
  }
}

TEST_CASE("Windows-1252 titles are painted to the pixel as DrawText paints them") {
  Canvas canvas;
  const std::wstring_view kTitles[] = {
      L"Le Fabuleux Destin d'Am\u00E9lie Poulain",
      L"  \u00C7a tourne \u00E0 Manhattan  ",
      L"Fast & Furious",
      L"Jules\tet\t\tJim",
      L"Deux\nlignes",
      L"Le Charme discret de la bourgeoisie, le Charme discret de la bourgeoisie, encore",
      L"\u00AB Un \u00E9t\u00E9 br\u00FBlant \u00BB \u2026",
  };
  for (const std::wstring_view title : kTitles) {
    CAPTURE(title.size());
    const std::vector<DWORD> drawn = canvas.DrawnAsBefore(title);
    // Two blank pictures would be equal too, so the reference must show some ink.
    CHECK(canvas.Ink(drawn).right > 0);
    CHECK(canvas.Painted(title) == drawn);
  }
}

TEST_CASE("every script is drawn, never as the box of a character no font has") {
  Canvas canvas;
  // U+0378 is assigned to no character, so its picture serves as the box the others must differ
  // from.
  const std::vector<DWORD> noSuchCharacter = canvas.Painted(L"\u0378");
  struct Row {
    const char* script;
    std::wstring_view character;
  };
  const Row kRows[] = {
      {"Greek", L"\u03A9"},
      {"Cyrillic", L"\u0416"},
      {"Hebrew", L"\u05D0"},
      {"Arabic", L"\u0636"},
      {"Han", L"\u5343"},
      {"Hiragana", L"\u306E"},
      {"Hangul", L"\uD55C"},
      {"an emoji", L"\U0001F3AC"},
      {"a flag", L"\U0001F1EB\U0001F1F7"},
      {"a Latin letter beyond Windows-1252", L"\u0151"},
  };
  for (const Row& row : kRows) {
    CAPTURE(std::string(row.script));
    const std::vector<DWORD> painted = canvas.Painted(row.character);
    // A blank picture would also differ from the box, so ink is asked for as well.
    CHECK(canvas.Ink(painted).right > 0);
    CHECK(painted != noSuchCharacter);
  }
}

TEST_CASE("a letter with a combining accent the font lacks is drawn as the composed letter") {
  Canvas canvas;
  // The accent is a character of its own on the left side, where the right side has one composed
  // letter; the last letter, a Greek one, is the same in both.
  CHECK(canvas.Painted(L"Ame\u0301lie \u0391") == canvas.Painted(L"Am\u00E9lie \u0391"));
}

TEST_CASE("a right-to-left line puts what follows its first word on the left") {
  Canvas canvas;
  // Read right to left, "shalom abc" shows abc at the left, as "abc shalom" read left to right.
  const std::vector<DWORD> rightToLeft = canvas.Painted(L"\u05E9\u05DC\u05D5\u05DD abc");
  CHECK(rightToLeft == canvas.Painted(L"abc \u05E9\u05DC\u05D5\u05DD"));
  // Rules out that the two pictures above are equal only because "abc" is missing from both.
  CHECK(rightToLeft != canvas.Painted(L"\u05E9\u05DC\u05D5\u05DD"));
}

TEST_CASE("in any script, line ends break lines, tabs expand, a NUL ends the text") {
  // Higher than the usual label, to give the third line room.
  Canvas canvas(RECT{0, 0, 625, 100});
  const int line = canvas.lineHeight();
  const std::vector<DWORD> twoLines = canvas.Painted(L"\u0394\n\u0394");
  CHECK(canvas.InkBetween(twoLines, 0, line));
  CHECK(canvas.InkBetween(twoLines, line, 2 * line));
  CHECK(canvas.Painted(L"\u0394\r\n\u0394") == twoLines);
  CHECK(canvas.Painted(L"\u0394\n\r\u0394") == twoLines);

  const std::vector<DWORD> blankBetween = canvas.Painted(L"\u0394\n\n\u0394");
  // Only the lower half of the middle line is searched, so ink of the first line that hangs a
  // little below it does not count.
  CHECK_FALSE(canvas.InkBetween(blankBetween, line + line / 2, 2 * line));
  CHECK(canvas.InkBetween(blankBetween, 2 * line, 3 * line));

  // The width of the letter's ink, for the bounds below. If it were 14 and a tab 80, one tab would
  // have to give between 80 and 96 pixels. The upper bound shows that a tab goes to the next stop,
  // counted from the line's start, and does not add its full width after the letter, which would
  // give about 108.
  const LONG letter =
      canvas.Ink(canvas.Painted(L"\u0394")).right - canvas.Ink(canvas.Painted(L"\u0394")).left;
  const RECT oneTab = canvas.Ink(canvas.Painted(L"\u0394\t\u0394"));
  const RECT twoTabs = canvas.Ink(canvas.Painted(L"\u0394\t\t\u0394"));
  CHECK(oneTab.right - oneTab.left >= canvas.tabWidth());
  CHECK(oneTab.right - oneTab.left <= canvas.tabWidth() + letter + 2);
  CHECK(twoTabs.right - twoTabs.left >= 2 * canvas.tabWidth());

  CHECK(canvas.Painted(L"\u0394\0\u03A9"sv) == canvas.Painted(L"\u0394"));
  // The ampersand must be drawn, not swallowed as the mark of a shortcut letter.
  CHECK(canvas.Painted(L"\u0394&\u0394") != canvas.Painted(L"\u0394\u0394"));
}

TEST_CASE("in any script, a line is centred, clipped at the label's edges and never wrapped") {
  Canvas canvas;
  const RECT& label = canvas.label();
  const RECT shortTitle = canvas.Ink(canvas.Painted(L"\u039F \u03A4\u03B1\u03C7\u03C5"));
  const LONG centre = (label.left + label.right) / 2;
  // The centre is (20 + 645) / 2 = 332. The 2 pixels allow for the halves dropped in the divisions
  // and for the blank a font leaves beside its letters.
  CHECK(std::abs((shortTitle.left + shortTitle.right) / 2 - centre) <= 2);

  std::wstring longTitle;
  // The word and its space are 12 characters, so the loop stops after 17 rounds, at 204.
  while (longTitle.size() < 200) {
    longTitle += L"\u0392\u03C1\u03BF\u03BD\u03B5\u03BD\u03BF\u03C3\u03B5\u03C4\u03C2 ";
  }
  const std::vector<DWORD> painted = canvas.Painted(longTitle);
  const RECT ink = canvas.Ink(painted);
  // A centred line that is too long overflows on both sides, so the ink must reach both edges
  // exactly; the margin around the label would show any that went past.
  CHECK(ink.left == label.left);
  CHECK(ink.right == label.right);
  CHECK(ink.top >= label.top);
  CHECK(ink.bottom <= label.bottom);
  // Wrapped text would leave ink below the first line.
  CHECK_FALSE(canvas.InkBetween(painted, canvas.lineHeight(), label.bottom - label.top));
}

TEST_CASE("each character keeps the label's font wherever that font has it") {
  Canvas canvas;
  // The canvas keeps its font to itself, and this test needs the handle to compare with.
  const FontHandle labelFont = MakeFont(kLabelFont, 96);
  TextPainter painter(labelFont.get());
  const std::wstring_view kTitles[] = {
      L"Caf\u00E9 \u2014 \u0421\u0442\u0430\u043B\u043A\u0435\u0440 \u2014 "
      L"\u5343\u3068\u5343\u5C0B",
      L"\u5343\u3068\u5343\u5C0B Brazil",
      L"Am\u00E9lie \u03A9 Am\u00E9lie",
      L"\u05E9\u05DC\u05D5\u05DD Caf\u00E9 \u05E9\u05DC\u05D5\u05DD",
      L"\U0001F3AC Caf\u00E9 \u0151",
  };
  for (const std::wstring_view title : kTitles) {
    CAPTURE(title.size());
    // Which characters the label's font has, asked of the font alone.
    std::vector<WORD> glyphs(title.size());
    {
      const ScopedSelection selected(canvas.dc(), labelFont.get());
      // With this flag a character the font lacks is marked 0xFFFF. The answer is given for each
      // UTF-16 unit.
      REQUIRE(GetGlyphIndicesW(canvas.dc(), title.data(), static_cast<int>(title.size()),
                               glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR);
    }
    const std::vector<HFONT> fonts = painter.FontOfEachCharacter(canvas.dc(), title);
    REQUIRE(fonts.size() == title.size());
    for (std::size_t i = 0; i < title.size(); ++i) {
      CAPTURE(i);
      // Half of a surrogate pair is no character by itself, so both halves of the emoji are
      // expected in another font, whatever the label's font answers for them.
      const bool labelHasIt = glyphs[i] != 0xFFFF && (title[i] < 0xD800 || title[i] > 0xDFFF);
      // Checked in both directions: the label's font where it has the character, and another one
      // where it does not.
      CHECK((fonts[i] == labelFont.get()) == labelHasIt);
    }
  }
}

TEST_CASE("no font is deleted while selected, however often the density changes") {
  Canvas canvas;
  // Each Paint must put this font back, since the fonts it used go away with the painter and the
  // label font at the end of the round.
  const HGDIOBJ before = GetCurrentObject(canvas.dc(), OBJ_FONT);
  // Made after the canvas and so destroyed before it: the watched context is alive as long as the
  // watch is.
  const SelectedDeletionWatch watch(canvas.dc());
  // A new label font and painter at each density, as the window makes them.
  for (const UINT dpi : {96u, 144u, 120u, 96u}) {
    CAPTURE(dpi);
    // Declared before the painter, so the painter goes first. Both go at the end of each round,
    // while the watch is on.
    const FontHandle font = MakeFont(kLabelFont, dpi);
    TextPainter painter(font.get());
    for (const std::wstring_view title :
         {L"Caf\u00E9 \u2014 \u0421\u0442\u0430\u043B\u043A\u0435\u0440 \u2014 "
          L"\u5343\u3068\u5343\u5C0B \U0001F3AC"sv,
          L"\u0627\u0644\u0631\u0633\u0627\u0644\u0629 \u0151 \uD55C"sv}) {
      canvas.Clear();
      painter.Paint(canvas.dc(), canvas.label(), title);
      CHECK(GetCurrentObject(canvas.dc(), OBJ_FONT) == before);
    }
  }
  // Read after the loop, so that the deletions of the last round are counted too.
  CHECK(watch.refused() == 0);
}
