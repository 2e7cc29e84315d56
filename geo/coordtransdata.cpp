/*
 * Turns the text of the stored conversions into checked polynomial records and a list of problem
 * messages. ReadCoordTransData loads the file whole and passes it to ParseCoordTransData, which
 * feeds a Parser line by line and takes the result from Finish. The Parser is a small state
 * machine: pending_ is empty between records, filled by "record", changed by the key lines and
 * emptied by "end". A fault does not stop the parse; it marks the pending record, and only
 * unmarked records reach the output. Checks that depend on several lines wait for "end", so keys
 * may come in any order.
 */
#include "geo/coordtransdata.h"

#include "core/codepage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <system_error>

namespace qm {

namespace {

// The file holds at most a few dozen records; anything larger is not this file.
constexpr std::uintmax_t MaxFileBytes = 1 << 20;

// Splits at runs of blanks and tabs, so no token is ever empty. The tokens are views into the line
// and must not outlive its text.
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The whole token as a finite number; "inf" and "nan" are none.
std::optional<long double> StrictNumber(std::string_view token) {
    // from_chars accepts a leading '-' but not a '+', so the plus is dropped first.
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    // From a terminated copy: from_chars of a long double reads "inf" and "nan" through
    // strtold, which looks past the end of a text that has no NUL after it.
    const std::string copy(token);
    long double value = 0;
    const auto [ptr, ec] = std::from_chars(copy.data(), copy.data() + copy.size(), value);
    // The pointer test refuses a number with something after it: "1.5x" stops at the x and gives
    // no value. A number too large for the type fails through ec.
    if (ec != std::errc() || ptr != copy.data() + copy.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Whole tokens only, without a plus sign or a fraction: "4" reads, "+4" and "4.0" do not. "-1"
// does read, and is left to the pair check to refuse.
std::optional<int> StrictInt(std::string_view token) {
    int value = 0;
    const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (ec != std::errc() || ptr != token.data() + token.size()) return std::nullopt;
    return value;
}

// The parts of a message, joined.
std::string Cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts)
        out.append(part);
    return out;
}

std::string Quoted(std::string_view text) {
    return Cat({"\"", text, "\""});
}

std::string PairText(int source, int target) {
    return Cat({std::to_string(source), " -> ", std::to_string(target)});
}

// One record being read: the values as written, checked when its "end" arrives.
struct PendingRecord {
    int line = 0; // line of "record"
    // Set by Problem and never cleared: one fault anywhere in the record keeps it out of the
    // result at "end".
    bool faulty = false;
    StoredCoordRecord rec;
    std::vector<std::string> seenKeys;
};

class Parser {
public:
    explicit Parser(const std::string& fileName) : fileName_(fileName) {}

    void Line(int lineNo, std::string_view line) {
        lineNo_ = lineNo;
        // The comment goes first and takes a carriage return after it along; the next step handles
        // lines without a comment. Tokens does not split at '\r', so a line "end\r" would
        // otherwise not match "end".
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> tokens = Tokens(line);
        if (tokens.empty()) return;
        const std::string_view key = tokens.front();
        // There is at least one token here, so the pointer past the key is valid; a key standing
        // alone gives an empty span.
        const std::span<const std::string_view> values(tokens.data() + 1, tokens.size() - 1);

        if (key == "record") {
            StartRecord(values);
        } else if (key == "end") {
            EndRecord();
        } else if (!pending_) {
            Problem(Cat({Quoted(key), " извън запис (липсва \"record\")"}));
        } else {
            Value(key, values);
        }
    }

    CoordTransData Finish() {
        // Text that stops inside a record loses that record: it is reported, and never joins
        // data_. The result is moved out, so a parser serves for one text.
        if (pending_) ReportUnclosed();
        return std::move(data_);
    }

private:
    // The single way to report a fault. It uses lineNo_ for the position and also marks the
    // pending record, if there is one, so a caller need not do so.
    void Problem(const std::string& textUtf8) {
        data_.problems.push_back(W1251(Cat({fileName_, ", ред ", std::to_string(lineNo_), ": ", textUtf8})));
        if (pending_) pending_->faulty = true;
    }

    // The record being read has no "end"; named at the line that started it.
    void ReportUnclosed() {
        // Problem reads the line from lineNo_, so the starting line is put there for the one
        // message and the current line restored afterwards.
        const int line = lineNo_;
        lineNo_ = pending_->line;
        Problem(Cat({"записът ", PairText(pending_->rec.source, pending_->rec.target), " не е затворен с \"end\""}));
        lineNo_ = line;
    }

