/*
 * Turns the rows of a condition grid into one SELECT, and carries the same rows to and from text
 * lines and files. For the statement, each row's two bounds pass through BoundSql, and the clauses
 * are joined from left to right into a single string. For storage, ConditionLines writes rows as
 * lines that CutLine and ApplyConditionLines take apart again, while the save and load functions
 * handle only bytes and line ends. Loading yields lines, not rows, so a caller passes them on to
 * ApplyConditionLines. Failures come back as a Status with a Windows-1251 message.
 */
#include "forest/queryconditions.h"

#include "forest/querycatalogue.h"

#include "core/codepage.h"
#include "core/numtext.h"
#include "core/replacefile.h"
#include "core/textutil.h"
#include "db/forest/keys.h"
#include "forest/forestsql.h"
#include "platform/sql/sqlquery.h"

#include <fstream>

namespace qm {

namespace {

// The row is the grid's own number, counted from 1, and the typed text is shown as the user wrote
// it, with its comma, not as converted for the statement.
Status NotANumber(int row, const tdefssql& field, bool lower, std::string_view typed) {
    return Status(1, W1251("Ред ") + std::to_string(row) + W1251(", поле \"") + field.Caption +
                         W1251(lower ? "\": долната граница \"" : "\": горната граница \"") + std::string(typed) +
                         W1251("\" не е число."));
}

// A bound as it enters the statement; empty for none.
Result<std::string> BoundSql(const tdefssql& field, std::string_view typed, int row, bool lower,
                             char decimalSeparator) {
    // Blanks alone count as no bound. The trimmed text decides that and feeds keys and numbers,
    // but an ordinary text field is quoted from the untrimmed text, so blanks typed around it stay
    // part of the value.
    const std::string_view trimmed = Trim(typed);
    if (trimmed.empty()) return std::string();
    switch (field.Kind) {
    case tsqlkind::Text:
        if (field.Name == "POD") return SqlQuote(PodKey(trimmed));
        if (field.Name == "OTDEL") return SqlQuote(OtdelKey(trimmed));
        return SqlQuote(typed);
    case tsqlkind::Integer:
        // Numbers enter the statement unquoted, so this check is what keeps other text out of the
        // SQL.
        if (!IsWholeNumberText(trimmed)) return NotANumber(row, field, lower, trimmed);
        return std::string(trimmed);
    case tsqlkind::Real: {
        std::string value(trimmed);
        // With a comma as separator "12,5" becomes "12.5" before the check. With a point as
        // separator the text reaches the check unchanged.
        if (decimalSeparator != '.') ReplaceChar(value, ',', '.');
        if (!IsPointNumberText(value)) return NotANumber(row, field, lower, trimmed);
        return value;
    }
    }
    // Reached only for a Kind outside the three cases, which then counts as having no bound.
    return std::string();
}

// The pieces of a line cut at ";", blanks at the start of each rest removed.
std::vector<std::string> CutLine(std::string_view line) {
    // Gives four pieces whatever the line holds, so callers may index 0 to 3 unchecked. "A; B ;c"
    // gives "A", "B ", "c" and "": blanks before a piece go, those behind it stay. Text after a
    // fourth ";" is dropped.
    std::vector<std::string> pieces;
    for (int i = 0; i < 4; ++i) {
        const size_t cut = line.find(';');
        pieces.emplace_back(line.substr(0, cut));
        if (cut == std::string_view::npos) {
            // An emptied line makes the remaining rounds add empty pieces.
            line = {};
        } else {
            line = TrimLeft(line.substr(cut + 1));
        }
    }
    return pieces;
}

std::string Shown(const std::string& fileName) {
    return MessageName(fileName);
}

} // namespace

// A bad bound in any row that has a field fails the whole statement; the first one found is
// reported, the lower bound before the upper.
Result<std::string> makezaqvka(const tconditions& rows, std::string_view organisationCode, char decimalSeparator) {
    std::string conditions;
    for (size_t r = 0; r < rows.size(); ++r) {
        const tconditionrow& row = rows[r];
        const tdefssql* field = PodField(row.Field);
        if (!field) continue;
        // Counts skipped rows too, so the number in a message matches the row the user sees.
        const int number = int(r) + 1;
        // The first condition that enters takes no connector, as the first row's does.
        const std::string connector = conditions.empty() ? std::string() : ConnectorSql(row.Connector);
        Result<std::string> lower = BoundSql(*field, row.Lower, number, true, decimalSeparator);
        if (!lower.ok()) return lower.status();
        Result<std::string> upper = BoundSql(*field, row.Upper, number, false, decimalSeparator);
        if (!upper.ok()) return upper.status();
        const std::string& l = lower.value();
        const std::string& u = upper.value();
        const std::string& n = field->Name;
        std::string clause = connector + " ";
        // Compares the bounds as converted, not as typed: "5" and " 5" in an integer field are
        // equal and give "=". Two empty bounds are equal as well, and ask for rows where the field
        // has no value.
        if (l == u) {
            clause += l.empty() ? n + " IS NULL" : n + "=" + l;
        } else if (!l.empty() && !u.empty()) {
            clause += n + ">=" + l + " AND " + n + "<=" + u;
        } else if (!u.empty()) {
            clause += n + "<=" + u;
        } else {
            // Only the lower bound can be set here, since the case of two empty bounds was taken
            // above.
            clause += n + ">=" + l;
        }
        // A connector that opens a bracket, as "OR NOT (" does, needs it closed after the clause;
        // with a range inside, the NOT then covers both halves.
        if (connector.find('(') != std::string::npos) clause += ")";
        // The connectors join left to right as the user reads them: what stands before one
        // is bracketed, or the database would join AND before OR.
        if (!conditions.empty()) conditions = "(" + conditions + ")";
        // For rows A, OR B, AND C the text grows from "A" to "(A) OR B" to "((A) OR B) AND C",
        // apart from extra blanks.
        conditions += " " + clause;
    }
    // An empty string is a success without a statement, so the caller must test for it before
    // running anything.
    if (conditions.empty()) return std::string();
    return "SELECT OTDEL,POD,AREA,XA,TU,VT,VG,VP,VS FROM " + TableRef(std::string(organisationCode) + "po.dbf") +
           " where " + conditions;
}

std::vector<std::string> ConditionLines(const tconditions& rows) {
    std::vector<std::string> lines;
    lines.reserve(rows.size());
    for (const tconditionrow& row : rows) {
        const tdefssql* field = PodField(row.Field);
        // Stores the field by name, not by number; PodFieldNumber turns the name back into a
        // number when the line is applied.
        lines.push_back(row.Connector + ";" + (field ? field->Name : std::string()) + ";" + row.Lower + ";" +
                        row.Upper);
    }
    return lines;
}

std::vector<int> RowsWithoutField(const tconditions& rows) {
    std::vector<int> out;
    for (size_t r = 0; r < rows.size(); ++r) {
        // Uses the same PodField test by which makezaqvka skips a row, so the list names exactly
        // the rows missing from the statement.
        if (!PodField(rows[r].Field)) out.push_back(int(r) + 1);
    }
    return out;
}

void ApplyConditionLines(tconditions& rows, const std::vector<std::string>& lines) {
    if (rows.empty()) rows.emplace_back();
    // The first row survives with its contents, so a blank first line, or no lines at all, leaves
    // it as it was.
    rows.resize(1);
    for (size_t k = 0; k < lines.size(); ++k) {
        // Grows before the blank test, so a blank line still gets a row, with default values. The
        // reference to the row is taken after this, because resizing may move the rows.
        if (rows.size() < k + 1) rows.resize(k + 1);
        if (Trim(lines[k]).empty()) continue;
        const std::vector<std::string> pieces = CutLine(lines[k]);
        tconditionrow& row = rows[k];
        row.Connector = pieces[0];
        // PodFieldNumber gives 0 for a name it does not know, and the row then keeps its field.
        if (const int number = PodFieldNumber(pieces[1]); number != 0) row.Field = number;
        row.Lower = pieces[2];
        row.Upper = pieces[3];
    }
}

Status SaveConditionFile(const std::string& fileName, const tconditions& rows) {
    // The whole content is built in memory first and handed over in one write. No rows give an
    // empty file.
    std::string bytes;
    for (const std::string& line : ConditionLines(rows))
        bytes += line + "\r\n";
    if (!WriteFileReplacing(fileName, bytes).ok()) {
        return Status(1, W1251("Файлът ") + Shown(fileName) + W1251(" не може да бъде записан."));
    }
    return Status();
}

Result<std::vector<std::string>> LoadConditionFile(const std::string& fileName) {
    // Binary mode delivers CR and LF as they stand in the file, which the line-end handling below
    // relies on.
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return Status(1, W1251("Файлът ") + Shown(fileName) + W1251(" не може да бъде прочетен."));
    std::string current;
    std::vector<std::string> lines;
    auto endLine = [&]() -> Status {
        // Tested before adding, so exactly kMaxConditionLines lines pass and the next one fails,
        // without reading the rest of the file.
        if (lines.size() == kMaxConditionLines) {
            return Status(1, W1251("Файлът ") + Shown(fileName) + W1251(" има повече от ") +
                                 std::to_string(kMaxConditionLines) + W1251(" реда (ред ") +
                                 std::to_string(lines.size() + 1) + W1251(") и не е заявка."));
        }
        lines.push_back(std::move(current));
        // A moved-from string has no guaranteed content, so it is cleared before the next line
        // collects in it.
        current.clear();
        return Status();
    };
    char c = 0;
    bool afterCr = false;
    while (in.get(c)) {
        // A CR has already ended the line, so the LF of a CR LF pair is swallowed. Without this
        // each such pair would add an empty line and shift the rows after it.
        if (c == '\n' && afterCr) {
            afterCr = false;
            continue;
        }
        afterCr = c == '\r';
        if (c == '\r' || c == '\n') {
            if (Status s = endLine(); !s.ok()) return s;
            continue;
        }
        // The cast matters: Cyrillic letters in Windows-1251 lie above 0x7F and are negative where
        // char is signed, so they would pass for control characters.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
            return Status(1, W1251("Файлът ") + Shown(fileName) + W1251(" не е файл със заявка (ред ") +
                                 std::to_string(lines.size() + 1) + W1251(")."));
        }
        current += c;
    }
    // The loop also ends on a read error; bad() tells that from the normal end of the file.
    if (in.bad()) return Status(1, W1251("Файлът ") + Shown(fileName) + W1251(" не може да бъде прочетен."));
    // Keeps a last line that has no line end; a file that ends with one gets no extra empty line.
    if (!current.empty()) {
        if (Status s = endLine(); !s.ok()) return s;
    }
    return lines;
}

} // namespace qm
