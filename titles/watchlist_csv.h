// Watchlist exports of film sites, read as data files: CSV files whose first line is one of the
// headers below give one title a film row, "Name (Year)", or the name alone without a year.
//
// - Letterboxd's watchlist, watched films, ratings and diary: "Date,Name,Year,Letterboxd URI",
//   maybe followed by more columns ("Date,Name,Year,Letterboxd URI,Rating", ...).
// - A Letterboxd list: "Letterboxd list export vN", rows about the list itself, then the header
//   "Position,Name,Year,URL,Description" and the films.
// - An IMDb list or watchlist: a header beginning "Position,Const,Created,Modified,Description,
//   Title,"; IMDb's ratings: "Const,Your Rating,Date Rated,Title,"; a list or watchlist in IMDb's
//   older format: "position,const,created,modified,description,Title,Title type,Directors,You
//   rated,IMDb Rating,Runtime (mins),Year,". The year is the "Year" column after "Title", when
//   there is one.
//
// Fields follow RFC 4180: a field that starts with a quote runs to the closing quote and may hold
// commas, doubled quotes and line breaks; rows end with LF or CR LF (a CR at the very end of the
// data ends the last row too). A row with a quote inside an unquoted field, anything but a comma or
// a row end after a closing quote, an unclosed quote or fewer fields than its header is skipped.
// A Ctrl-Z ends the data, as in any data file.
//
// The titles are written over the file's own bytes, in the buffer it was read into, each followed
// by a CR that the title list takes for its line end. A title never needs more room than the row it
// comes from (the commas around the dropped fields make up for " (" and ")", the row end for the
// CR), except a last row without a row end, which may need one unit more: the header, which is
// written over too, leaves more than that. So the titles always lie behind the bytes still to be
// parsed, and a list from an export needs no memory beyond the file's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "titles/film_facts.h"
#include "titles/text_encoding.h"

namespace zapotine {

// How the units of the data are written. Exports are read from one-byte units only (UTF-8 or
// Windows-1252, as the sites write them): a UTF-16 file is a plain one.
enum class CsvUnits { kBytes, kUtf16LittleEndian, kUtf16BigEndian };

CsvUnits CsvUnitsOf(TextEncoding encoding);

// What the first line of the data says.
struct CsvHeaderVerdict {
  enum Kind { kNeedMore, kPlainText, kExport } kind = kNeedMore;
  // For an export: where the first row after the header line starts (the end of the data when
  // there is none), and whether a Ctrl-Z ended the data right after the header.
  std::size_t rowsStart = 0;
  bool endedByCtrlZ = false;
};

// The titles' starts, as the reader keeps them.
class CsvTitleSink {
 public:
  virtual ~CsvTitleSink() = default;
  // A title begins at `start`; its bytes follow at once. May throw: the title is then not written.
  virtual void BeginTitle(std::size_t start) = 0;

 protected:
  CsvTitleSink() = default;
  CsvTitleSink(const CsvTitleSink&) = default;
  CsvTitleSink& operator=(const CsvTitleSink&) = default;
};

// A film row as it lies in the data, for an edit that takes the whole record out.
struct CsvRecord {
  std::size_t start = 0;
  std::size_t textEnd = 0;  // where its row end begins
  std::size_t end = 0;      // after its row end; textEnd for a last row without one
  // The title the reader writes for it, without the CR: valid during the visit only.
  std::string_view title;
  // Its genres field as the file holds it (doubled quotes included), empty without one.
  std::string_view genres;
};

// The film records of an export, in order.
class CsvRecordSink {
 public:
  virtual ~CsvRecordSink() = default;
  // Returns false when no more records are wanted: the rows after it are not parsed.
  virtual bool Record(const CsvRecord& record) = 0;

 protected:
  CsvRecordSink() = default;
  CsvRecordSink(const CsvRecordSink&) = default;
  CsvRecordSink& operator=(const CsvRecordSink&) = default;
};

// Parses the rows of an export, in pieces as they are read, and writes the titles in place.
class WatchlistCsv {
 public:
  // Looks at the data from `dataStart` (after any byte order mark) to `filled`; `atEnd` when no
  // more bytes will come.
  static CsvHeaderVerdict Recognise(const char* buffer, std::size_t dataStart, std::size_t filled,
                                    CsvUnits units, bool atEnd);

  // What a column of the film rows holds: the title's name and year, and the facts beside it
  // (kId: IMDb's "Const", the film's identifier).
  enum class Column : std::uint8_t { kOther, kName, kYear, kMinutes, kGenres, kKind, kId };
  static constexpr std::size_t kColumnKinds = 7;
  // Only the first columns are looked at: every export names its own among them.
  static constexpr std::size_t kKnownColumns = 32;
  // The columns of an export's film rows, from its header line, which runs from `dataStart` to
  // `rowsStart` (as Recognise found it). A list export has no film rows until its films' header.
  // This table is the one statement of which column holds what, for both ways of the parse.
  struct Columns {
    bool films = true;
    std::size_t fields = 4;
    std::array<Column, kKnownColumns> holds{Column::kOther, Column::kName, Column::kYear};
    // The column that holds `what`, or SIZE_MAX.
    std::size_t Of(Column what) const;
  };
  static Columns ColumnsOf(const char* buffer, std::size_t dataStart, std::size_t rowsStart);

