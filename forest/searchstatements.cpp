/*
 * Builds SQL text from typed search criteria, group edits and deletions; nothing is run here.
 * Typed numbers are trimmed and checked before they enter a statement, and a bad one ends the
 * building with a message naming its field. The searches share the path from RangeBounds to
 * RangeCondition. A group edit takes two parts, the assignments and a range from GroupRange, which
 * GroupEditSql joins into one UPDATE. The deletions return lists of statements, which the caller
 * has to run.
 */
#include "forest/searchstatements.h"

#include "core/codepage.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "db/forest/keys.h"
#include "forest/forestsql.h"
#include "platform/sql/sqlquery.h"

namespace qm {

namespace {

// Expects the caption already in Windows-1251, like the rest of the message.
Status NotANumber(std::string_view caption, std::string_view typed) {
    return Status(1, W1251("Полето \"") + std::string(caption) + W1251("\" съдържа \"") + std::string(typed) +
                         W1251("\", което не е число."));
}

// A typed number, trimmed, the decimal comma read as a point; empty stays empty.
Result<std::string> NumberText(std::string_view typed, std::string_view caption, bool decimals, char decimalSeparator) {
    // An empty field is a success with an empty string, which callers read as "no condition". With
    // decimals set and a comma as separator, " 2,5 " becomes "2.5"; without decimals a comma is
    // left in place for the whole-number check to judge.
    std::string value(Trim(typed));
    if (value.empty()) return value;
    if (decimals && decimalSeparator != '.') ReplaceChar(value, ',', '.');
    if (decimals ? !IsPointNumberText(value) : !IsWholeNumberText(value)) return NotANumber(caption, Trim(typed));
    return value;
}

// Tells the user which end of the range is wrong: the caption is followed by the word for "from"
// or "to".
std::string Bound(std::string_view caption, bool lower) {
    return std::string(caption) + W1251(lower ? " от" : " до");
}

// A range's two typed bounds as numbers, each empty when not typed.
struct tbounds {
    std::string lower, upper;
};

// Checks the lower bound first, so when both are wrong the message names that one.
Result<tbounds> RangeBounds(const tsearchrange& range, std::string_view caption, bool decimals, char decimalSeparator) {
    Result<std::string> l = NumberText(range.Lower, Bound(caption, true), decimals, decimalSeparator);
    if (!l.ok()) return l.status();
    Result<std::string> u = NumberText(range.Upper, Bound(caption, false), decimals, decimalSeparator);
    if (!u.ok()) return u.status();
    return tbounds{l.value(), u.value()};
}

// The condition on `field` from the bounds as written in the statement: both, either one, or
// empty when neither is given.
std::string RangeCondition(const std::string& field, const std::string& lower, const std::string& upper) {
    // The bounds are used in the order typed and never swapped, unlike in GroupRange. The brackets
    // keep the pair together when other conditions are added around it.
    if (!lower.empty() && !upper.empty()) return "(" + field + ">=" + lower + " and " + field + "<=" + upper + " )";
    if (!lower.empty()) return field + ">=" + lower;
    if (!upper.empty()) return field + "<=" + upper;
    return {};
}

} // namespace

const std::array<std::string, 8>& SpeciesRangeCaptions() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. The order must match the fields in SpeciesSearchSql and criteria.Ranges, which
    // share the index.
    static const std::array<std::string, 8> captions = {W1251("Участие"),  W1251("Бонитет"),    W1251("Възраст"),
                                                        W1251("Диаметър"), W1251("Височина"),   W1251("Сеч в %"),
                                                        W1251("Запас"),    W1251("Запас на ха")};
    return captions;
}

