#include "db/cadastre/cadbase.h"

#include "platform/dbase/dbreport.h"

#include "core/engine.h"
#include "core/filehelpers.h"
#include "core/textutil.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

namespace qm {

// ---- tcaddbfile ------------------------------------------------------------------------------

void tcaddbfile::Init(const std::string& ekatte, const std::vector<std::string>& tags, const std::string& code,
                      const std::string& folder) {
    const std::string dir = SplitFileName(folder).folder;
    // The codes are known before the table opens (the structure checks may name them).
    ekatte_ = ekatte.substr(0, 8);
    code_ = code.substr(0, 3);
    tdbfile::Init(dir + TerritoryFileCode(ekatte) + code, tags);
}

std::string TerritoryFileCode(std::string_view ekatte) {
    std::string code(ekatte);
    for (char& c : code)
        if (c == '/' || c == '\\' || c == '.') c = '_';
    return code;
}

int tcaddbfile::Col(std::string_view name) const {
    return Table().Active() ? Table().FieldIndex(name) : -1;
}

int tcaddbfile::ColumnWidth(std::string_view name) const {
    const int f = Col(name);
    return f < 0 ? 0 : Table().Field(f).width;
}

bool tcaddbfile::UseFirstTag() {
    if (TagNames().empty()) return false;
    return DbfSameName(Table().IndexName(), TagNames().front()) || Table().SetIndex(TagNames().front()).ok();
}

bool tcaddbfile::SeekNumber(double key) {
    if (!UseFirstTag()) return false;
    Result<bool> r = Table().FindKey({key});
    if (!r.ok()) SetError(r.status());
    return r.ok() && r.value();
}

bool tcaddbfile::SeekText(std::string_view key) {
    if (!UseFirstTag()) return false;
    Result<bool> r = Table().FindKey({std::string(key)});
    if (!r.ok()) SetError(r.status());
    return r.ok() && r.value();
}

bool tcaddbfile::SeekOnTag(size_t tag, const DbfValue& key) {
    if (tag >= TagNames().size()) return false;
    bool found = false;
    if (Table().SetIndex(TagNames()[tag]).ok()) {
        Result<bool> r = Table().FindKey({key});
        if (!r.ok()) SetError(r.status());
        found = r.ok() && r.value();
    }
    // The first tag is the active one again; the cursor stays on the row found.
    if (tag != 0) {
        const uint32_t recno = Table().RecNo();
        const bool had = Table().HasRecord();
        (void)Table().SetIndex(TagNames()[0]);
        if (found && had) Table().GoTo(recno);
    }
    return found;
}

bool tcaddbfile::AppendRow() {
    Status st = Table().Append();
    if (!st.ok()) {
        SetError(st);
        return false;
    }
    return true;
}

void tcaddbfile::ReportWriteError(const Status& status, const std::string& suffix) {
    SetError(status);
    DbReport("", status.message() + suffix);
}

// ---- tcadreader ------------------------------------------------------------------------------

void tcadreader::Text(int f, std::string& out, size_t maxLength) {
    if (!Ok(f)) return;
    out = std::string(t_.Field(f).kind == DbfKind::Numeric ? t_.Text(f) : DbfTrimRight(t_.Raw(f)));
    if (out.size() > maxLength) out.resize(maxLength);
}

void tcadreader::Trimmed(int f, std::string& out) {
    if (!Ok(f)) return;
    out = TrimSpaces(t_.Text(f));
}

void tcadreader::Number(int f, double& out) {
    if (!Ok(f)) return;
    if (t_.Field(f).kind == DbfKind::Character) {
        out = static_cast<double>(LeadingInt(t_.Text(f)));
        return;
    }
    const DbfNumber n = t_.GetNumber(f);
    if (n.state == DbfRead::Bad) {
        failed_ = true;
        return;
    }
    out = n.state == DbfRead::Ok ? n.value : 0.0;
}

void tcadreader::Int64(int f, int64_t& out) {
    double v = 0;
    const bool before = failed_;
    Number(f, v);
    if (!Ok(f) || failed_ != before) return;
    const double r = std::nearbyint(v);
    if (std::fabs(r) < 9.2e18)
        out = static_cast<int64_t>(r);
    else
        failed_ = true;
}

void tcadreader::Int(int f, int32_t& out) {
    int64_t v = out;
    const bool before = failed_;
    Int64(f, v);
    if (!Ok(f) || failed_ != before) return;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        failed_ = true;
    else
        out = static_cast<int32_t>(v);
}

void tcadreader::Single(int f, float& out) {
    double v = 0;
    const bool before = failed_;
    Number(f, v);
    if (Ok(f) && failed_ == before) out = static_cast<float>(v);
}

void tcadreader::TextInt(int f, int32_t& out) {
    if (!Ok(f)) return;
    if (t_.Field(f).kind == DbfKind::Numeric) {
        Int(f, out);
        return;
    }
    const int64_t v = LeadingInt(t_.Text(f));
    out = v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max() ? 0
                                                                                             : static_cast<int32_t>(v);
}

void tcadreader::Bool(int f, bool& out) {
    if (!Ok(f)) return;
    out = t_.GetBool(f).value_or(false);
}

void tcadreader::Char(int f, char& out) {
    if (!Ok(f)) return;
    const std::string_view s = t_.Text(f);
    out = s.empty() ? ' ' : s.front();
}

void tcadreader::Date(int f, std::string& out, size_t maxLength) {
    if (!Ok(f)) return;
    out = GetDateFieldText(t_, f);
    if (out.size() > maxLength) out.resize(maxLength);
}

// ---- tcadwriter ------------------------------------------------------------------------------

bool tcadwriter::Edit() {
    if (t_.State() == DbfState::Edit || t_.State() == DbfState::Insert) return true;
    status_ = t_.Edit();
    return status_.ok();
}

void tcadwriter::Put(int f, const DbfValue& value) {
    if (f < 0 || Failed()) return;
    status_ = t_.SetValue(f, value);
}

void tcadwriter::Text(int f, std::string_view value) {
    Put(f, std::string(value));
}

void tcadwriter::Number(int f, double value) {
    if (f >= 0 && t_.Field(f).kind == DbfKind::Character) {
        Put(f, DbfNumberText(value));
        return;
    }
    Put(f, value);
}

void tcadwriter::Bool(int f, bool value) {
    Put(f, value);
}

void tcadwriter::Blank(int f) {
    Put(f, DbfValue{});
}

void tcadwriter::Date(int f, std::string_view text) {
    if (f < 0 || Failed()) return;
    SetDateFieldText(t_, f, text);
}

const Status& tcadwriter::Finish() {
    if (t_.State() != DbfState::Edit && t_.State() != DbfState::Insert) return status_;
    if (Failed()) {
        t_.Cancel();
        return status_;
    }
    status_ = t_.Post();
    if (!status_.ok()) t_.Cancel();
    return status_;
}

// ---- conversions -----------------------------------------------------------------------------

std::string DateText(const DbfDate& date) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", date.day, date.month, date.year);
    return buf;
}