  // The film records of the rows from `rowsStart` (as Recognise found it) to `end`, where the data
  // end, by the rules the titles are read with, but writing nothing: "Vu !" takes one out.
  static void VisitRecords(const char* buffer, std::size_t dataStart, std::size_t rowsStart,
                           std::size_t end, CsvRecordSink& sink);

  // After Recognise said kExport for the same data. Titles are written from `dataStart` on.
  WatchlistCsv(const char* buffer, std::size_t dataStart, std::size_t rowsStart);

  // Keeps each film's facts in `facts` from now on, before its title is written over its row.
  void ReadFactsInto(ListFacts* facts) { facts_ = facts; }

  // Parses the whole units from Position() to `end` in `buffer` (which may have moved since the
  // last call, with the same content). Returns true when a Ctrl-Z ended the data: Position() is
  // then where it lies, and nothing more is parsed.
  bool Parse(char* buffer, std::size_t end, CsvTitleSink& sink);
  // The data ended at Position(): the last row, if any, ends there.
  void Finish(char* buffer, CsvTitleSink& sink);

  std::size_t Position() const { return position_; }
  // Where the titles written so far end.
  std::size_t TitlesEnd() const { return out_; }

  struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
    bool doubledQuotes = false;
  };
  enum class State { kFieldStart, kUnquoted, kQuoted, kQuoteInQuoted, kAfterQuote, kAfterQuoteCr };
  // The fields of the row being parsed that its title and facts come from, by what they hold (the
  // kOther one takes whatever else is kept).
  using RowFields = std::array<Span, kColumnKinds>;

 private:
  // Recognise(), ColumnsOf() and the constructor are in watchlist_csv_headers.cpp, Parse() and
  // ParseBlocks() in watchlist_csv_blocks.cpp, the byte by byte parse, Finish() and
  // VisitRecords() in watchlist_csv_state_machine.cpp, WriteTitle() and AppendTitle() in
  // watchlist_csv_title_writer.cpp.

  // The byte by byte parse serves the reader, which writes each film row's title over the rows
  // (its sink a CsvTitleSink), and VisitRecords, which hands each film row's record on (its sink a
  // RecordSearch) and may stop: one machine for the rows' rules, a template on what a film row's
  // end does, so that the reader's parse pays nothing for the other use.
  struct RecordSearch {
    CsvRecordSink& sink;
    std::string title;
    bool stopped = false;
  };
  // The reader never stops before the end of its data: its parse holds no check for it.
  template <class Sink>
  static constexpr bool kMayStop = std::is_same_v<Sink, RecordSearch>;

  // Parses blocks of 64 bytes from `p` on while they follow the rules and `end` holds a whole
  // block; returns where it stopped (at a block that breaks the rules, or one that ends with a
  // closing quote, left to the byte by byte way).
  std::size_t ParseBlocks(char* buffer, std::size_t p, std::size_t end, CsvTitleSink& sink);
  // Parses the units from Position() to `end` as Parse does; returns true when a Ctrl-Z ended the
  // data or the search stopped. `Char` is const for a sink that writes nothing.
  template <class Units, class Char, class Sink>
  bool ParseUnits(Char* buffer, std::size_t end, Sink& sink);
  template <class Char, class Sink>
  void FinishRows(Char* buffer, Sink& sink);
  template <class Units>
  void CloseField(std::size_t start, std::size_t end);
  template <class Units, class Char, class Sink>
  void EndRow(Char* buffer, std::size_t contentEnd, std::size_t next, Sink& sink);
  template <class Units>
  void FilmRow(char* buffer, std::size_t contentEnd, std::size_t next, CsvTitleSink& sink);
  template <class Units>
  void FilmRow(const char* buffer, std::size_t contentEnd, std::size_t next, RecordSearch& search);
  // The columns of a list export's films, from the row that announces them on.
  static const Columns& ListFilmsColumns();
  // A film row's end in either way: its facts kept, then its title written over it.
  template <class Units>
  void EndFilm(char* buffer, CsvTitleSink& sink, const RowFields& fields);
  void KeepFacts(const char* buffer, const RowFields& fields);
  template <class Units>
  void WriteTitle(char* buffer, CsvTitleSink& sink, const Span& name, const Span& year);
  // The title WriteTitle would write, without the CR, after `title`.
  static void AppendTitle(const char* buffer, const Span& name, const Span& year,
                          std::string& title);

  // The columns of the film rows; a list export has none until its films' header.
  Columns columns_;
  ListFacts* facts_ = nullptr;

  std::size_t position_ = 0;
  std::size_t end_ = 0;  // of the bytes given to parse
  std::size_t out_ = 0;
  // The row being parsed.
  State state_ = State::kFieldStart;
  std::size_t rowStart_ = 0;
  std::size_t fieldStart_ = 0;
  std::size_t field_ = 0;
  bool doubledQuotes_ = false;
  bool malformed_ = false;
  RowFields fields_{};
};

}  // namespace zapotine