Result<std::string> SpeciesSearchSql(const tspeciescriteria& criteria, std::string_view organisationCode,
                                     char decimalSeparator) {
    static const std::array<const char*, 8> fields = {"U", "B", "W", "D", "H", "SECH", "HOARD", "HOARDH"};
    const std::string code(organisationCode);
    Result<std::string> species = NumberText(criteria.Species, W1251("Дървесен вид"), false, decimalSeparator);
    if (!species.ok()) return species.status();
    // The fixed conditions leave out keys that contain an asterisk and keep only rows whose et is
    // '2'. As a WHERE is present from the start, each condition added below can simply begin with
    // " and ".
    std::string sql = "select tdv.OTDEL,tpo.POD,tpo.larea,tpo.vg,tpo.vs,tpo.vt,tpo.vp,tpo.sech,tpo.sech1,tpo.sech2,"
                      "tdv.dv,tdv.et,tdv.U,tdv.B,tdv.H,tdv.w,tdv.D,tdv.hoard,tdv.hoardh from " +
                      TableRef(code + "dv.dbf") + " tdv  left join " + TableRef(code + "po.dbf") +
                      " tpo  on tpo.otdel=tdv.otdel and tpo.pod=tdv.pod  where (tpo.otdel not like '%*%') "
                      "and (tpo.pod not like '%*%') and tdv.et='2'";
    if (!species.value().empty()) sql += " and tdv.dv=" + SqlQuote(species.value());
    for (size_t i = 0; i < fields.size(); ++i) {
        const tsearchrange& range = criteria.Ranges[i];
        // A range switched off is skipped before its text is read, so wrong input left in it
        // causes no failure.
        if (!range.On) continue;
        const std::string& caption = SpeciesRangeCaptions()[i];
        // Stock is written with decimals; the other values are whole numbers.
        const bool decimals = i >= 6;
        Result<tbounds> b = RangeBounds(range, caption, decimals, decimalSeparator);
        if (!b.ok()) return b.status();
        // An empty bound must stay empty. Quoted, it would be a pair of quotes, and RangeCondition
        // would take it for a bound.
        const auto quoted = [](const std::string& v) { return v.empty() ? v : SqlQuote(v); };
        // A lower bound of 3 alone in the first range adds " and U>='3'". A range switched on but
        // left empty adds nothing.
        const std::string c = RangeCondition(fields[i], quoted(b.value().lower), quoted(b.value().upper));
        if (!c.empty()) sql += " and " + c;
    }
    // Both fields are checked before either is added, so a wrong second value fails the search
    // even when the first one is fine.
    Result<std::string> s1 = NumberText(criteria.Sech1, W1251("Сеч 1"), false, decimalSeparator);
    if (!s1.ok()) return s1.status();
    Result<std::string> s2 = NumberText(criteria.Sech2, W1251("Сеч 2"), false, decimalSeparator);
    if (!s2.ok()) return s2.status();
    if (!s1.value().empty() && !s2.value().empty()) {
        sql += " and (SECH1=" + SqlQuote(s1.value()) + " and SECH2=" + SqlQuote(s2.value()) + " )";
    } else if (!s1.value().empty()) {
        sql += " and SECH1=" + SqlQuote(s1.value());
    } else if (!s2.value().empty()) {
        sql += " and SECH2=" + SqlQuote(s2.value());
    }
    return sql;
}

// Here the bounds go in unquoted, unlike in the species search, so the number check in RangeBounds
// is all that decides what reaches the statement.
Result<std::string> OtdelSearchSql(const std::array<tsearchrange, 5>& criteria, std::string_view organisationCode,
                                   char decimalSeparator) {
    // Fields, captions and criteria share one index, so a new field must take the same place in
    // all three. SL and XA, from index 3 on, accept decimals.
    static const std::array<const char*, 5> fields = {"VT", "PO", "TU", "SL", "XA"};
    static const std::array<const char*, 5> captions = {"Вид територия", "Пожарна опасност", "ГСУ", "Стопански лист",
                                                        "Площ в ха"};
    std::vector<std::string> parts;
    for (size_t i = 0; i < fields.size(); ++i) {
        const tsearchrange& range = criteria[i];
        if (!range.On) continue;
        const std::string caption = W1251(captions[i]);
        const bool decimals = i >= 3;
        Result<tbounds> b = RangeBounds(range, caption, decimals, decimalSeparator);
        if (!b.ok()) return b.status();
        const std::string c = RangeCondition(fields[i], b.value().lower, b.value().upper);
        if (!c.empty()) parts.push_back(" " + c);
    }
    std::string sql = "SELECT OTDEL,VT,PO,TU,SL,XA from " + TableRef(std::string(organisationCode) + "o.dbf");
    // Only the first condition follows WHERE; the others get AND. VT from 1 to 3 and XA from 2,5
    // with a decimal comma give "(VT>=1 and VT<=3 )" and "XA>=2.5". Without conditions the
    // statement reads the whole table.
    if (!parts.empty()) {
        sql += "\n WHERE \n" + parts[0];
        for (size_t i = 1; i < parts.size(); ++i)
            sql += "\nAND " + parts[i];
    }
    return sql;
}

// Compares keys as text. This follows the numeric order only because keys are right-aligned: "
// 9" sorts before "   10", whereas a bare "9" would come after it. Callers must therefore pass the
// stored form of the key. A range that is off contains everything.
bool tgrouprange::Contains(std::string_view otdelKey) const {
    if (!On) return true;
    return LowerKey <= otdelKey && otdelKey <= UpperKey;
}

Result<tgrouprange> GroupRange(bool chosen, std::string_view fromText, std::string_view toText) {
    tgrouprange range;
    // Not chosen gives a range that is off, and the two texts are not looked at.
    if (!chosen) return range;
    const std::string_view from = Trim(fromText);
    const std::string_view to = Trim(toText);
    // Empty text is not let through as in NumberText; once a range is chosen, both ends have to
    // pass the number check.
    if (!IsWholeNumberText(from)) return NotANumber(W1251("от отдел"), from);
    if (!IsWholeNumberText(to)) return NotANumber(W1251("до отдел"), to);
    range.On = true;
    // Compared as numbers, so 20 to 7 becomes the range 7 to 20 and LowerKey never stands for the
    // larger number.
    const bool swap = ValIntTrim4(to) < ValIntTrim4(from);
    range.LowerKey = OtdelKey(swap ? to : from);
    range.UpperKey = OtdelKey(swap ? from : to);
    return range;
}