    void StartRecord(std::span<const std::string_view> values) {
        // Must come before emplace, which discards the unclosed record together with its values.
        if (pending_) ReportUnclosed();
        pending_.emplace();
        pending_->line = lineNo_;
        coefficientCounts_.clear();
        const std::optional<int> source = values.size() == 2 ? StrictInt(values[0]) : std::nullopt;
        const std::optional<int> target = values.size() == 2 ? StrictInt(values[1]) : std::nullopt;
        // The record stays pending though its numbers are unusable. Its key lines are then still
        // checked as part of it, and its "end" closes it, instead of each being reported as
        // outside a record.
        if (!source || !target) {
            Problem("след \"record\" се очакват два номера на координатни системи");
            return;
        }
        pending_->rec.source = *source;
        pending_->rec.target = *target;
        if (!IsStoredCoordPair(*source, *target))
            Problem(Cat({"за двойката ", PairText(*source, *target), " не се съхраняват коефициенти"}));
    }

    void Value(std::string_view key, std::span<const std::string_view> values) {
        StoredCoordRecord& r = pending_->rec;
        for (const std::string& seen : pending_->seenKeys)
            if (seen == key) {
                Problem(Cat({Quoted(key), " е зададен повторно"}));
                return;
            }
        // Noted before the values are checked, so a second line with the same key counts as a
        // repeat even when the first one was faulty.
        pending_->seenKeys.emplace_back(key);

        // All values are read before any is stored; a token that is no number leaves the record's
        // fields unchanged.
        std::vector<long double> numbers;
        for (std::string_view token : values) {
            const std::optional<long double> value = StrictNumber(token);
            if (!value) {
                Problem(Cat({Quoted(token), " след ", Quoted(key), " не е число"}));
                return;
            }
            numbers.push_back(*value);
        }

        auto expect = [&](size_t count) {
            if (numbers.size() == count) return true;
            Problem(Cat({"след ", Quoted(key), " се очакват ", std::to_string(count), " числа, а са ",
                         std::to_string(numbers.size())}));
            return false;
        };
        auto coefficients = [&](tcoordtrans::Coefficients& set) {
            // Only counts that no "terms" value could allow are refused here. A count such as 6 is
            // merely noted, because "terms" may still follow; EndRecord compares the two.
            if (numbers.empty() || numbers.size() > set.size()) {
                expect(static_cast<size_t>(r.terms));
                return;
            }
            coefficientCounts_.emplace_back(std::string(key), numbers.size());
            // Coefficients beyond those given keep their initial 0.
            for (size_t i = 0; i < numbers.size(); ++i)
                set[i] = numbers[i];
        };

        if (key == "terms") {
            if (!expect(1)) return;
            const long double t = numbers[0];
            // Comparing before the cast refuses a fraction such as 6.5, which the cast would cut
            // to 6. Small whole numbers are exact in a long double, so the equality test is
            // reliable.
            if (t != 3 && t != 6 && t != 10 && t != 15) {
                Problem("\"terms\" трябва да е 3, 6, 10 или 15");
                return;
            }
            r.terms = static_cast<int>(t);
        } else if (key == "source_origin") {
            if (!expect(2)) return;
            r.x0 = numbers[0];
            r.y0 = numbers[1];
        } else if (key == "target_origin") {
            if (!expect(2)) return;
            r.X0 = numbers[0];
            r.Y0 = numbers[1];
        } else if (key == "window_min") {
            if (!expect(4)) return;
            std::copy(numbers.begin(), numbers.end(), r.windowMin.begin());
        } else if (key == "window_max") {
            if (!expect(4)) return;
            std::copy(numbers.begin(), numbers.end(), r.windowMax.begin());
        } else if (key == "forward_northing") {
            coefficients(r.forwardNorthing);
        } else if (key == "forward_easting") {
            coefficients(r.forwardEasting);
        } else if (key == "inverse_northing") {
            coefficients(r.inverseNorthing);
        } else if (key == "inverse_easting") {
            coefficients(r.inverseEasting);
        } else {
            Problem(Cat({"непознат ключ ", Quoted(key)}));
        }
    }

