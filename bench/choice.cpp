// "Ce soir" on a large list: what a change of the choice costs (the films kept found, the rounds
// made to draw among them), and a draw within a choice.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "titles/data_file.h"
#include "titles/film_choice.h"
#include "titles/pick.h"
#include "titles/stdio_data_files.h"

namespace zapotine::bench {

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

void MeasureChoice(const std::string& path, int repeats) {
  const TitleList titles = ReadDataFile(path);
  const ChoiceOffer offer = OfferOf(titles);
  // The choices a person goes through, each change timed as the window makes it.
  std::vector<FilmChoice> choices = {
      {120, 0, false, {}}, {120, 1970, false, {}}, {120, 1970, true, {}}, {0, 0, false, {}}};
  if (!offer.genres.empty()) {
    choices.push_back({150, 0, true, {offer.genres.front().key}});
    choices.push_back({0, 0, false, {offer.genres.front().key, offer.genres.back().key}});
  }
  TitleRounds rounds;
  std::uint32_t seed = 12'345'678;
  const auto next = [&] {
    seed = (seed * 2654435761u + 7) % 86'400'000;
    return seed;
  };
  rounds.Draw(next(), titles.TitleCount());
  std::vector<double> changes;
  std::int64_t kept = 0;
  for (int i = 0; i < repeats; ++i) {
    const FilmChoice& choice = choices[static_cast<std::size_t>(i) % choices.size()];
    const Clock::time_point start = Clock::now();
    KeptFilms films = FilmsKept(titles, choice);
    kept += films.count;
    rounds.KeepOnly(titles.TitleCount(), std::move(films.bits));
    changes.push_back(MillisecondsSince(start));
  }
  std::sort(changes.begin(), changes.end());
  // What the menu offers, found each time it opens.
  const Clock::time_point offered = Clock::now();
  const ChoiceOffer again = OfferOf(titles);
  const double offerMs = MillisecondsSince(offered);

  // Draws within "2 h ou moins": the mean of many, a round's memory made already.
  KeptFilms within = FilmsKept(titles, {120, 0, false, {}});
  const std::int32_t withinCount = within.count;
  rounds.KeepOnly(titles.TitleCount(), std::move(within.bits));
  constexpr int kDraws = 1'000'000;
  std::int64_t sink = 0;
  const Clock::time_point drawn = Clock::now();
  for (int i = 0; i < kDraws; ++i) {
    sink += rounds.Draw(next(), titles.TitleCount());
  }
  const double drawUs = MillisecondsSince(drawn) * 1e3 / kDraws;
  std::printf("films %d\nchanges %d\nchange_median_ms %.3f\nchange_slowest_ms %.3f\n",
              titles.TitleCount(), repeats, changes[changes.size() / 2], changes.back());
  std::printf("offer_ms %.3f\ngenres %zu\nkept_within %d\nmean_draw_within_us %.3f\nsink %lld\n",
              offerMs, again.genres.size(), withinCount, drawUs,
              static_cast<long long>((sink + kept) % 2));
}

}  // namespace zapotine::bench
