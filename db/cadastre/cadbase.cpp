/*
 * Opens the dBASE tables of one land territory and gives them common key searches, row appends and
 * column access. Init builds the file name and opens the table; the Seek methods then place the
 * cursor by way of a tag, and AppendRow makes a row when a key is absent. A tcadreader or
 * tcadwriter works on the row under the cursor and remembers a failure, so a caller can run
 * through many columns and test once at the end. The free functions classify object numbers and
 * convert texts.
 */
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
    // The name takes the full arguments, not the members cut above: "44149" and "KE" give
    // "44149KE".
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
    // SetIndex runs only when another tag is active, so repeated searches do not switch tags.
    return DbfSameName(Table().IndexName(), TagNames().front()) || Table().SetIndex(TagNames().front()).ok();
}

bool tcaddbfile::SeekNumber(double key) {
    if (!UseFirstTag()) return false;
    // False covers an absent key as well as a failed search; an error from FindKey is also
    // recorded.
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
        // The row number is noted before the tag changes and gone back to only after a hit.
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

bool tcadreader::Text(int f, std::string& out) {
    if (!Ok(f)) return false;
    // Leading blanks of a character column survive here; Trimmed removes them too.
    out = std::string(t_.Field(f).kind == DbfKind::Numeric ? t_.Text(f) : DbfTrimRight(t_.Raw(f)));
    return true;
}

bool tcadreader::Trimmed(int f, std::string& out) {
    if (!Ok(f)) return false;
    out = TrimSpaces(t_.Text(f));
    return true;
}

bool tcadreader::Number(int f, double& out) {
    if (!Ok(f)) return false;
    if (t_.Field(f).kind == DbfKind::Character) {
        // A character column yields a whole number only and never sets failed_, unlike a damaged
        // numeric one.
        out = static_cast<double>(LeadingInt(t_.Text(f)));
        return true;
    }
    const DbfNumber n = t_.GetNumber(f);
    if (n.state == DbfRead::Bad) {
        failed_ = true;
        return false;
    }
    // A field that is neither readable nor damaged, such as an empty one, counts as 0.
    out = n.state == DbfRead::Ok ? n.value : 0.0;
    return true;
}

bool tcadreader::Int64(int f, int64_t& out) {
    double v = 0;
    if (!Number(f, v)) return false;
    const double r = std::nearbyint(v);
    // The negated test also catches NaN. The limit lies just below 2^63 (about 9.223e18), so the
    // cast below cannot overflow.
    if (!(std::fabs(r) < 9.2e18)) {
        failed_ = true;
        return false;
    }
    out = static_cast<int64_t>(r);
    return true;
}

bool tcadreader::Int(int f, int32_t& out) {
    int64_t v = 0;
    if (!Int64(f, v)) return false;
    // Out of range fails the reader and leaves out as it was, where a narrowing cast would store a
    // wrong number.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        failed_ = true;
        return false;
    }
    out = static_cast<int32_t>(v);
    return true;
}

bool tcadreader::Single(int f, float& out) {
    double v = 0;
    if (!Number(f, v)) return false;
    out = static_cast<float>(v);
    return true;
}

bool tcadreader::TextInt(int f, int32_t& out) {
    if (!Ok(f)) return false;
    if (t_.Field(f).kind == DbfKind::Numeric) return Int(f, out);
    const int64_t v = LeadingInt(t_.Text(f));
    // Here an out-of-range number in a character column becomes 0 and the reader goes on, unlike
    // in Int.
    out = v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max() ? 0
                                                                                             : static_cast<int32_t>(v);
    return true;
}

bool tcadreader::Bool(int f, bool& out) {
    if (!Ok(f)) return false;
    out = t_.GetBool(f).value_or(false);
    return true;
}

bool tcadreader::Char(int f, char& out) {
    if (!Ok(f)) return false;
    const std::string_view s = t_.Text(f);
    out = s.empty() ? ' ' : s.front();
    return true;
}

bool tcadreader::Date(int f, std::string& out) {
    if (!Ok(f)) return false;
    out = GetDateFieldText(t_, f);
    return true;
}

// ---- tcadwriter ------------------------------------------------------------------------------

bool tcadwriter::Edit() {
    DbfTable& t = Table();
    // A freshly appended row is in insert state and takes writes as it is.
    if (t.State() == DbfState::Edit || t.State() == DbfState::Insert) return true;
    SetStatus(t.Edit());
    return !Failed();
}

const Status& tcadwriter::Finish() {
    const DbfState state = Table().State();
    // When Edit failed there is nothing to post, and its status is returned unchanged.
    if (state == DbfState::Edit || state == DbfState::Insert) (void)Post();
    return status();
}

// ---- conversions -----------------------------------------------------------------------------

std::string ReplaceHashByNumero(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '#') c = static_cast<char>(0xB9);
    return out;
}

int32_t ImtypeOf(int64_t nomke) {
    // The larger multiple must be tested first, as it is also a multiple of 100: 12000000 gives 1,
    // 12000300 gives 2, 12000305 gives 3. Zero gives 1.
    if (nomke % 1000000 == 0) return 1;
    if (nomke % 100 == 0) return 2;
    return 3;
}

bool IsParcelNumber(int64_t nomke) {
    return nomke % 100 == 0 && nomke % 1000000 != 0;
}

const std::string& CadLayerCode(int row) {
    static const std::array<std::string, 6> kCodes = {"KE", "RG", "PM", "PK", "SK", "LE"};
    // A row outside 1 to 6 throws std::out_of_range; row 0 turns into a huge index and is caught
    // as well.
    return kCodes.at(static_cast<size_t>(row - 1));
}

} // namespace qm
