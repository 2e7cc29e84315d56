/*
 * Answers whether a code of a land territory is still referred to, by reading columns of that
 * territory's DBF tables row by row. CodeUnused and ListCodeUnused each turn their argument into a
 * list of table and column pairs, NoneUses walks that list, and Used scans one table and compares
 * with SameCode. A table that fails to read ends the walk with its error, so a failure is not
 * mistaken for an unused code. FindPlanByOrder instead sends its search values as bound parameters
 * and relies on ReadPlanDate to check the typed date first.
 */
#include "cadastre/codelists.h"

#include "cadastre/cadcards.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/textutil.h"
#include "db/tables/datetext.h"
#include "platform/dbase/dbferror.h"
#include "platform/sql/sqlquery.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace qm {

namespace {

// One place a code is used: the table's suffix after the territory code, its column, and
// whether only parcel rows (IMTYPE 2) count.
struct tuse {
    // Appended directly to the territory code to form the file name: code 12345 with "ke.dbf"
    // gives "12345ke.dbf".
    const char* suffix;
    const char* field;
    bool parcelsOnly = false;
};

// Compares byte by byte. The cast to unsigned char matters because std::tolower is undefined for
// negative values, which Windows-1251 letters can be where char is signed.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Reads the trimmed text as a number, provided strtod consumes all of it. " 0012 " gives 12, while
// "12A" stops at the A and gives nothing, as does a blank text.
std::optional<double> AsNumber(std::string_view text) {
    const std::string t = TrimSpaces(text);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size()) return std::nullopt;
    return v;
}

// Codes meet as numbers when both read as numbers ("0012" and 12), else as trimmed texts.
bool SameCode(std::string_view stored, std::string_view code) {
    const std::optional<double> a = AsNumber(stored);
    const std::optional<double> b = AsNumber(code);
    // Doubles hold whole numbers exactly up to 2^53, so a ten-digit code compares without
    // rounding. If one side is no number, the texts decide: "012A" and "12A" stay different.
    if (a && b) return *a == *b;
    return TrimSpaces(stored) == TrimSpaces(code);
}

// Whether a row of the table uses the code. The column is read whole and compared here,
// so that neither the code nor its column's type shapes a statement.
Result<bool> Used(const std::string& folder, std::string_view ekatte, const tuse& use, std::string_view code) {
    const std::string file = std::string(ekatte) + use.suffix;
    std::string sql = std::string("select ") + use.field;
    // Adds IMTYPE as the second column, which the loop below reads as column 1; the code itself
    // stays column 0.
    if (use.parcelsOnly) sql += ", IMTYPE";
    sql += " from " + SqlQuoteName(file);
    Result<SqlQuery> q = SqlQuery::Prepare(folder, sql);
    if (!q.ok()) {
        // A territory without that table refers to nothing there.
        if (q.status().code() == kDbfErrNoSuchTable) return false;
        return q.status();
    }
    while (true) {
        Result<bool> more = q.value().Next();
        if (!more.ok()) return more.status();
        if (!more.value()) return false;
        // Skipped rows do not end the scan: a later row of type 2 may still hold the code.
        if (use.parcelsOnly && q.value().Number(1) != 2) continue;
        if (SameCode(q.value().Text(0), code)) return true;
    }
}

// Tries the tables in order and stops at the first use found. True therefore means that each
// listed table was either read to its end or does not exist.
Result<bool> NoneUses(const std::string& folder, std::string_view ekatte, const std::vector<tuse>& uses,
                      std::string_view code) {
    // The territory code becomes part of the file names and of the statement text, so it is
    // checked before a table is opened.
    if (!IsEkatteCode(ekatte)) return Status(1, W1251("Невалиден код на землище."));
    for (const tuse& use : uses) {
        Result<bool> used = Used(folder, ekatte, use, code);
        if (!used.ok()) return used.status();
        if (used.value()) return false;
    }
    return true;
}

// Text that is not a number counts as zero too: "", "000" and "x" all give true, while "7" gives
// false.
bool ReadsAsZero(std::string_view code) {
    const std::optional<double> n = AsNumber(code);
    return !n || *n == 0;
}

} // namespace

