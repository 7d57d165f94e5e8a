#include <doctest/doctest.h>

#include <string>

#include "fakes.h"
#include "titles/title_list.h"

using namespace zapotine;
using namespace zapotine::testing;

TEST_CASE("the list links its titles in file order and walks to any index") {
  const TitleList titles = ListOf("zero\rone\rtwo\rthree");
  REQUIRE(titles.TitleCount() == 4);
  CHECK(titles.FirstTitle()->titre == "zero");
  CHECK(titles.At(0).titre == "zero");
  CHECK(titles.At(2).titre == "two");
  CHECK(titles.At(3).titre == "three");
  CHECK(titles.At(3).suivant == nullptr);
}

TEST_CASE("a new list is empty") {
  const TitleList titles;
  CHECK(titles.IsEmpty());
  CHECK(titles.FirstTitle() == nullptr);
}

TEST_CASE("a title growing past a text block keeps its earlier bytes and its neighbours") {
  TitleList titles;
  titles.BeginTitle();
  titles.AppendToTitle("before");
  titles.BeginTitle();
  std::string big;
  for (int i = 0; i < 5000; ++i) {
    const std::string piece = std::to_string(i) + ",";
    titles.AppendToTitle(piece);
    big += piece;
  }
  titles.BeginTitle();
  titles.AppendToTitle("after");
  CHECK(TitlesOf(titles) == std::vector<std::string>{"before", big, "after"});
}

TEST_CASE("ten million titles are freed without exhausting the stack") {
  const auto tenMillion = [] {
    TitleList titles;
    for (int i = 0; i < 10'000'000; ++i) {
      titles.BeginTitle();
      titles.AppendToTitle("x");
    }
    return titles;
  };
  {
    TitleList titles = tenMillion();
    CHECK(titles.TitleCount() == 10'000'000);
    titles = ListOf("one");  // replacing frees the large list
    CHECK(titles.TitleCount() == 1);
    titles = tenMillion();
  }  // destroying frees it again
}
