// The list of films seen: its name beside the data file, and where its last line starts when
// that line is a title, for "Remettre".
#include <string>

#include "titles/file_edits.h"
#include "titles/file_edits_scan.h"

namespace zapotine {

using file_edits::ForEachLine;

namespace {

// Beside the data file: "films.txt" gives "films - déjà vus.txt".
constexpr std::u16string_view kSeenListSuffix = u" - déjà vus.txt";

}  // namespace

std::u16string SeenListName(std::u16string_view dataFile) {
  const std::size_t nameStart = dataFile.find_last_of(u"\\/:") + 1;  // npos + 1 is 0
  const std::size_t dot = dataFile.rfind(u'.');
  const std::size_t stemEnd =
      dot != std::u16string_view::npos && dot > nameStart ? dot : dataFile.size();
  return std::u16string(dataFile.substr(0, stemEnd)) + std::u16string(kSeenListSuffix);
}

std::optional<std::size_t> LastLineStartIfTitle(std::string_view file, std::u16string_view title) {
  const FileLayout layout = LayoutOf(file);
  if (layout.dataEnd != file.size()) {
    return std::nullopt;  // the data end at a Ctrl-Z: what follows is not this program's
  }
  std::optional<EntrySpan> last;
  std::string lastTitle;
  ForEachLine(file, layout, [&](const EntrySpan& entry) {
    last = entry;
    lastTitle.assign(entry.title);
    return true;
  });
  if (!last || last->end == last->textEnd ||
      DecodeText(lastTitle, layout.encoding) != OneLineTitle(title)) {
    return std::nullopt;
  }
  return last->start;
}

}  // namespace zapotine