// A kind outside the enumeration matches no case and falls through to the final true, without a
// look at the territory code or the folder.
Result<bool> CodeUnused(const std::string& folder, std::string_view ekatte, int kind, std::string_view code) {
    switch (static_cast<tcodeuse>(kind)) {
    case tcodeuse::Street:
        // Streets have no exemption for zero: the code "0" is looked up like any other and counts
        // as used when a row holds 0.
        return NoneUses(folder, ekatte, {{"ke.dbf", "NOMUL"}, {"SK.dbf", "NOMUL"}, {"SO.dbf", "NOMUL"}},
                        PadLeftSpaces(TrimSpaces(code), 5));
    case tcodeuse::Locality:
        if (ReadsAsZero(code)) return true;
        return NoneUses(folder, ekatte, {{"ke.dbf", "MES"}, {"SK.dbf", "MES"}, {"le.dbf", "MES"}}, code);
    case tcodeuse::Issuer:
        if (ReadsAsZero(code)) return true;
        return NoneUses(folder, ekatte, {{"ot.dbf", "IZ"}, {"ss.dbf", "IZ"}, {"np.dbf", "IZD"}}, code);
    case tcodeuse::Plan:
        if (ReadsAsZero(code)) return true;
        // The flag limits the first two tables to rows with IMTYPE 2; the RG table is read without
        // that condition, and its statement does not ask for IMTYPE.
        return NoneUses(folder, ekatte, {{"ke.dbf", "PLAN", true}, {"sk.dbf", "PLAN", true}, {"RG.dbf", "PLAN"}}, code);
    case tcodeuse::Person:
        return NoneUses(folder, ekatte, {{"ot.dbf", "EGN"}, {"ss.dbf", "EGN"}, {"so.dbf", "EGN1"}}, code);
    }
    return true;
}

// Differs from CodeUnused in more than the key: plans are counted in rows of any IMTYPE, issuers
// and persons are not looked up in the ss table, and a zero code is searched for instead of being
// exempt.
Result<bool> ListCodeUnused(const std::string& folder, std::string_view ekatte, std::string_view list,
                            std::string_view code) {
    std::vector<tuse> uses;
    if (EqualsIgnoreCase(list, "tNomUl"))
        // Buildings are rows of the parcel table too.
        uses = {{"ke.dbf", "NOMUL"}, {"SK.dbf", "NOMUL"}, {"SO.dbf", "NOMUL"}};
    else if (EqualsIgnoreCase(list, "tNomPlanove"))
        uses = {{"ke.dbf", "PLAN"}, {"SK.dbf", "PLAN"}, {"RG.dbf", "PLAN"}};
    else if (EqualsIgnoreCase(list, "tNomME"))
        uses = {{"ke.dbf", "MES"}, {"SK.dbf", "MES"}, {"LE.dbf", "MES"}};
    else if (EqualsIgnoreCase(list, "tNomIz"))
        uses = {{"OT.dbf", "IZ"}, {"NP.dbf", "IZD"}};
    else if (EqualsIgnoreCase(list, "tFizIUridLica"))
        uses = {{"OT.dbf", "EGN"}, {"SO.dbf", "EGN1"}};
    else
        return true;
    // A blank code would equal each blank column, since SameCode trims both sides to an empty
    // text, and would then be reported as used.
    if (TrimSpaces(code).empty()) return true;
    return NoneUses(folder, ekatte, uses, code);
}

// Finds the title by a linear search that ignores case. When no name matches, title keeps the
// value the caller gave it.
bool CodeListTitle(std::string_view list, std::string& title) {
    static const std::pair<const char*, const char*> titles[] = {
        {"qNNtp", "Номенклатура на начин на трайно ползване"},
        {"tNntpnew", "Номенклатура нов начин на трайно ползване"},
        {"qNVT", "Номенклатура вид територия"},
        {"tNvtnew", "Номенклатура трайно предназначение"},
        {"tNZEML", "Номенклатура за землища"},
        {"tNstr", "Номенклатура страни"},
        {"tNomIz", "Номенклатура издатели"},
        {"tNdok", "Номенклатура на документи"},
        {"tNopp", "Номенклатура "},
        {"tNconst", "Номенклатура конструкции"},
        {"tNfunc", "Номенклатура функционално предназначение"},
        {"tNfpNew", "Номенклатура предназначение"},
        {"tNGS", "Номенклатура горски стопанства"},
        {"tNVP", "Номенклатура вид подотдел"},
        {"tNVG", "Номенклатура вид гори"},
        {"tNPRED", "Номенклатура на предназначение"},
        {"tNDV", "Номенклатура на дървесни видове"},
        {"tNntp", "Номенклатура начин на трайно ползване"},
        {"qNFUNC", "Номенклатура функционално приложение"},
        {"tNomSvLic", "Номенклатура на свързани фирми"},
        {"tNza", "Номенклатура на ползеане на документ"},
    };
    for (const auto& [name, text] : titles)
        if (EqualsIgnoreCase(list, name)) {
            title = W1251(text);
            return true;
        }
    return false;
}