namespace {

// An empty field adds nothing, so that column keeps its value in the edited rows. The value goes
// in unquoted, after the whole-number check.
Status AddAssignment(std::string& out, const char* field, std::string_view typed, const char* caption) {
    const std::string_view value = Trim(typed);
    if (value.empty()) return Status();
    if (!IsWholeNumberText(value)) return NotANumber(W1251(caption), value);
    // The comma is added only behind an earlier assignment, so it does not matter which fields
    // were left empty.
    if (!out.empty()) out += ",";
    out += std::string(field) + "=" + std::string(value);
    return Status();
}

// Three states: no value leaves the column alone, true writes 1 and false writes 0.
void AddFlag(std::string& out, const char* field, const std::optional<bool>& flag) {
    if (!flag) return;
    if (!out.empty()) out += ",";
    out += std::string(field) + "=" + (*flag ? "1" : "0");
}

} // namespace

Result<std::string> GroupEditAssignments(const tgroupeditpod& values) {
    std::string out;
    // The four calls in the braces run from left to right before the loop starts, which fixes the
    // order of the assignments. The loop then returns the first failure, and the text built so far
    // is dropped. VT "2" with NaturaH false gives "VT=2,NATURAH=0".
    for (Status s :
         {AddAssignment(out, "VT", values.VT, "Вид територия"), AddAssignment(out, "VS", values.VS, "Вид собств."),
          AddAssignment(out, "ZEML", values.ZEML, "Землище"), AddAssignment(out, "VG", values.VG, "Вид гори")}) {
        if (!s.ok()) return s;
    }
    AddFlag(out, "NATURAH", values.NaturaH);
    AddFlag(out, "NATURAB", values.NaturaB);
    // Empty when no field was filled in. The caller must check for that, since an UPDATE with
    // nothing to set is no valid statement.
    return out;
}

Result<std::string> GroupEditAssignments(const tgroupeditotdel& values) {
    std::string out;
    // Works as the version above, all calls first and then the check, but this record has no
    // flags.
    for (Status s :
         {AddAssignment(out, "TU", values.TU, "Горско-стопански участък"),
          AddAssignment(out, "VT", values.VT, "Вид територия"), AddAssignment(out, "PO", values.PO, "Пож. опасност"),
          AddAssignment(out, "SL", values.SL, "Стоп. лист")}) {
        if (!s.ok()) return s;
    }
    return out;
}

// assignments must not be empty. With the range off there is no WHERE, and every row of the table
// is changed.
std::string GroupEditSql(std::string_view table, const std::string& assignments, const tgrouprange& range) {
    std::string sql = "UPDATE " + TableRef(table) + " set " + assignments;
    // A range of a single compartment is written as one equality; otherwise both ends are
    // included, as in tgrouprange::Contains.
    if (range.On && range.LowerKey == range.UpperKey) {
        sql += "\n WHERE OTDEL=" + SqlQuote(range.LowerKey);
    } else if (range.On) {
        sql += "\n WHERE OTDEL>=" + SqlQuote(range.LowerKey) + " AND OTDEL<=" + SqlQuote(range.UpperKey);
    }
    return sql;
}

std::vector<std::string> DeletePodStatements(std::string_view organisationCode, std::string_view otdel,
                                             std::string_view pod) {
    const std::string code(organisationCode);
    // The keys are quoted as given, not brought into stored form here, so the caller must pass
    // them as the table keeps them.
    const std::string where = "OTDEL=" + SqlQuote(otdel) + " and POD=" + SqlQuote(pod);
    // One statement for each of the three tables that hold rows under this key pair. They are
    // separate, so stopping after the first would leave the rows of the other two tables behind.
    return {"delete from " + TableRef(code + "po.dbf") + " where otdel=" + SqlQuote(otdel) +
                " and pod=" + SqlQuote(pod),
            "DELETE FROM " + TableRef(code + "co.dbf") + " WHERE " + where,
            "DELETE FROM " + TableRef(code + "dv.dbf") + " WHERE " + where};
}

std::vector<std::string> DeleteOtdelStatements(std::string_view organisationCode, std::string_view podTable,
                                               std::string_view otdel) {
    const std::string code(organisationCode);
    const std::string key = SqlQuote(otdel);
    // Filters by OTDEL alone and so takes the rows of every POD under it. The table of the second
    // statement is named by the caller, while the other three names are built from the code.
    return {"delete from " + TableRef(code + "o.dbf") + " where otdel=" + key,
            "DELETE FROM " + TableRef(podTable) + " WHERE OTDEL=" + key,
            "DELETE FROM " + TableRef(code + "co.dbf") + " WHERE OTDEL=" + key,
            "DELETE FROM " + TableRef(code + "dv.dbf") + " WHERE OTDEL=" + key};
}

} // namespace qm
