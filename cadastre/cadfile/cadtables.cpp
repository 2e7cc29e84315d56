/*
 * Reads one TABLE block into typed values and hands its data rows to a row reader. The dispatcher
 * looks up the expected fields for the table and file version, builds a table object and runs its
 * loop. F lines collect the declared fields, the first D line binds them to the expected ones, and
 * D lines refill the declared values before the row reader is called. The row reader asks by
 * expected position, which the binding turns into a declared column, so the order of columns in
 * the file does not matter. A bad row costs that row; a stopped reader ends the loop.
 */
#include "cadastre/cadfile/cadtables.h"

#include "cadastre/cadfile/cadvalues.h"
#include "core/codepage.h"
#include "core/feedback.h"
#include "core/textutil.h"
#include "db/tables/datetext.h"

#include <cstdio>
#include <exception>

namespace qm {

namespace {

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

std::string WithoutBlanks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

} // namespace

std::string CadToday() {
    return TodayDateText();
}

std::vector<tmyfield> FieldList(std::string_view text) {
    std::vector<tmyfield> out;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        // Without a comma the search gives npos and the whole remainder is taken as the last item.
        // "?NOMAP C 20" becomes an optional NOMAP of type C, width 20 and 0 decimals; "N 8.3"
        // gives width 8 and 3 decimals.
        std::string item(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        tmyfield f;
        std::string name = CutCadWord(item);
        if (name.starts_with("?")) {
            f.optional = true;
            name.erase(0, 1);
        }
        f.name = name;
        const std::string type = CutCadWord(item);
        f.type = type.empty() ? 'C' : type[0];
        const std::string size = CutCadWord(item);
        const size_t dot = size.find('.');
        f.width = std::atoi(size.substr(0, dot).c_str());
        f.decimals = dot == std::string::npos ? 0 : std::atoi(size.substr(dot + 1).c_str());
        out.push_back(std::move(f));
    }
    return out;
}

tcadtable::tcadtable(TinCadfile& reader, std::string name, std::vector<tmyfield> fields, int count, trowreader row)
    : r(reader), Name(std::move(name)), fields_(std::move(fields)), count_(count), row_(std::move(row)) {
    // The count may be smaller than the list, which leaves the last fields unbound and unchecked.
    // It must not be larger, because CheckFields indexes fields_ up to it.
    if (count_ > int(fields_.size())) count_ = int(fields_.size());
}

void tcadtable::CheckFields() {
    // Has to run after the last accepted F line and before the first row is read. Each expected
    // field gets the index of the first declared field of the same name, or -1; a second
    // declaration of that name is never bound.
    bound_.assign(fields_.size(), -1);
    for (int i = 0; i < count_; ++i)
        for (size_t d = 0; d < declared_.size(); ++d)
            if (declared_[d].name == Upper(fields_[size_t(i)].name)) {
                bound_[size_t(i)] = int(d);
                break;
            }
    const std::string head = W1251("Tаблица ") + Name;
    for (int i = 0; i < count_; ++i) {
        const tmyfield& f = fields_[size_t(i)];
        // An optional field was bound above like the others, so its value can be read; it is just
        // spared the messages.
        if (f.optional) continue;
        if (bound_[size_t(i)] < 0) {
            r.WriteProtocol(head + W1251("- липсващо поле ") + f.name);
            // Going on would use the index -1 below.
            continue;
        }
        // Differences are reported but do not stop the table: values are later read by the type
        // the file declared, not by the expected one.
        const tdeclared& d = declared_[size_t(bound_[size_t(i)])];
        // The published format gives the issuer code as a short integer.
        const bool typeOk = d.type == f.type || (f.name == "DOCIZD" && f.type == 'C' && d.type == 'S');
        if (!typeOk) r.WriteProtocol(head + W1251(" - грешен тип на поле ") + f.name);
        if (d.width != f.width) r.WriteProtocol(head + W1251(" - грешна дължина на поле ") + f.name);
        if (d.decimals != f.decimals) r.WriteProtocol(head + W1251(" - грешни десетични знаци на поле ") + f.name);
    }
}

void tcadtable::Read() {
    std::string line;
    bool data = false;
    while (r.NextLine(line)) {
        std::string rest(TrimCadLeft(line));
        const std::string word = CutCadWord(rest);
        if (word.empty()) continue;
        if (Upper(word) == "END_TABLE") return;
        if (word == "F") {
            // A late F line is dropped. Adding it would change the columns after bound_ was built
            // from them.
            if (data) {
                r.WriteProtocol(W1251("Дефинирани полета след данни в таблица ") + Name);
                continue;
            }
            tdeclared d;
            d.name = Upper(CutCadWord(rest));
            const std::string type = CutCadWord(rest);
            d.type = type.empty() ? ' ' : type[0];
            // A missing width or decimals word leaves 0 here, and CheckFields then reports the
            // difference if the expected field has another size.
            int32_t w = 0, dec = 0;
            (void)ParseCadInt(CutCadWord(rest), w);
            (void)ParseCadInt(CutCadWord(rest), dec);
            d.width = w;
            d.decimals = dec;
            declared_.push_back(std::move(d));
            continue;
        }
        if (word == "D") {
            if (!data) {
                CheckFields();
                data = true;
            }
            // Set before the values are looked at, so each message about this row can name its
            // line.
            DataRow = int(r.LineNo);
            std::string values = r.ToMik(rest);
            // Checked before any column is cut: with an unbalanced quote the column limits are
            // uncertain, so the row is dropped whole and its reader never sees half of it.
            if (CadQuoteLeftOpen(values)) {
                r.WriteProtocol(W1251("Tаблица ") + Name + W1251(" - незатворени кавички на ред ") +
                                std::to_string(DataRow) + W1251(": редът е пропуснат"));
                continue;
            }
            // Every declared column is assigned on each row. If five are declared and the row
            // holds three values, the last two become empty instead of keeping those of the row
            // before.
            for (tdeclared& d : declared_) {
                d.value = values.empty() ? std::string() : CutQuotedField(values);
            }
            try {
                row_(*this);
            } catch (const tbadcadvalue& bad) {
                r.WriteProtocol(W1251("Tаблица ") + Name + W1251(" - грешна стойност \"") + OemToAnsiStr(bad.word) +
                                W1251("\" на ред ") + std::to_string(DataRow) + W1251(": редът е пропуснат"));
            } catch (const std::exception& e) {
                // One bad row costs that row, not the rest of the table.
                r.WriteProtocol(W1251("Tаблица ") + Name + W1251(" - грешка на ред ") + std::to_string(DataRow) + ": " +
                                e.what());
            }
            // A row that could not be written ends the table and the reading.
            if (r.Stopped()) return;
            continue;
        }
        // A first word other than END_TABLE, F or D lands here; F and D count in capitals only.
        // The line is shown and the table goes on.
        r.WriteProtocol(W1251("Грешен ред в таблица ") + Name);
        r.WriteProtocol(OemToAnsiStr(r.ToMik(line)));
    }
}

bool tcadtable::Declared(int i) const {
    // Also false before CheckFields has run, since bound_ is still empty then. Row readers may
    // therefore ask for a position that just newer versions have and get an empty value.
    return i >= 1 && i <= count_ && size_t(i - 1) < bound_.size() && bound_[size_t(i - 1)] >= 0;
}

std::string tcadtable::Raw(int i) const {
    if (!Declared(i)) return {};
    // Two steps lead to the value: position 3 looks at bound_[2], and if that holds 5 the value is
    // the one of the sixth declared field.
    return TrimSpaces(declared_[size_t(bound_[size_t(i - 1)])].value);
}

std::string tcadtable::Text(int i) const {
    if (!Declared(i)) return {};
    const std::string ansi = OemToAnsiStr(Raw(i));
    if (declared_[size_t(bound_[size_t(i - 1)])].type == 'C') return UnquoteCadValue(ansi);
    // Types other than C are unquoted only when quotes stand at both ends; the length test keeps a
    // single quote from passing as a pair. The second trim removes blanks that were inside the
    // quotes.
    return TrimSpaces(ansi.size() >= 2 && ansi.front() == '"' && ansi.back() == '"' ? UnquoteCadValue(ansi) : ansi);
}

std::string tcadtable::NoBlanks(int i) const {
    return WithoutBlanks(Text(i));
}

int32_t tcadtable::Int(int i) const {
    const std::string t = NoBlanks(i);
    if (t.empty()) return 0;
    int32_t v = 0;
    if (ParseCadInt(t, v)) return v;
    double d = 0;
    // A decimal text is accepted and cut towards zero, so "12.7" gives 12. The range is tested
    // first because converting a double that does not fit is undefined.
    if (ParseCadDouble(t, d) && d > -2147483648.0 && d < 2147483648.0) return static_cast<int32_t>(d);
    throw tbadcadvalue{Raw(i)};
}

int64_t tcadtable::Int64(int i) const {
    const std::string t = NoBlanks(i);
    if (t.empty()) return 0;
    int64_t v = 0;
    // No decimal fallback here, unlike Int: "12.0" is refused, since a double cannot hold every
    // 64-bit number exactly.
    if (!ParseCadInt64(t, v)) throw tbadcadvalue{Raw(i)};
    return v;
}

double tcadtable::Double(int i) const {
    const std::string t = NoBlanks(i);
    if (t.empty()) return 0;
    double v = 0;
    if (!ParseCadDouble(t, v)) throw tbadcadvalue{Raw(i)};
    return v;
}

bool tcadtable::Bool(int i) const {
    const std::string t = Text(i);
    return !t.empty() && (t[0] == '1' || t[0] == 'T' || t[0] == 't');
}

char tcadtable::First(int i) const {
    const std::string t = Text(i);
    return t.empty() ? ' ' : t[0];
}

std::string tcadtable::Date(int i) const {
    const std::string t = NoBlanks(i);
    if (t.find('.') == std::string::npos) return t;
    int32_t part[3] = {0, 0, 0};
    std::string rest = t;
    for (int k = 0; k < 3; ++k) {
        const size_t dot = rest.find('.');
        (void)ParseCadInt(rest.substr(0, dot), part[k]);
        rest = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
    }
    // A missing or unreadable day or month gives an empty date. The limits also keep the result at
    // ten characters, which fits the buffer and is the length DataType tests for.
    if (part[0] <= 0 || part[1] <= 0 || part[0] > 99 || part[1] > 99 || part[2] < 0 || part[2] > 9999) return {};
    // Years below 100 are taken as years of the 1900s: "5.3.98" becomes "05.03.1998".
    if (part[2] < 100) part[2] += 1900;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", part[0], part[1], part[2]);
    return buffer;
}

char tcadtable::DataType(int beg, int end) const {
    if (r.Version < 400) return ' ';
    const std::string b = Date(beg), e = Date(end);
    // The order of the tests decides: no begin date gives '1' whatever the end date says, an open
    // end gives a blank, and an end date of today or earlier gives '5'.
    if (b.empty()) return '1';
    if (e.empty()) return ' ';
    // Compared as year, month, day.
    auto key = [](const std::string& d) {
        // "31.12.1999" becomes "19991231", so comparing the strings compares the dates. A date of
        // another length is compared as written.
        return d.size() == 10 ? d.substr(6, 4) + d.substr(3, 2) + d.substr(0, 2) : d;
    };
    return key(e) <= key(CadToday()) ? '5' : ' ';
}

// --- The dispatcher of the ".CAD" tables ---

void TinCadfile::ReadTable(std::string rest) {
    const std::string name = Upper(CutCadWord(rest));
    TableName = name;
    if (name.empty()) {
        // The lines of a table that is not read must still be consumed, or the caller would meet
        // them as if they stood outside a block.
        SkipUntil("END_TABLE");
        return;
    }
    if (!Zeml()) {
        SkipUntil("END_TABLE");
        return;
    }
    std::vector<tmyfield> fields;
    int count = 0;
    tcadtable::trowreader row;
    std::string messageName;
    const size_t at = LineNo;
    // On false the message name tells why: "?" without a row reader is an unknown table, "-" a
    // table without a field list for this version, anything else is skipped silently. Version 420
    // is printed as "4.20" from 420 / 100, 20 / 10 and 420 % 10.
    if (!MakeCadTable(*this, name, Version, ForestMode, fields, count, row, messageName)) {
        if (!row && messageName == "?")
            WriteProtocol(W1251("Непозната таблица ") + OemToAnsiStr(name) + W1251(" на ред ") + std::to_string(at));
        else if (messageName == "-")
            WriteProtocol(W1251("Таблица ") + name + W1251(" на версия ") + std::to_string(Version / 100) + "." +
                          std::to_string(Version % 100 / 10) + std::to_string(Version % 10) +
                          W1251(" няма описание на полетата и е пропусната"));
        SkipUntil("END_TABLE");
        return;
    }
    tcadtable table(*this, messageName, std::move(fields), count, std::move(row));
    table.Read();
}

} // namespace qm
