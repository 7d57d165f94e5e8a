// The program's icon as Windows loads it from the program's resources, at each size it holds.
#include <doctest/doctest.h>
#include <windows.h>

#include <cstdint>
#include <vector>

namespace {

// The program file, loaded for its resources only.
struct ProgramResources {
  HMODULE module = LoadLibraryExW(ZAPOTINE_PROGRAM, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ~ProgramResources() {
    if (module != nullptr) {
      FreeLibrary(module);
    }
  }
};

struct IconOwner {
  HICON icon;
  ~IconOwner() {
    if (icon != nullptr) {
      DestroyIcon(icon);
    }
  }
};

// The icon drawn at its own size over white, as 0xRRGGBB values, rows from the top.
std::vector<std::uint32_t> Drawn(HICON icon, int size) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<std::uint32_t> pixels;
  if (bitmap != nullptr) {
    const HGDIOBJ old = SelectObject(memory, bitmap);
    const RECT all{0, 0, size, size};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(memory, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    for (int i = 0; i < size * size; ++i) {
      pixels.push_back(first[i] & 0xFFFFFFu);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// Within a few steps of each other in every channel (the scaled drawing blends at edges).
bool Near(std::uint32_t drawn, std::uint32_t expected) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>((drawn >> shift) & 0xFFu);
    const int b = static_cast<int>((expected >> shift) & 0xFFu);
    if (a - b > 24 || b - a > 24) {
      return false;
    }
  }
  return true;
}

}  // namespace

TEST_CASE("the program's icon loads at each of its sizes, drawn as made") {
  const ProgramResources program;
  REQUIRE(program.module != nullptr);
  constexpr std::uint32_t kNavy = 0x1b2a5c;
  constexpr std::uint32_t kRed = 0xd32f2f;
  constexpr std::uint32_t kWhite = 0xffffff;
  for (const int size : {48, 32, 16}) {
    CAPTURE(size);
    // LR_DEFAULTCOLOR, no stretching: the image of that size itself, as the window asks for it.
    const IconOwner owner{static_cast<HICON>(
        LoadImageW(program.module, L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR))};
    REQUIRE(owner.icon != nullptr);
    ICONINFO info{};
    REQUIRE(GetIconInfo(owner.icon, &info));
    BITMAP colour{};
    const bool hasColour = info.hbmColor != nullptr &&
                           GetObjectW(info.hbmColor, sizeof(colour), &colour) == sizeof(colour);
    if (info.hbmColor != nullptr) {
      DeleteObject(info.hbmColor);
    }
    DeleteObject(info.hbmMask);
    REQUIRE(hasColour);
    CHECK(colour.bmWidth == size);
    CHECK(colour.bmHeight == size);

    const std::vector<std::uint32_t> pixels = Drawn(owner.icon, size);
    REQUIRE(pixels.size() == static_cast<std::size_t>(size * size));
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * size + x)]; };
    // The corner is outside the rounded square: transparent, the white behind shows.
    CHECK(Near(at(0, 0), kWhite));
    // The navy square at the left edge, halfway down; the clapper's red slate under its lines.
    CHECK(Near(at(size / 16, size / 2), kNavy));
    CHECK(Near(at(size / 4, size * 3 / 4), kRed));
  }
}
