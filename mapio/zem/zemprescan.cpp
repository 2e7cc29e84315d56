/*
 * Walks the file twice, first by bytes for its text extent and stray control bytes, then by lines
 * for its blocks, and gathers the findings in one record that the message functions below turn
 * into wording. The line walk hands a single cursor to a helper for each block, and the helper
 * moves it past the block's END line, so the outer loop goes on with what follows. An END line
 * that never comes uses up the rest of the file. The message functions only read the record, so
 * the scan has to run first.
 */
#include "mapio/zem/zemprescan.h"

#include "core/codepage.h"
#include "core/textutil.h"
#include "mapio/zem/zemformat.h"
#include "mapio/zem/zemtext.h"

#include <algorithm>

namespace qm::zem {

namespace {

// Skips lines up to the one whose first word is endWord; false when the file ends first.
bool SkipTo(tzemlines& lines, std::string_view endWord) {
    // The end line is consumed too. A block that begins before it goes unnoticed: after a LAYER
    // without END_LAYER, a following TABLE is skipped as part of the layer.
    std::string_view line;
    while (lines.Next(line)) {
        std::string_view rest = Trim(line);
        if (CutWord(rest) == endWord) return true;
    }
    return false;
}

// Remembers the first block the file ends inside.
void BlockEnded(tzemprescan& scan, bool ended, std::string_view firstLine, int32_t number) {
    if (ended || scan.OpenBlockLine != 0) return;
    scan.OpenBlock = std::string(Trim(firstLine).substr(0, 60));
    scan.OpenBlockLine = number;
}

// A byte of a text file in the DOS code page: not NUL nor a control byte other than tab,
// line and page ends, and the end-of-file mark.
bool TextByte(unsigned char c) {
    // The parameter is unsigned so that bytes from 0x80 up, the letters of the DOS code page,
    // compare as large values and pass; as negative chars they would fail the first test.
    return c >= 0x20 || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0x1A;
}

void ScanHeader(tzemlines& lines, tzemprescan& scan) {
    std::string date, planDate;
    // A flag rather than a test for empty text: a PLANDATE line with nothing after it still takes
    // precedence over DATE, whichever comes first.
    bool planDateSeen = false;
    std::string_view line;
    while (lines.Next(line)) {
        std::string_view rest = TrimLeft(line);
        const std::string_view key = CutWord(rest);
        if (key == "END_HEADER") {
            scan.Date = planDateSeen ? planDate : date;
            return;
        }
        if (key == "DATE") {
            date = std::string(rest);
        } else if (key == "PLANDATE") {
            planDate = std::string(rest);
            planDateSeen = true;
        } else if (key == "REFERENCE" && scan.ReferenceLine == 0) {
            double northing = 0, easting = 0;
            if (!ReadZemReference(rest, northing, easting)) {
                scan.ReferenceLine = lines.Number();
                scan.Reference = std::string(TrimRight(rest).substr(0, 80));
            }
        } else if (key == "VERSION" && !scan.VersionRefused) {
            // The match is exact, so "2.1" is refused. The first refusal ends the reading of
            // versions, but a known one read earlier stays: 2.10 followed by 3.00 leaves both
            // KnownVersion and VersionRefused set.
            const std::string_view value = CutWord(rest);
            if (value == "2.10" || value == "2.11") {
                scan.KnownVersion = std::string(value);
            } else {
                scan.VersionRefused = true;
                scan.Version = std::string(value.substr(0, 40));
            }
        }
    }
    // Reached only when the lines run out before END_HEADER; Date then keeps the value it had
    // before this block.
    scan.HeaderEnded = false;
}

bool ScanPodotdeli(tzemlines& lines, tzemprescan& scan) {
    std::string_view line;
    while (lines.Next(line)) {
        std::string_view rest = Trim(line);
        const std::string_view word = CutWord(rest);
        if (word == "END_TABLE") return true;
        // Once a code is found the rows are still read through, because the result must tell
        // whether END_TABLE comes.
        if (word != "D" || !scan.Code.empty()) continue;
        CutComma(rest);
        const std::string dl = TrimSpaces(UnquoteStr(CutComma(rest)));
        // The length is in bytes of the DOS text. A row with a code of another length is passed
        // over and the next D row is tried.
        if (dl.size() == 2) scan.Code = dl;
    }
    return false;
}

} // namespace

tzemprescan ZemPrescan(std::string_view bytes) {
    tzemprescan scan;
    int32_t lineNo = 1;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (scan.BinaryLine == 0 && !TextByte(byte)) scan.BinaryLine = lineNo;
        if (c == '\n')
            ++lineNo;
        else if (byte > ' ' && byte != 0x1A)
            scan.LastLine = lineNo;
    }
    // A file of NUL bytes alone has no text line but does have a BinaryLine, so it does not count
    // as empty.
    scan.Empty = scan.LastLine == 0 && scan.BinaryLine == 0;
    tzemlines lines(bytes);
    std::string_view line;
    while (lines.Next(line)) {
        std::string_view rest = Trim(line);
        const std::string_view first = line;
        // Taken before a helper moves the cursor, so that an open block is reported with the line
        // that began it.
        const int32_t number = lines.Number();
        const std::string_view word = CutWord(rest);
        if (word == "HEADER" || word == "LAYER" || word == "CONTROL" || word == "TABLE") ++scan.Blocks;
        if (word == "HEADER") {
            // Set at the first header only; a later header that ends properly must not hide an
            // earlier one that did not.
            if (!scan.HasHeader) scan.HeaderEnded = true;
            scan.HasHeader = true;
            ScanHeader(lines, scan);
        } else if (word == "LAYER") {
            if (CutWord(rest) == "LESO") scan.HasForestLayer = true;
            BlockEnded(scan, SkipTo(lines, "END_LAYER"), first, number);
        } else if (word == "CONTROL") {
            BlockEnded(scan, SkipTo(lines, "END_CONTROL"), first, number);
        } else if (word == "TABLE") {
            const std::string_view name = CutWord(rest);
            if (!name.empty()) scan.Tables.emplace_back(name.substr(0, 40));
            if (name == "PODOTDELI") {
                scan.HasPodotdeli = true;
                BlockEnded(scan, ScanPodotdeli(lines, scan), first, number);
            } else {
                BlockEnded(scan, SkipTo(lines, "END_TABLE"), first, number);
            }
        }
    }
    return scan;
}