    void EndRecord() {
        if (!pending_) {
            Problem("\"end\" без \"record\"");
            return;
        }
        const StoredCoordRecord& r = pending_->rec;
        const std::string pair = PairText(r.source, r.target);
        // Each set must have been noted, with exactly as many coefficients as the final value of
        // "terms". With "terms 6", a set of 10 is reported, and so is a set of 6 when "terms" is
        // absent and the default 15 applies.
        for (const char* set : {"forward_northing", "forward_easting", "inverse_northing", "inverse_easting"}) {
            bool found = false;
            for (const auto& [key, count] : coefficientCounts_) {
                if (key != set) continue;
                found = true;
                if (count != static_cast<size_t>(r.terms))
                    Problem(Cat({"в записа ", pair, " ", Quoted(set), " има ", std::to_string(count),
                                 " коефициента, а \"terms\" е ", std::to_string(r.terms)}));
            }
            if (!found) Problem(Cat({"в записа ", pair, " липсва ", Quoted(set)}));
        }
        // Equal limits pass. One message is enough, so the loop stops at the first reversed pair
        // of limits.
        for (int i = 0; i < 4; ++i)
            if (r.windowMin[i] > r.windowMax[i]) {
                Problem(Cat({"в записа ", pair, " долната граница на прозореца е над горната"}));
                break;
            }
        // Only accepted records are compared: the first sound record of a pair wins, and a sound
        // one may still follow a faulty one for the same pair.
        for (const StoredCoordRecord& earlier : data_.records)
            if (earlier.source == r.source && earlier.target == r.target) {
                Problem(Cat({"записът ", pair, " е зададен повторно"}));
                break;
            }
        // r refers into pending_, so the copy has to be made before the reset.
        if (!pending_->faulty) data_.records.push_back(r);
        pending_.reset();
        coefficientCounts_.clear();
    }

    std::string fileName_;
    int lineNo_ = 0;
    std::optional<PendingRecord> pending_;
    // Key and number of coefficients for each set read in the current record. It lives outside
    // PendingRecord, so StartRecord and EndRecord both clear it; leftovers would count towards the
    // next record.
    std::vector<std::pair<std::string, size_t>> coefficientCounts_;
    CoordTransData data_;
};

} // namespace

// For example 2 -> 9 is accepted, while 2 -> 2, 3 -> 1 and 3 -> 10 are not.
bool IsStoredCoordPair(int source, int target) {
    // The 1970 zones to every later 1970 zone and to the 1950, 1930 and UTM zones (1970 K9 ->
    // Sofia is derived from 1970 K9 -> 1950 zone 8, not stored).
    if (source >= 0 && source <= 3) return target > source && target <= 9;
    return (source == 4 && target == 8) || (source == 8 && target == 10) || (source == 4 && target == 10);
}

CoordTransData ParseCoordTransData(std::string_view text, const std::string& fileName) {
    Parser parser(fileName);
    // An editor may have put the UTF-8 byte-order mark before the first line.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int lineNo = 0;
    // Lines count from 1, blank and comment lines included, to agree with an editor. A last line
    // without a newline is still parsed, and a final newline adds no extra line.
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        const std::string_view line = text.substr(0, eol);
        parser.Line(++lineNo, line);
        if (eol == std::string_view::npos) break;
        text.remove_prefix(eol + 1);
    }
    return parser.Finish();
}

CoordTransData ReadCoordTransData(const std::filesystem::path& file) {
    CoordTransData result;
    const std::string name = file.string();
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        result.problems.push_back(W1251(Cat({"Липсва файлът с коефициентите на трансформациите ", name})));
        return result;
    }
    // Tested before the buffer is allocated, since the buffer takes the size reported by the file
    // system.
    if (size > MaxFileBytes) {
        result.problems.push_back(W1251(Cat({"Файлът ", name, " е твърде голям (", std::to_string(size),
                                             " байта, допустими ", std::to_string(MaxFileBytes), ")"})));
        return result;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<size_t>(size), '\0');
    // A read that delivers fewer bytes than the size taken earlier fails and is reported, so a
    // partly filled buffer is not parsed. An empty file reads successfully and gives neither
    // records nor problems.
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        result.problems.push_back(W1251(Cat({"Файлът ", name, " не може да се прочете"})));
        return result;
    }
    // Messages about single lines carry just the file name, whereas those about the file as a
    // whole give the path as passed in.
    return ParseCoordTransData(text, file.filename().string());
}

} // namespace qm