Result<std::string> ReadPlanDate(std::string_view text) {
    const char separator = Engine().DateSeparator;
    // The format text is needed for the error message. When the program has none set, it is built
    // from the separator: '/' gives "dd/mm/yyyy".
    const std::string format = Engine().DateFormatText.empty()
                                   ? std::string("dd") + separator + "mm" + separator + "yyyy"
                                   : Engine().DateFormatText;
    std::string t = TrimSpaces(text);
    // The text is brought to dots before parsing and back to the separator afterwards. With '/'
    // set, "5/3/2024" is parsed as "5.3.2024"; a date typed with dots is accepted as well.
    for (char& c : t)
        if (c == separator) c = '.';
    DbfDate date;
    // A text without any separator, such as "05032024", is refused here before the parser sees it.
    if (t.find('.') == std::string::npos || !ParseDateText(t, date))
        return Status(1, W1251("Моля въведете валидна дата във формата ") + format);
    std::string shown = DateText(date);
    for (char& c : shown)
        if (c == '.') c = separator;
    return shown;
}

Result<std::string> FindPlanByOrder(const std::string& folder, std::string_view ekatte, std::string_view number,
                                    std::string_view date) {
    if (!IsEkatteCode(ekatte)) return Status(1, W1251("Невалиден код на землище."));
    const bool byNumber = !TrimSpaces(number).empty();
    const bool byDate = !TrimSpaces(date).empty();
    // With neither condition the statement would end in a bare "where", so the search returns
    // empty before building it.
    if (!byNumber && !byDate) return std::string();
    std::optional<DbfDate> day;
    if (byDate) {
        Result<std::string> shown = ReadPlanDate(date);
        if (!shown.ok()) return shown.status();
        // ReadPlanDate returns the text with the program's separator, so the dots are put back
        // before it is parsed into a date value.
        std::string t = shown.value();
        for (char& c : t)
            if (c == Engine().DateSeparator) c = '.';
        DbfDate d;
        (void)ParseDateText(t, d);
        day = d;
    }
    // Only the conditions asked for are added. Both together give "UPPER(ZAPN) LIKE UPPER(?) and
    // ZAPD=?".
    std::string sql = "Select * from " + SqlQuoteName(std::string(ekatte) + "np.dbf") + " where ";
    if (byNumber) sql += "UPPER(ZAPN) LIKE UPPER(?)";
    if (byNumber && byDate) sql += " and ";
    if (byDate) sql += "ZAPD=?";
    Result<SqlQuery> q = SqlQuery::Prepare(folder, sql);
    if (!q.ok()) return q.status();
    // Parameters are numbered from 1 in the order of the question marks: the date is number 2
    // after an order number and number 1 when it stands alone.
    int param = 1;
    if (byNumber) {
        // The trailing "%" makes this a search by beginning: "12" also finds "125". The number is
        // bound as typed, so a leading blank takes part in the match.
        Status st = q.value().Bind(param++, std::string(number) + "%");
        if (!st.ok()) return st;
    }
    if (day) {
        Status st = q.value().Bind(param, *day);
        if (!st.ok()) return st;
    }
    Result<bool> row = q.value().Next();
    if (!row.ok()) return row.status();
    if (!row.value()) return std::string();
    // The statement selects all columns, so PLAN is found by name and not by a fixed position.
    // Only the first row is read, and no order is requested.
    return TrimSpaces(q.value().Text(q.value().ColumnIndex("PLAN")));
}

} // namespace qm