std::string ZemMissingCodeText(const tzemprescan& scan, std::string_view shownName) {
    const std::string file = W1251("Файлът ") + std::string(shownName);
    // The order of the tests matters: an empty file also has no blocks, and a file cut off before
    // PODOTDELI also lacks that table, so the more telling cause is tested first.
    if (scan.Empty) return file + W1251(" е празен.");
    if (scan.Blocks == 0)
        return file + W1251(" е повреден или не е ZEM файл: в него няма нито един блок HEADER, LAYER или TABLE.");
    if (scan.OpenBlockLine != 0) return W1251("Липсва код на ДГС: ") + ZemCutText(scan, shownName);
    if (scan.BinaryLine != 0)
        return W1251("Липсва код на ДГС: ") + file + W1251(" е повреден: на ред ") + std::to_string(scan.BinaryLine) +
               W1251(" има байтове, които не са текст.");
    if (!scan.HasPodotdeli)
        return W1251("Липсва код на ДГС: ") + file + W1251(" няма таблица PODOTDELI (непълен или повреден файл).");
    return W1251("Липсва код на ДГС");
}

std::string ZemCutText(const tzemprescan& scan, std::string_view shownName) {
    return W1251("Файлът ") + std::string(shownName) + W1251(" е прекъснат на ред ") + std::to_string(scan.LastLine) +
           W1251(": блокът ") + OemToAnsiStr(scan.OpenBlock) + W1251(" от ред ") + std::to_string(scan.OpenBlockLine) +
           W1251(" няма край.");
}

std::vector<std::string> ZemMissingTables(const tzemprescan& scan) {
    std::vector<std::string> missing;
    if (scan.KnownVersion.empty() || !scan.HasForestLayer) return missing;
    // What the writer of those versions writes after PODOTDELI, in its order.
    for (const int kind : {TableSections, TablePodotdeli1, TableWoodtype, TableComposite}) {
        const std::string_view name = TableName(kind);
        // A table counts as present wherever it stands in the file, even when its block is the one
        // cut off, since its name is recorded before its rows are skipped.
        if (std::find(scan.Tables.begin(), scan.Tables.end(), name) == scan.Tables.end()) missing.emplace_back(name);
    }
    return missing;
}

std::string ZemMissingTablesQuestion(const tzemprescan& scan, std::string_view shownName,
                                     const std::vector<std::string>& missing) {
    std::string names;
    for (const std::string& name : missing)
        names += (names.empty() ? "" : ", ") + name;
    // The list is expected to hold at least one name; an empty one would give the plural wording
    // with no names.
    const bool one = missing.size() == 1;
    return W1251("Файлът ") + std::string(shownName) + W1251(" (версия ") + scan.KnownVersion +
           W1251(") свършва на ред ") + std::to_string(scan.LastLine) +
           (one ? W1251(" без таблица ") : W1251(" без таблиците ")) + names +
           (one ? W1251(". Ако е прекъснат, данните от нея няма да бъдат внесени.")
                : W1251(". Ако е прекъснат, данните от тях няма да бъдат внесени."));
}

std::string ZemReferenceRefused(int32_t line, std::string_view rest) {
    return W1251("Грешна отправна точка на ред ") + std::to_string(line) + ": REFERENCE " + OemToAnsiStr(rest);
}

std::string ZemProjectYear(std::string_view date) {
    std::string text(date);
    // Each call drops one leading field: "12.05.2003" becomes "05.2003", then "2003".
    CutFieldAtChar(text, '.');
    CutFieldAtChar(text, '.');
    return text.substr(0, 4);
}

bool ZemLooksUtf8(std::string_view bytes) {
    const tutf8scan scan = ScanUtf8(bytes);
    // Validity alone is not enough, since a file of plain ASCII passes it as well; a Cyrillic
    // letter has to be found too.
    return scan.valid && scan.cyrillic;
}

} // namespace qm::zem
