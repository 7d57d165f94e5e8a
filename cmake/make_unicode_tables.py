#!/usr/bin/env python3
"""Makes the tables of Unicode properties the program needs from the Unicode Character Database.

  make_unicode_tables.py ranges GraphemeBreakProperty.txt emoji-data.txt OUT
      OUT: the initialiser of a sorted table, one entry per run of code points that share a
      Grapheme_Cluster_Break value (Extended_Pictographic counted as one more value), each
      entry written as GraphemeRange(first, GraphemeProperty::Name). Every code point from 0 to
      10FFFF lies in exactly one run, so a run ends where the next begins. The Hangul syllables,
      LV and LVT by turns, make a single HangulSyllable run.

  make_unicode_tables.py ignorables DerivedCoreProperties.txt OUT
      OUT: the initialiser of a sorted table of the runs of Default_Ignorable_Code_Point code
      points (joiners, variation selectors, direction marks, tags), each written as
      {first, last}.

  make_unicode_tables.py cases GraphemeBreakTest.txt OUT
      OUT: the initialiser of a table of Unicode's own test lines, each written as
      {u"<UTF-16 text>"sv, {<boundaries after the start, in UTF-16 units>}, "<the line>"}.

  make_unicode_tables.py keys UnicodeData.txt CaseFolding.txt OUT
      OUT: the tables of the matching key of a name (titles/match_key.cpp says how they are
      read): what each code point becomes once case folded (full folding, statuses C and F),
      canonically decomposed and rid of every character that is not a letter or a number
      (general categories L and N). Before writing them, every code point is looked up in them
      as the program will, and the build stops on any that differs from the rule applied
      directly.

  make_unicode_tables.py key-cases UnicodeData.txt CaseFolding.txt RUNS OTHERS
      The key of every code point by the rule applied directly, for the tests. RUNS: the
      initialiser of a table of runs {first, last, KeyRun::Kind}, each code point of a run its
      own key (kSame), dropped (kNone) or unassigned (kUnassigned: a character this version of
      Unicode does not know, which counts as a neighbour does). OTHERS: the initialiser of a
      table of every other code point with its key, {code point, u"<key>"sv}. The Hangul
      syllables are in neither: the program decomposes them by Unicode's arithmetic.
"""

import bisect
import math
import re
import sys

MAX_CODE_POINT = 0x10FFFF

# Grapheme_Cluster_Break values, spelled as in the data files, and the names the C++ enum uses.
PROPERTY_NAMES = {
    "Other": "Other",
    "CR": "CR",
    "LF": "LF",
    "Control": "Control",
    "Extend": "Extend",
    "ZWJ": "ZWJ",
    "Regional_Indicator": "RegionalIndicator",
    "Prepend": "Prepend",
    "SpacingMark": "SpacingMark",
    "L": "L",
    "V": "V",
    "T": "T",
    "LV": "LV",
    "LVT": "LVT",
    "Extended_Pictographic": "ExtendedPictographic",
    "Hangul_Syllable": "HangulSyllable",
}

# The precomposed Hangul syllables: each LV syllable is followed by its 27 LVT forms, one for each
# trailing consonant.
HANGUL_FIRST = 0xAC00
HANGUL_LAST = 0xD7A3
HANGUL_FORMS = 28

LINE = re.compile(r"^([0-9A-F]{4,6})(?:\.\.([0-9A-F]{4,6}))?\s*;\s*(\w+)\s*(?:#.*)?$")


def ReadRanges(path, wanted):
    """(first, last, value) of every data line whose value is in `wanted`."""
    ranges = []
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            match = LINE.match(line)
            if not match:
                sys.exit(f"{path}:{number}: unreadable line: {line}")
            first = int(match.group(1), 16)
            last = int(match.group(2) or match.group(1), 16)
            value = match.group(3)
            if value in wanted:
                ranges.append((first, last, value))
    return ranges


