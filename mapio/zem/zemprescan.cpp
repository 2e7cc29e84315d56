#include "mapio/zem/zemprescan.h"

#include "core/codepage.h"
#include "core/textutil.h"
#include "mapio/zem/zemtext.h"

namespace qm::zem {

namespace {

// Skips lines up to the one whose first word is endWord.
void SkipTo(tzemlines& lines, std::string_view endWord) {
    std::string_view line;
    while (lines.Next(line)) {
        std::string_view rest = Trim(line);
        if (CutWord(rest) == endWord) return;
    }
}

void ScanHeader(tzemlines& lines, tzemprescan& scan) {
    std::string date, planDate;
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
            const std::string_view value = CutWord(rest);
            if (value != "2.10" && value != "2.11") {
                scan.VersionRefused = true;
                scan.Version = std::string(value.substr(0, 40));
            }
        }
    }
    scan.HeaderEnded = false;
}

void ScanPodotdeli(tzemlines& lines, tzemprescan& scan) {
    std::string_view line;
    while (lines.Next(line)) {
        std::string_view rest = Trim(line);
        const std::string_view word = CutWord(rest);
        if (word == "END_TABLE") return;
        if (word != "D" || !scan.Code.empty()) continue;
        CutComma(rest);
        const std::string dl = TrimSpaces(UnquoteStr(CutComma(rest)));
        if (dl.size() == 2) scan.Code = dl;
    }
}

} // namespace

tzemprescan ZemPrescan(std::string_view bytes) {
    tzemprescan scan;
    tzemlines lines(bytes);
    std::string_view line;
    while (lines.Next(line)) {
        std::string_view rest = Trim(line);
        const std::string_view word = CutWord(rest);
        if (word == "HEADER") {
            if (!scan.HasHeader) scan.HeaderEnded = true;
            scan.HasHeader = true;
            ScanHeader(lines, scan);
        } else if (word == "LAYER") {
            SkipTo(lines, "END_LAYER");
        } else if (word == "CONTROL") {
            SkipTo(lines, "END_CONTROL");
        } else if (word == "TABLE") {
            if (CutWord(rest) == "PODOTDELI")
                ScanPodotdeli(lines, scan);
            else
                SkipTo(lines, "END_TABLE");
        }
    }
    return scan;
}

std::string ZemReferenceRefused(int32_t line, std::string_view rest) {
    return W1251("Грешна отправна точка на ред ") + std::to_string(line) + ": REFERENCE " + OemToAnsiStr(rest);
}

std::string ZemProjectYear(std::string_view date) {
    std::string text(date);
    CutFieldAtChar(text, '.');
    CutFieldAtChar(text, '.');
    return text.substr(0, 4);
}

} // namespace qm::zem