std::string TodayDateText() {
    const std::chrono::year_month_day d = Engine().Today();
    return DateText({static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                     static_cast<int>(static_cast<unsigned>(d.day()))});
}

bool ParseDateText(std::string_view text, DbfDate& out) {
    const std::string t = TrimSpaces(text);
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    for (char c : t) {
        if (c == '.') {
            if (++part > 2) return false;
            continue;
        }
        if (c < '0' || c > '9') return false;
        if (++digits[part] > 4) return false;
        parts[part] = parts[part] * 10 + (c - '0');
    }
    if (part != 2 || digits[0] == 0 || digits[0] > 2 || digits[1] == 0 || digits[1] > 2 || digits[2] != 4) return false;
    const DbfDate d{parts[2], parts[1], parts[0]};
    if (!IsValidDbfDate(d)) return false;
    out = d;
    return true;
}

std::string GetDateFieldText(const DbfTable& table, int field) {
    if (field < 0 || !table.HasRecord()) return {};
    const std::string raw = TrimSpaces(table.Text(field));
    if (raw.empty()) return {};
    const DbfDateRead d = table.GetDate(field);
    if (d.state == DbfRead::Ok) return DateText(d.date);
    if (d.state == DbfRead::Null) return {};
    return raw;
}

void SetDateFieldText(DbfTable& table, int field, std::string_view text) {
    if (field < 0) return;
    DbfDate d;
    Status st;
    if (!text.empty() && ParseDateText(text, d)) {
        st = table.Field(field).kind == DbfKind::Date ? table.SetValue(field, d) : table.SetValue(field, DateText(d));
        if (st.ok()) return;
    }
    // An empty text, a text that names no day, or a date the column cannot take.
    (void)table.SetValue(field, DbfValue{});
}

int64_t LeadingInt(std::string_view text) {
    const std::string t = TrimSpaces(text);
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    int64_t v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        if (v > (std::numeric_limits<int64_t>::max() - 9) / 10) break; // stops before an overflow
        v = v * 10 + (t[i] - '0');
    }
    return negative ? -v : v;
}

std::string SqlDateLiteral(std::string_view text) {
    auto part = [&](size_t from, size_t count) -> int64_t {
        if (from >= text.size()) return 0;
        return LeadingInt(text.substr(from, count));
    };
    const int64_t day = part(0, 2);
    const int64_t month = part(3, 2);
    const int64_t year = part(6, 100);
    if (year <= 0 || month < 1 || month > 12 || day < 1) return "null";
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int64_t last = kDays[static_cast<size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
    if (day > last) return "null";
    char buf[64];
    std::snprintf(buf, sizeof buf, "'%02d.%02d.%lld'", static_cast<int>(day), static_cast<int>(month),
                  static_cast<long long>(year));
    return buf;
}

std::string ReplaceHashByNumero(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '#') c = static_cast<char>(0xB9);
    return out;
}

int32_t ImtypeOf(int64_t nomke) {
    if (nomke % 1000000 == 0) return 1;
    if (nomke % 100 == 0) return 2;
    return 3;
}

bool IsParcelNumber(int64_t nomke) {
    return nomke % 100 == 0 && nomke % 1000000 != 0;
}

const std::string& CadLayerCode(int row) {
    static const std::array<std::string, 6> kCodes = {"KE", "RG", "PM", "PK", "SK", "LE"};
    return kCodes.at(static_cast<size_t>(row - 1));
}

} // namespace qm
