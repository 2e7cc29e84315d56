/*
 * Derives the error table's name from the exchange file's name, builds the SELECT statements over
 * that table, and turns one error record into text or a line number for display. The statements
 * all take their table from ErrorTableName, and filter and order texts are appended to them as
 * ready clauses. ErrorFileLine returns a 1-based number that ErrorLineText accepts, where 0 gives
 * empty text. Only terrsort keeps state between calls.
 */
#include "forest/errorlist.h"

#include "forest/forestsql.h"

#include "db/checks/zemfields.h"

#include "core/codepage.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "platform/sql/sqlquery.h"

#include <algorithm>

namespace qm {

std::string ErrorTableBase(std::string_view zemFile) {
    // The folder goes first, so a dot in a folder name cannot cut the result; "a.b/AB.C.ZEM" gives
    // "AB". Both slash kinds count as separators.
    const size_t slash = zemFile.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? zemFile : zemFile.substr(slash + 1);
    return std::string(name.substr(0, name.find('.')));
}

std::string ErrorTableName(std::string_view zemFile) {
    return ErrorTableBase(zemFile) + "er.dbf";
}

std::string ErrorListSql(std::string_view zemFile, std::string_view filter) {
    // The filter brings its own leading blank, so it is appended directly after the table name.
    if (filter.empty()) return "select * from " + TableRef(ErrorTableName(zemFile));
    return "select * from " + SqlQuoteName(ErrorTableName(zemFile)) + std::string(filter);
}

std::string ErrorStatsSql(std::string_view zemFile) {
    // Grouping yields rows only for codes that occur; a code without errors is absent, not counted
    // as 0.
    return "select cod,count(*) broj from " + TableRef(ErrorTableName(zemFile)) + "  group by cod";
}

std::string ErrorFilter(int code) {
    return " where cod=" + std::to_string(code);
}

std::string terrsort::Click(terrcolumn column) {
    if (column == terrcolumn::Other) return {};
    // A descending click stores Other as the last column, which makes the next click on the same
    // column ascending again. Clicks on Error, Error, Error give asc, desc, asc. Otdel and Pod
    // share an order clause but count as different columns here, so Pod after Otdel starts
    // ascending.
    ascending_ = column != last_;
    last_ = ascending_ ? column : terrcolumn::Other;
    const char* dir = ascending_ ? "asc" : "desc";
    switch (column) {
    case terrcolumn::Error:
        return std::string("order by t.cod ") + dir + ",t.NOM " + dir + ",t.\"table\" " + dir;
    case terrcolumn::Otdel:
    case terrcolumn::Pod:
        return std::string("order by OTDEL ") + dir + ",POD " + dir;
    case terrcolumn::Line:
        return std::string("order by LINE ") + dir;
    case terrcolumn::Other:
        break;
    }
    return {};
}

std::string ErrorSortedSql(std::string_view zemFile, std::string_view filter, std::string_view order) {
    // The alias t must stay: the order clause for the Error column refers to t.cod, t.NOM and
    // t."table".
    return "select * from " + SqlQuoteName(ErrorTableName(zemFile)) + " t" + std::string(filter) + " " +
           std::string(order);
}

std::string ErrorLineText(const std::vector<std::string>& fileLines, long long line) {
    if (line <= 0 || static_cast<unsigned long long>(line) > fileLines.size()) return {};
    return OemToAnsiStr(fileLines[static_cast<size_t>(line - 1)]);
}

namespace {

// The value of a data line's field as its key: blanks and quotes off, Windows-1251.
std::string KeyOf(std::string_view value) {
    // Blanks are trimmed twice because they may stand outside and inside the quotes. The length
    // test keeps a single quote character from being taken as both the opening and the closing
    // one.
    std::string text = TrimSpaces(std::string(value));
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    return TrimSpaces(OemToAnsiStr(text));
}

// Cuts the next word off the front of text, so repeated calls walk along the line; at the end it
// returns an empty word.
std::string_view NextWord(std::string_view& text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    text.remove_prefix(start);
    const size_t end = std::min(text.find_first_of(" \t"), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

} // namespace

// Scans the file once, tracking the current table and its F lines, and compares each D line of the
// wanted table by column name. The first matching line wins.
long long ErrorFileLine(const std::vector<std::string>& fileLines, const terrrec& rec) {
    if (rec.line > 0) return rec.line;
    if (rec.table < 1 || rec.table > 6 || TrimSpaces(rec.otdel).empty()) return 0;
    const std::string table = TrimSpaces(rec.GroupText());
    const std::string otdel = TrimSpaces(rec.otdel), pod = TrimSpaces(rec.pod);
    // The data test's composition area names the row by its number.
    const std::string number = rec.code == 213 && rec.table == 6 && rec.ipara > 0 ? std::to_string(rec.ipara) : "";
    bool inTable = false;
    std::vector<std::string> fields;
    for (size_t i = 0; i < fileLines.size(); ++i) {
        std::string_view rest = fileLines[i];
        const std::string word = AnsiUpperCase(NextWord(rest));
        if (word == "TABLE") {
            inTable = AnsiUpperCase(NextWord(rest)) == table;
            // Column names belong to one table; names left from the table before would shift the
            // positions used to look up values.
            fields.clear();
        } else if (word == "END_TABLE") {
            inTable = false;
        } else if (inTable && word == "F") {
            fields.push_back(AnsiUpperCase(NextWord(rest)));
        } else if (inTable && word == "D") {
            std::vector<std::string> values;
            // The bound includes rest.size() so that a trailing comma yields a last empty value:
            // "1,2," gives three values.
            for (size_t at = 0; at <= rest.size();) {
                const size_t comma = std::min(rest.find(',', at), rest.size());
                values.push_back(KeyOf(rest.substr(at, comma - at)));
                at = comma + 1;
            }
            // A column the table lacks, or a line too short to reach it, reads as empty, so it
            // matches an error whose pod is empty.
            auto value = [&](std::string_view name) {
                const auto f = std::find(fields.begin(), fields.end(), name);
                const size_t k = size_t(f - fields.begin());
                return f != fields.end() && k < values.size() ? values[k] : std::string();
            };
            if (value("OTDEL") == otdel && value("PODOTDEL") == pod && (number.empty() || value("NUMBER") == number))
                return static_cast<long long>(i + 1);
        }
    }
    return 0;
}

std::string ErrorTableText(const terrrec& rec) {
    if (rec.table == 0) return {};
    const std::string table = TrimSpaces(rec.GroupText());
    const std::string field = ZemFieldShortName(rec.table, rec.nom);
    return field.empty() ? table : table + ", " + field;
}

std::string ErrorRowText(const terrrec& rec) {
    const std::string field = ZemFieldShortName(rec.table, rec.nom);
    if (field.empty() || TrimSpaces(rec.otdel).empty()) return {};
    std::string text = ErrorTableText(rec) + " (" + TrimSpaces(ZemFieldName(rec.table, rec.nom)) + W1251(") на ") +
                       TrimSpaces(rec.otdel);
    if (!TrimSpaces(rec.pod).empty()) text += "/" + TrimSpaces(rec.pod);
    if (rec.code == 213 && rec.table == 6 && rec.ipara > 0) text += W1251(", ред ") + std::to_string(rec.ipara);
    if (rec.code == 213) {
        const std::string value = FloatToStrOrEmpty(rec.rpara);
        // An empty number text is shown as "0", so the row always ends in a value after the colon.
        text += ": " + (value.empty() ? std::string("0") : value);
    }
    return text;
}

} // namespace qm
