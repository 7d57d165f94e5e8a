/*
 * Checks TitleList through the shared helpers ListOf and TitlesOf, which build a list from the
 * bytes of a file and read its titles back as strings. It also drives TitleStarts directly, the
 * growing store of offsets, through its two ways of adding: one offset at a time, or a run written
 * in place and then committed. The sizes are chosen to cross the points where that store passes
 * from one block to the next.
 */
#include <doctest/doctest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "fakes.h"
#include "titles/title_list.h"

using namespace zapotine;
using namespace zapotine::testing;

// A lone CR, a CR LF pair and the end of the data each end a title. After "two", the CR LF ends
// that title and the CR next to it ends an empty one, hence five titles.
TEST_CASE("the list gives any title by its index, in file order") {
  const TitleList titles = ListOf("zero\rone\r\ntwo\r\n\rthree");
  REQUIRE(titles.TitleCount() == 5);
  CHECK(titles.TitleBytes(0) == "zero");
  CHECK(titles.TitleBytes(1) == "one");
  CHECK(titles.TitleBytes(2) == "two");
  CHECK(titles.TitleBytes(3) == "");
  CHECK(titles.TitleBytes(4) == "three");
  CHECK(titles.TitleText(4) == u"three");
}

TEST_CASE("a new list is empty") {
  const TitleList titles;
  CHECK(titles.IsEmpty());
  CHECK(titles.TitleCount() == 0);
}

TEST_CASE("a list moved from is left empty") {
  TitleList titles = ListOf(
      "\xEF\xBB\xBF"
      "un\r\ndeux");
  // Starting from UTF-8 makes the return to Windows-1252 after the move a visible change.
  REQUIRE(titles.Encoding() == TextEncoding::Utf8);

  TitleList moved(std::move(titles));
  CHECK(titles.IsEmpty());
  CHECK(titles.Encoding() == TextEncoding::Windows1252);
  CHECK(TitlesOf(moved) == std::vector<std::string>{"un", "deux"});

  // The target already holds a title, so the assignment must replace it, not add to it.
  TitleList assigned = ListOf("autre");
  assigned = std::move(moved);
  CHECK(moved.IsEmpty());
  CHECK(moved.TitleCount() == 0);
  CHECK(TitlesOf(assigned) == std::vector<std::string>{"un", "deux"});
}

TEST_CASE("title starts stay in place across blocks, whether reserved or grown") {
  // The first block grows from small; later blocks hold 2^18 offsets each.
  for (const std::size_t reserved : {std::size_t{0}, std::size_t{5000}, std::size_t{1} << 20}) {
    CAPTURE(reserved);
    TitleStarts starts;
    starts.Reserve(reserved);
    constexpr std::size_t kCount = 600'000;
    for (std::size_t i = 0; i < kCount; ++i) {
      starts.Append(i * 3);
    }
    REQUIRE(starts.Count() == kCount);
    // These indices sit on both sides of 1024 and 2^18, and just past 2^19, where an offset could
    // land in the wrong block.
    for (const std::size_t i :
         {std::size_t{0}, std::size_t{1023}, std::size_t{1024}, (std::size_t{1} << 18) - 1,
          std::size_t{1} << 18, (std::size_t{1} << 19) + 1, kCount - 1}) {
      CAPTURE(i);
      CHECK(starts[i] == i * 3);
    }
    CHECK(starts.Last() == (kCount - 1) * 3);
  }
}

TEST_CASE("starts written several at once count only when committed") {
  TitleStarts starts;
  starts.Append(7);
  // Room gives space after the last counted offset; the count moves only at Commit, here from 1 to
  // 3.
  std::size_t* const room = starts.Room(4);
  REQUIRE(room != nullptr);
  room[0] = 10;
  room[1] = 20;
  room[2] = 999;  // written, not kept
  starts.Commit(2);
  CHECK(starts.Count() == 3);
  CHECK(starts[1] == 10);
  CHECK(starts[2] == 20);
  // This takes index 3, the slot where the uncommitted 999 was written.
  starts.Append(30);
  CHECK(starts[3] == 30);
  // A full block has no room: the caller then appends one at a time, which grows it.
  TitleStarts full;
  // The test on Count forces a first append, so the loop can't stop on a store that is still
  // empty.
  while (full.Room(1) != nullptr || full.Count() == 0) {
    full.Append(full.Count());
  }
  CHECK(full.Room(4) == nullptr);
  full.Append(1);
  CHECK(full.Room(4) != nullptr);
}

TEST_CASE("a million titles, each found directly by its index") {
  std::string content;
  for (int i = 0; i < 1'000'000; ++i) {
    content += std::to_string(i) + "\r\n";
  }
  const TitleList titles = ListOf(content);
  REQUIRE(titles.TitleCount() == 1'000'000);
  // 262'143 and 262'144 are the two sides of 2^18, and 524'289 is one past the start of the third
  // run of 2^18.
  for (const std::int32_t i : {0, 262'143, 262'144, 524'289, 999'999}) {
    CAPTURE(i);
    const std::string number = std::to_string(i);
    CHECK(titles.TitleText(i) == std::u16string(number.begin(), number.end()));
  }
}