def PropertyOfEveryCodePoint(propertyFile, emojiFile):
    values = ["Other"] * (MAX_CODE_POINT + 1)
    breakValues = set(PROPERTY_NAMES) - {"Other", "Extended_Pictographic"}
    for first, last, value in ReadRanges(propertyFile, breakValues):
        for codePoint in range(first, last + 1):
            if values[codePoint] != "Other":
                sys.exit(f"U+{codePoint:04X} has two Grapheme_Cluster_Break values")
            values[codePoint] = value
    for first, last, value in ReadRanges(emojiFile, {"Extended_Pictographic"}):
        for codePoint in range(first, last + 1):
            # The rules treat the two properties apart; one value per code point is enough only
            # while no pictograph has a Grapheme_Cluster_Break value of its own.
            if values[codePoint] not in ("Other", "Extended_Pictographic"):
                sys.exit(f"U+{codePoint:04X} is Extended_Pictographic and {values[codePoint]}")
            values[codePoint] = value
    return values


def FoldHangulSyllables(values):
    """One run for the Hangul syllables instead of 800 alternating LV and LVT runs: the program
    tells them apart by their place in the block. Fails if the data ever stops following that."""
    for codePoint in range(HANGUL_FIRST, HANGUL_LAST + 1):
        expected = "LV" if (codePoint - HANGUL_FIRST) % HANGUL_FORMS == 0 else "LVT"
        if values[codePoint] != expected:
            sys.exit(f"U+{codePoint:04X} is {values[codePoint]}, not {expected}")
        values[codePoint] = "Hangul_Syllable"
    for outside in (HANGUL_FIRST - 1, HANGUL_LAST + 1):
        if values[outside] in ("LV", "LVT"):
            sys.exit(f"U+{outside:04X}, outside the syllables block, is {values[outside]}")


def WriteRanges(propertyFile, emojiFile, out):
    values = PropertyOfEveryCodePoint(propertyFile, emojiFile)
    FoldHangulSyllables(values)
    entries = []
    for codePoint, value in enumerate(values):
        if codePoint == 0 or value != values[codePoint - 1]:
            entries.append(f"GraphemeRange(0x{codePoint:04X}, GraphemeProperty::{PROPERTY_NAMES[value]}),")
    text = "// Generated by cmake/make_unicode_tables.py from the Unicode Character Database.\n"
    text += "\n".join(entries) + "\n"
    Write(out, text)


def WriteIgnorables(propertiesFile, out):
    runs = []
    for first, last, _ in sorted(ReadRanges(propertiesFile, {"Default_Ignorable_Code_Point"})):
        if runs and runs[-1][1] + 1 == first:
            runs[-1][1] = last
        else:
            runs.append([first, last])
    text = "// Generated by cmake/make_unicode_tables.py from the Unicode Character Database.\n"
    text += "\n".join(f"{{0x{first:04X}, 0x{last:04X}}}," for first, last in runs) + "\n"
    Write(out, text)


def Utf16Units(codePoint):
    if codePoint < 0x10000:
        return [codePoint]
    codePoint -= 0x10000
    return [0xD800 + (codePoint >> 10), 0xDC00 + (codePoint & 0x3FF)]


def WriteCases(testFile, out):
    cases = []
    with open(testFile, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            rule = line.split("#", 1)[0].strip()
            if not rule:
                continue
            tokens = rule.split()
            units = []
            boundaries = []
            for token in tokens:
                if token == "\u00F7":  # ÷, a boundary
                    boundaries.append(len(units))
                elif token == "\u00D7":  # ×, none
                    pass
                else:
                    units.extend(Utf16Units(int(token, 16)))
            # The text's start is a boundary by definition; the table lists those after it.
            if not boundaries or boundaries[0] != 0:
                sys.exit(f"{testFile}:{number}: a test line must start with a boundary")
            # A hex escape would swallow a following hex digit: each unit is a literal of its own.
            literal = '" u"'.join(f"\\x{unit:04X}" for unit in units)
            listed = ", ".join(str(b) for b in boundaries[1:])
            cases.append(f'{{u"{literal}"sv, {{{listed}}}, "{rule}"}},')
    text = "// Generated by cmake/make_unicode_tables.py from Unicode's GraphemeBreakTest.txt.\n"
    text += "\n".join(cases) + "\n"
    Write(out, text)


# The matching key of a name ------------------------------------------------------------------

PLANE_SIZE = 0x10000
PLANE_COUNT = 17
SURROGATES = range(0xD800, 0xE000)

# Unicode's arithmetic decomposition of the Hangul syllables (HANGUL_FIRST, HANGUL_FORMS above):
# a leading consonant, a vowel and, but for the LV syllables, a trailing consonant.
HANGUL_LEADING_FIRST = 0x1100
HANGUL_VOWEL_FIRST = 0x1161
HANGUL_TRAILING_BEFORE = 0x11A7
HANGUL_VOWELS = 21

# The key tables hold a few kinds of entries, each as small as it can be made; these are their
# limits, which the C++ side states too.
FINAL_KEY_UNITS = 3  # a final key: at most three UTF-16 units
FOLD_RUN_LENGTH_BITS = 10  # a fold run: at most 1024 code points
DENSE_GAP = 32  # dense bases: a gap of more code points than this starts a new range


def IsHangulSyllable(codePoint):
    return HANGUL_FIRST <= codePoint <= HANGUL_LAST


def HangulJamo(codePoint):
    index = codePoint - HANGUL_FIRST
    jamo = [HANGUL_LEADING_FIRST + index // (HANGUL_VOWELS * HANGUL_FORMS),
            HANGUL_VOWEL_FIRST + index % (HANGUL_VOWELS * HANGUL_FORMS) // HANGUL_FORMS]
    if index % HANGUL_FORMS:
        jamo.append(HANGUL_TRAILING_BEFORE + index % HANGUL_FORMS)
    return jamo


def ReadUnicodeData(path):
    """The general category, canonical combining class and canonical decomposition mapping of
    every code point UnicodeData.txt lists, ranges given by their first and last lines included."""
    categories, classes, decompositions = {}, {}, {}
    first = None
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            fields = line.rstrip("\n").split(";")
            if len(fields) != 15:
                sys.exit(f"{path}:{number}: unreadable line: {line}")
            codePoint = int(fields[0], 16)
            name, category, combiningClass, mapping = fields[1], fields[2], int(fields[3]), fields[5]
            if name.endswith(", First>"):
                first = codePoint
                continue
            for each in range(first if name.endswith(", Last>") else codePoint, codePoint + 1):
                categories[each] = category
                classes[each] = combiningClass
            first = None
            # A compatibility mapping starts with its <tag>: only the canonical ones count.
            if mapping and not mapping.startswith("<"):
                decompositions[codePoint] = [int(part, 16) for part in mapping.split()]
    return categories, classes, decompositions


def ReadCaseFolding(path):
    """The full case folding: the mappings of status C (common) and F (full)."""
    folds = {}
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            data = line.split("#", 1)[0].strip()
            if not data:
                continue
            fields = [field.strip() for field in data.split(";")]
            if len(fields) < 3:
                sys.exit(f"{path}:{number}: unreadable line: {line}")
            if fields[1] in ("C", "F"):
                folds[int(fields[0], 16)] = [int(part, 16) for part in fields[2].split()]
    return folds


class KeyRule:
    """The key of one code point by the rule itself: canonically decomposed, case folded,
    decomposed again (Unicode's canonical caseless match, NFD(fold(NFD(x)))), and only its
    letters and numbers kept. A code point at a time is enough: the canonical reordering moves
    only characters of a non-zero combining class, all of them marks, which are dropped."""

    def __init__(self, unicodeDataFile, caseFoldingFile):
        self.categories, classes, self.decompositions = ReadUnicodeData(unicodeDataFile)
        self.folds = ReadCaseFolding(caseFoldingFile)
        for codePoint, combiningClass in classes.items():
            if combiningClass and self.IsKept(codePoint):
                sys.exit(f"U+{codePoint:04X} would be kept and has combining class {combiningClass}")

    def IsAssigned(self, codePoint):
        return codePoint in self.categories

    def IsKept(self, codePoint):
        return self.categories.get(codePoint, "Cn")[0] in "LN"

    def Decomposed(self, codePoint):
        if IsHangulSyllable(codePoint):
            return HangulJamo(codePoint)
        if codePoint not in self.decompositions:
            return [codePoint]
        return [part for each in self.decompositions[codePoint] for part in self.Decomposed(each)]

    def Key(self, codePoint):
        return [last for first in self.Decomposed(codePoint)
                for folded in self.folds.get(first, [first])
                for last in self.Decomposed(folded) if self.IsKept(last)]


class KeyTables:
    """The key of every code point in the tables the program reads: looked up in this order,

    1. kFinalKeys: a code point of the first plane and its whole key (up to three UTF-16 units);
    2. kFoldRuns and kFoldDeltas: runs of code points that fold to themselves plus a delta,
       every one of the run or every other one;
    3. kBases (pairs of the first plane) and kDenseBases (ranges elsewhere, a unit each, with a
       bit telling whether the base lies in the first plane or in the code point's own): the
       code point a folded one becomes once decomposed and rid of its marks;
    4. kKeptToggles and kPlaneToggles: whether what comes out is a letter or a number, as the
       code points of each plane where that changes.
    The Hangul syllables are decomposed by their arithmetic, before any table."""

    def __init__(self, rule):
        self.rule = rule
        finals, foldsTo, bases = {}, {}, {}
        for codePoint, folded in sorted(rule.folds.items()):
            if len(folded) == 1:
                foldsTo[codePoint] = folded[0]
            else:
                finals[codePoint] = rule.Key(codePoint)
        for codePoint in range(MAX_CODE_POINT + 1):
            if codePoint in rule.folds or IsHangulSyllable(codePoint) or codePoint in SURROGATES:
                continue
            key = rule.Key(codePoint)
            if key == [codePoint] or (not key and not rule.IsKept(codePoint)):
                continue
            if len(key) == 1:
                bases[codePoint] = key[0]
            else:
                finals[codePoint] = key
        # A code point that folds to another gets that one's key, unless its own differs.
        for codePoint, folded in foldsTo.items():
            if rule.Key(codePoint) != self.DirectKey(folded, bases):
                finals[codePoint] = rule.Key(codePoint)
        self.MakeBases(bases, finals)
        self.MakeFinals(finals)
        self.MakeFoldRuns({each: to for each, to in foldsTo.items() if each not in finals})
        self.MakeToggles(bases, finals)

    def DirectKey(self, codePoint, bases):
        base = bases.get(codePoint, codePoint)
        return [base] if self.rule.IsKept(base) else []

    def MakeBases(self, bases, finals):
        self.pairs, dense = [], []
        for source, base in sorted(bases.items()):
            # The CJK compatibility ideographs (U+F900 to U+FAFF, and their supplement in the
            # third plane) nearly all have a base: a unit each costs half of a pair each.
            if source < PLANE_SIZE and not 0xF900 <= source <= 0xFAFF and base < PLANE_SIZE:
                self.pairs.append((source, base))
            elif base < PLANE_SIZE or base >> 16 == source >> 16:
                dense.append((source, base))
            elif source < PLANE_SIZE:
                finals[source] = [base]
            else:
                sys.exit(f"U+{source:04X}: its base U+{base:04X} lies in no plane a table holds")
        # Ranges of dense entries, each its first code point, its count and where it starts.
        self.ranges, self.denseUnits, self.denseOwnPlane = [], [], []
        for source, base in dense:
            if not self.ranges or source - (self.ranges[-1][0] + self.ranges[-1][1]) > DENSE_GAP:
                self.ranges.append([source, 0, len(self.denseUnits)])
            last = self.ranges[-1]
            while last[0] + last[1] < source:
                self.denseUnits.append(0)  # no base: the code point is its own
                self.denseOwnPlane.append(False)
                last[1] += 1
            self.denseUnits.append(base & 0xFFFF)
            self.denseOwnPlane.append(base >= PLANE_SIZE)
            last[1] += 1

    def MakeFinals(self, finals):
        self.finals = []
        for source, key in sorted(finals.items()):
            units = [unit for each in key for unit in Utf16Units(each)]
            if source >= PLANE_SIZE or len(units) > FINAL_KEY_UNITS:
                sys.exit(f"U+{source:04X}: a final key must be of the first plane, at most "
                         f"{FINAL_KEY_UNITS} units")
            self.finals.append((source, units))

    def MakeFoldRuns(self, foldsTo):
        """Runs that never overlap: every other code point only where those between fold to
        nothing else, so that the last run starting at or before a code point is the only one
        that can hold it."""
        self.foldRuns = []
        sources = sorted(foldsTo)
        index = 0
        while index < len(sources):
            first = sources[index]
            delta = foldsTo[first] - first
            best = (1, 1)
            for step in (1, 2):
                length = 1
                while True:
                    after = first + length * step
                    if foldsTo.get(after) != after + delta or length == 1 << FOLD_RUN_LENGTH_BITS:
                        break
                    if step == 2 and after - 1 in foldsTo:
                        break
                    length += 1
                if length > best[0]:
                    best = (length, step)
            length, step = best
            self.foldRuns.append((first, length, step, delta))
            index += 1
            while index < len(sources) and sources[index] <= first + (length - 1) * step:
                index += 1

    def MakeToggles(self, bases, finals):
        """Where being a letter or a number changes, for each code point whose answer is asked:
        any that comes out of the lookups above but a final key. An unassigned code point is
        left out, and so counts as the one before it: a character of a later version of Unicode
        is taken as its neighbours are."""
        asked = {}
        for codePoint in range(MAX_CODE_POINT + 1):
            if codePoint in finals or IsHangulSyllable(codePoint):
                continue
            out = self.Based(self.Folded(codePoint))
            if self.rule.IsAssigned(out):
                asked[out] = self.rule.IsKept(out)
        for codePoint in range(HANGUL_FIRST, HANGUL_LAST + 1):
            for jamo in HangulJamo(codePoint):
                asked[jamo] = True
        self.toggles, self.planeToggles = [], []
        for plane in range(PLANE_COUNT):
            self.planeToggles.append(len(self.toggles))
            kept = False
            for low in range(PLANE_SIZE):
                wanted = asked.get(plane << 16 | low)
                if wanted is not None and wanted != kept:
                    self.toggles.append(low)
                    kept = wanted
        self.planeToggles.append(len(self.toggles))

    # The lookups, as the program makes them in titles/match_key.cpp.

    def FinalKey(self, codePoint):
        index = bisect.bisect_left(self.finals, (codePoint,))
        if index < len(self.finals) and self.finals[index][0] == codePoint:
            return self.finals[index][1]
        return None

    def Folded(self, codePoint):
        index = bisect.bisect_right(self.foldRuns, (codePoint, math.inf)) - 1
        if index < 0:
            return codePoint
        first, length, step, delta = self.foldRuns[index]
        offset = codePoint - first
        if offset % step or offset > (length - 1) * step:
            return codePoint
        return codePoint + delta

    def Based(self, codePoint):
        index = bisect.bisect_left(self.pairs, (codePoint,))
        if index < len(self.pairs) and self.pairs[index][0] == codePoint:
            return self.pairs[index][1]
        index = bisect.bisect_right(self.ranges, [codePoint, math.inf]) - 1
        if index < 0 or codePoint >= self.ranges[index][0] + self.ranges[index][1]:
            return codePoint
        slot = self.ranges[index][2] + codePoint - self.ranges[index][0]
        if not self.denseUnits[slot]:
            return codePoint
        plane = codePoint >> 16 if self.denseOwnPlane[slot] else 0
        return plane << 16 | self.denseUnits[slot]

    def IsKept(self, codePoint):
        plane = codePoint >> 16
        toggles = self.toggles[self.planeToggles[plane]:self.planeToggles[plane + 1]]
        return bisect.bisect_right(toggles, codePoint & 0xFFFF) % 2 == 1

    def Key(self, codePoint):
        if IsHangulSyllable(codePoint):
            return [jamo for jamo in HangulJamo(codePoint) if self.IsKept(jamo)]
        final = self.FinalKey(codePoint)
        if final is not None:
            return final
        out = self.Based(self.Folded(codePoint))
        return Utf16Units(out) if self.IsKept(out) else []

    def Check(self):
        """Every assigned code point's key, looked up, against the rule applied directly."""
        for codePoint in range(MAX_CODE_POINT + 1):
            if not self.rule.IsAssigned(codePoint):
                continue
            expected = [unit for each in self.rule.Key(codePoint) for unit in Utf16Units(each)]
            if self.Key(codePoint) != expected:
                sys.exit(f"U+{codePoint:04X}: the tables give {self.Key(codePoint)}, the rule "
                         f"{expected}")
        # The program keeps ASCII letters and digits without looking at the tables.
        for codePoint in range(0x80):
            character = chr(codePoint)
            expected = [ord(character.lower())] if character.isascii() and character.isalnum() else []
            if self.Key(codePoint) != expected:
                sys.exit(f"U+{codePoint:04X}: ASCII's key differs from the tables'")

    def Write(self, out):
        def Hex(value):
            return f"0x{value:04X}"

        def Lines(items, perLine):
            return "\n".join("    " + " ".join(items[at:at + perLine])
                             for at in range(0, len(items), perLine))

        finals = [f"{{{Hex(source)}, {{{', '.join(Hex(unit) for unit in units) or '0'}}}}},"
                  for source, units in self.finals]
        foldRuns = [f"{Hex(first << 11 | (length - 1) << 1 | (step - 1))}u,"
                    for first, length, step, _ in self.foldRuns]
        foldDeltas = [f"{delta}," for _, _, _, delta in self.foldRuns]
        pairs = [f"{{{Hex(source)}, {Hex(base)}}}," for source, base in self.pairs]
        # The C++ side keeps a dense range's count and start, and a plane's first toggle, in 16
        # bits.
        if any(count > 0xFFFF or at > 0xFFFF for _, count, at in self.ranges) or \
                len(self.toggles) > 0xFFFF:
            sys.exit("the dense bases or the toggles outgrow their 16-bit counts")
        ranges = [f"{{{Hex(first)}, {count}, {at}}}," for first, count, at in self.ranges]
        dense = [f"{Hex(unit)}," for unit in self.denseUnits]
        ownPlane = [f"{sum(1 << bit for bit in range(8) if at + bit < len(self.denseOwnPlane) and self.denseOwnPlane[at + bit])},"
                    for at in range(0, len(self.denseOwnPlane), 8)]
        toggles = [f"{Hex(low)}," for low in self.toggles]
        planes = [f"{at}," for at in self.planeToggles]
        text = "// Generated by cmake/make_unicode_tables.py from the Unicode Character Database.\n"
        for declaration, items, perLine in (
                ("constexpr FinalKey kFinalKeys[]", finals, 3),
                ("constexpr std::uint32_t kFoldRuns[]", foldRuns, 8),
                ("constexpr std::int32_t kFoldDeltas[]", foldDeltas, 12),
                ("constexpr BasePair kBases[]", pairs, 6),
                ("constexpr DenseRange kDenseRanges[]", ranges, 4),
                ("constexpr char16_t kDenseBases[]", dense, 12),
                ("constexpr std::uint8_t kDenseInOwnPlane[]", ownPlane, 16),
                ("constexpr std::uint16_t kKeptToggles[]", toggles, 12),
                ("constexpr std::uint16_t kPlaneToggles[]", planes, 12)):
            text += f"{declaration} = {{\n{Lines(items, perLine)}\n}};\n"
        Write(out, text)


def WriteKeys(unicodeDataFile, caseFoldingFile, out):
    tables = KeyTables(KeyRule(unicodeDataFile, caseFoldingFile))
    tables.Check()
    tables.Write(out)


def WriteKeyCases(unicodeDataFile, caseFoldingFile, runsOut, othersOut):
    rule = KeyRule(unicodeDataFile, caseFoldingFile)
    runs, others = [], []
    for codePoint in range(MAX_CODE_POINT + 1):
        if IsHangulSyllable(codePoint):
            continue
        key = rule.Key(codePoint)
        if not rule.IsAssigned(codePoint):
            kind = "kUnassigned"
        elif key == [codePoint]:
            kind = "kSame"
        elif not key:
            kind = "kNone"
        else:
            units = "".join(f"\\x{unit:04X}" for each in key for unit in Utf16Units(each))
            # A hex escape would swallow a following hex digit: each unit is a literal of its own.
            units = '" u"'.join(units[at:at + 6] for at in range(0, len(units), 6))
            others.append(f'{{0x{codePoint:04X}, u"{units}"sv}},')
            continue
        if runs and runs[-1][2] == kind and runs[-1][1] == codePoint - 1:
            runs[-1][1] = codePoint
        else:
            runs.append([codePoint, codePoint, kind])
    header = "// Generated by cmake/make_unicode_tables.py from the Unicode Character Database.\n"
    Write(runsOut, header + "\n".join(f"{{0x{first:04X}, 0x{last:04X}, KeyRun::{kind}}},"
                                      for first, last, kind in runs) + "\n")
    Write(othersOut, header + "\n".join(others) + "\n")


def Write(path, text):
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def main(arguments):
    if len(arguments) == 4 and arguments[0] == "ranges":
        WriteRanges(*arguments[1:])
    elif len(arguments) == 3 and arguments[0] == "ignorables":
        WriteIgnorables(*arguments[1:])
    elif len(arguments) == 3 and arguments[0] == "cases":
        WriteCases(*arguments[1:])
    elif len(arguments) == 4 and arguments[0] == "keys":
        WriteKeys(*arguments[1:])
    elif len(arguments) == 5 and arguments[0] == "key-cases":
        WriteKeyCases(*arguments[1:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
