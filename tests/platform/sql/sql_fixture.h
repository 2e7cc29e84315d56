// Small project, program and territory folders with the tables the SQL tests run on, and
// helpers that run a statement and write its rows as text.
#pragma once

#include "platform/dbase/dbfops.h"
#include "platform/dbase/dbftable.h"
#include "platform/sql/sqlquery.h"
#include "platform/sql/sqlsession.h"

#include "core/codepage.h"
#include "tests/support/dbf_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace qm::test {

using Row = std::vector<DbfValue>;

// A table with the columns and rows given (texts in UTF-8, written as Windows-1251).
inline void MakeTable(const std::filesystem::path& path, const std::vector<DbfFieldDef>& defs, std::vector<Row> rows) {
    // The rows come by value, so the caller's texts stay UTF-8. Converting before writing also
    // makes the column widths fit: "Земеделска" is 20 bytes in UTF-8 but 10 in Windows-1251, one
    // for each letter.
    for (Row& row : rows)
        for (DbfValue& v : row)
            if (auto* s = std::get_if<std::string>(&v)) *s = W1251(*s);
    MakeDbf(path, defs, rows);
}

// One value as the tests write it: NULL for none, texts in UTF-8, numbers shortest,
// dates dd.mm.yyyy, truths T/F.
inline std::string ValueText(const DbfValue& v) {
    if (std::holds_alternative<std::monostate>(v)) return "NULL";
    if (const auto* s = std::get_if<std::string>(&v)) return Win1251ToUtf8(*s);
    if (const auto* d = std::get_if<double>(&v)) return DbfNumberText(*d);
    if (const auto* dt = std::get_if<DbfDate>(&v)) return DbfDateText(*dt);
    // The bool is taken without a test because the other kinds have returned above. If DbfValue
    // gains another kind, it needs its own line before this one, or std::get throws here.
    return std::get<bool>(v) ? "T" : "F";
}

// Runs a SELECT (UTF-8 text, run as Windows-1251); each row as its values joined by "|",
// only the columns named in show ("OTDEL|POD") when it is given. A failure gives one line
// "ERROR: " + the message.
inline std::vector<std::string> Rows(SqlSession& session, const std::filesystem::path& folder,
                                     const std::string& utf8Sql, const std::string& show = {}) {
    Result<SqlQuery> q = SqlQuery::Prepare(session, folder, W1251(utf8Sql));
    if (!q.ok()) return {"ERROR: " + Win1251ToUtf8(q.status().message())};
    std::vector<int> columns;
    // Cuts show at the bars. For "OTDEL|POD" the first pass finds the bar at 5, takes "OTDEL" and
    // goes on from 6; the second finds none, takes "POD" up to the end at 9, and at = 10 ends the
    // loop.
    for (size_t at = 0; at < show.size();) {
        size_t bar = show.find('|', at);
        if (bar == std::string::npos) bar = show.size();
        columns.push_back(q.value().ColumnIndex(show.substr(at, bar - at)));
        at = bar + 1;
    }
    // With no show given the loop above adds nothing, and the columns are taken in the order of
    // the query.
    if (columns.empty())
        for (int i = 0; i < q.value().ColumnCount(); ++i)
            columns.push_back(i);
    std::vector<std::string> out;
    for (;;) {
        Result<bool> r = q.value().Next();
        // An error in the middle drops the rows already read, so a test never mistakes part of a
        // result for the whole.
        if (!r.ok()) return {"ERROR: " + Win1251ToUtf8(r.status().message())};
        if (!r.value()) break;
        std::string line;
        // A name from show that the query lacks has a negative index and is written as "?", so the
        // test fails on a readable line and Value is not called with a bad index.
        for (size_t i = 0; i < columns.size(); ++i)
            line += (i ? "|" : "") + (columns[i] < 0 ? "?" : ValueText(q.value().Value(columns[i])));
        out.push_back(line);
    }
    return out;
}

// Runs a statement that changes tables; the rows it changed, or -1 (the message printed).
inline int64_t Exec(SqlSession& session, const std::filesystem::path& folder, const std::string& utf8Sql) {
    Result<SqlQuery> q = SqlQuery::Prepare(session, folder, W1251(utf8Sql));
    if (!q.ok()) {
        // ADD_FAILURE marks the test as failed but does not leave it, so the caller goes on with
        // -1. For a statement that is meant to be refused use ErrorOf, which records no failure.
        ADD_FAILURE() << utf8Sql << "\n" << Win1251ToUtf8(q.status().message());
        return -1;
    }
    Result<int64_t> n = q.value().Execute();
    if (!n.ok()) {
        ADD_FAILURE() << utf8Sql << "\n" << Win1251ToUtf8(n.status().message());
        return -1;
    }
    return n.value();
}

// The first value of the first row of a prepared query, as ValueText writes it.
inline std::string SqlScalarOf(SqlQuery& q) {
    // Reset comes first so that a query already stepped starts over; the same prepared query can
    // be asked again after the tables or its parameters change.
    q.Reset();
    Result<bool> r = q.Next();
    if (!r.ok()) return "ERROR: " + Win1251ToUtf8(r.status().message());
    // "no row" keeps an empty result apart from a row whose first value is NULL.
    return r.value() ? ValueText(q.Value(0)) : "no row";
}

// The message a statement fails with, at Prepare or at its first step; empty when it ran.
inline std::string ErrorOf(SqlSession& session, const std::filesystem::path& folder, const std::string& utf8Sql) {
    Result<SqlQuery> q = SqlQuery::Prepare(session, folder, W1251(utf8Sql));
    if (!q.ok()) return Win1251ToUtf8(q.status().message());
    // A statement that does not fail has really run, so its changes stay in the tables for the
    // rest of the test.
    Result<int64_t> n = q.value().Execute();
    if (!n.ok()) return Win1251ToUtf8(n.status().message());
    return {};
}

// The tables of the fixture, made in three folders.
struct Tables {
    // MakeMaster fills these by position, so their order must stay proj, prog, cad. They must be
    // set before Make is called.
    std::filesystem::path proj, prog, cad;

    void Make() {
        FixedClock clock;
        std::filesystem::create_directories(proj);
        std::filesystem::create_directories(prog);
        std::filesystem::create_directories(cad);
        MakeProject();
        MakeProgram();
        MakeCadastre();
    }

    // OTDEL and POD are padded to the full width of their columns, as in "    1" and "     1  ".
    // The tables are joined on these texts, so a new row must carry the same blanks to find its
    // partners.
    void MakeProject() {
        // Sub-compartments: three real ones in compartments 1 and 2, a pseudo one, and a
        // row of kind 10.
        MakeTable(proj / "ABpo.dbf",
                  {{"OTDEL", 'C', 5, 0},
                   {"POD", 'C', 8, 0},
                   {"XA", 'N', 6, 1},
                   {"LAREA", 'N', 8, 1},
                   {"AREA", 'N', 8, 1},
                   {"VG", 'N', 2, 0},
                   {"VP", 'N', 2, 0},
                   {"VS", 'N', 2, 0},
                   {"VT", 'N', 2, 0},
                   {"ZEML", 'N', 2, 0},
                   {"TU", 'N', 3, 0},
                   {"NATURAB", 'N', 1, 0}},
                  {
                      {"    1", "     1  ", 2.5, 2.6, 2.6, 1.0, 1.0, 1.0, 2.0, 1.0, 1.0, 0.0},
                      {"    1", "     2  ", 1.0, 1.0, 1.1, 2.0, 1.0, 3.0, 2.0, 1.0, 1.0, 0.0},
                      {"    2", "     1  ", 4.0, 4.2, 4.2, 1.0, 2.0, 1.0, 4.0, 2.0, 2.0, 0.0},
                      {"    2", "     *  ", 9.0, 9.0, 9.0, 1.0, 1.0, 1.0, 2.0, 2.0, 2.0, 0.0},
                      {"    3", "     1  ", 0.5, 0.5, 0.5, 6.0, 10.0, 5.0, 2.0, 2.0, 3.0, 0.0},
                  });
        // Tree species: storeys 1 and 2; sub-compartment 2/1 has none.
        auto dv = [](const char* otdel, const char* pod, double number, double species, double et, double u, double w,
                     double p, double hoard, double usage, const char* damrange) {
            // Spreads eleven arguments over the twenty columns of ABdv in their order and fills
            // the rest with constants. HOARDH and HOARDK come from hoard: the first row has 120,
            // which gives 60 and 125. A column added to the table needs a value at the same place
            // here.
            return Row{otdel, pod,  number, species, et,        u,         1.0,   w,   p,        20.0,
                       2.0,   24.0, hoard,  1.0,     hoard / 2, hoard + 5, usage, 0.0, damrange, 0.0};
        };
        // U of storey 2 adds up to 10 in each sub-compartment, as 7 + 3 in 1/1, while the storey 1
        // row has 0. HOARD of 1/1 over both storeys is 120 + 40 + 10 = 170. Each DV used here has
        // its name in ndv.dbf.
        MakeTable(proj / "ABdv.dbf",
                  {{"OTDEL", 'C', 5, 0}, {"POD", 'C', 8, 0},    {"NUMBER", 'N', 3, 0},   {"DV", 'N', 3, 0},
                   {"ET", 'N', 1, 0},    {"U", 'N', 2, 0},      {"PR", 'N', 2, 0},       {"W", 'N', 3, 0},
                   {"P", 'N', 2, 0},     {"H", 'N', 3, 0},      {"B", 'N', 1, 0},        {"D", 'N', 3, 0},
                   {"HOARD", 'N', 8, 0}, {"HOARDM", 'N', 2, 0}, {"HOARDH", 'N', 6, 0},   {"HOARDK", 'N', 8, 0},
                   {"USAGE", 'N', 8, 1}, {"USAGEK", 'N', 8, 0}, {"DAMRANGE", 'C', 5, 0}, {"DAMAGE", 'N', 3, 0}},
                  {
                      dv("    1", "     1  ", 1, 1, 2, 7, 45, 7, 120, 1.5, "A"),
                      dv("    1", "     1  ", 2, 11, 2, 3, 0, 5, 40, 0, ""),
                      dv("    1", "     1  ", 3, 76, 1, 0, 90, 0, 10, 0, ""),
                      dv("    1", "     2  ", 1, 11, 2, 10, 30, 3, 55, 0, ""),
                      dv("    2", "     *  ", 1, 1, 2, 10, 20, 8, 99, 0, ""),
                      dv("    3", "     1  ", 1, 21, 2, 10, 170, 6, 5, 0, ""),
                  });
        MakeTable(proj / "ABco.dbf",
                  {{"OTDEL", 'C', 5, 0},
                   {"POD", 'C', 8, 0},
                   {"NUMBER", 'N', 3, 0},
                   {"DV", 'N', 3, 0},
                   {"U", 'N', 2, 0},
                   {"B", 'N', 1, 0},
                   {"AR", 'N', 6, 1},
                   {"SHEMAL", 'C', 20, 0}},
                  {{"    1", "     1  ", 1.0, 1.0, 10.0, 2.0, 2.5, "2x1"}});
        // XA and AREA are the sums of ABpo by OTDEL, the pseudo row included: XA is 2.5 + 1.0 =
        // 3.5 for the first and 4.0 + 9.0 = 13.0 for the second. Change the areas in both tables
        // together.
        MakeTable(proj / "ABo.dbf",
                  {{"OTDEL", 'C', 5, 0},
                   {"VT", 'N', 2, 0},
                   {"PO", 'N', 2, 0},
                   {"TU", 'N', 3, 0},
                   {"SL", 'N', 3, 0},
                   {"XA", 'N', 8, 1},
                   {"AREA", 'N', 8, 1}},
                  {{"    1", 2.0, 1.0, 1.0, 1.0, 3.5, 3.7},
                   {"    2", 4.0, 2.0, 2.0, 1.0, 13.0, 13.2},
                   {"    3", 2.0, 1.0, 3.0, 2.0, 0.5, 0.5}});
        // The TU values are those used in ABpo and ABo. The number columns start at zero, so
        // another value found there later was written by the statement under test.
        MakeTable(proj / "ABtu.dbf",
                  {{"TU", 'N', 3, 0},
                   {"NAME", 'C', 30, 0},
                   {"NGO", 'N', 3, 0},
                   {"NPO", 'N', 3, 0},
                   {"NTL", 'N', 3, 0},
                   {"AREA", 'N', 8, 0},
                   {"XA", 'N', 8, 1}},
                  {{1.0, "Първи", 0.0, 0.0, 0.0, 0.0, 0.0},
                   {2.0, "Втори", 0.0, 0.0, 0.0, 0.0, 0.0},
                   {3.0, "Трети", 0.0, 0.0, 0.0, 0.0, 0.0}});
        // Parcel shares of sub-compartments.
        MakeTable(proj / "ABpoim.dbf",
                  {{"OTDEL", 'C', 5, 0},
                   {"POD", 'C', 8, 0},
                   {"EKATTE", 'C', 5, 0},
                   {"NOMKE", 'N', 12, 0},
                   {"AREA", 'N', 8, 1},
                   {"VSK", 'N', 2, 0},
                   {"VSL", 'N', 2, 0}},
                  {{"    1", "     1  ", "68850", 1000100.0, 10.0, 1.0, 5.0},
                   {"    1", "     1  ", "68850", 1000200.0, 10.0, 3.0, 4.0},
                   {"    1", "     2  ", "68850", 1000300.0, 3.0, 1.0, 5.0},
                   {"    2", "     1  ", "04279", 2000100.0, 8.0, 2.0, 1.0},
                   {"    1", "     1  ", "04279", 1000050.0, 6.0, 5.0, 6.0},
                   {"    1", "     1  ", "68850", 1000090.0, 7.0, 2.0, 2.0}});
        // Findings of a data test of the map "les".
        MakeTable(proj / "lesER.dbf", {{"COD", 'N', 3, 0}, {"TEXT", 'C', 40, 0}},
                  {{5.0, "общо"}, {105.0, "графика"}, {105.0, "графика 2"}, {210.0, "данни"}});
        // Gives the ZEML numbers of ABpo a name and an EKNM. 68850, which most rows of ABpoim
        // carry, is left out here but stands in nzeml.dbf, so the two tables give different joins.
        MakeTable(proj / "ABze.dbf", {{"ZEML", 'N', 2, 0}, {"NAME", 'C', 30, 0}, {"EKNM", 'C', 5, 0}},
                  {{1.0, "Бистрица", "04279"}, {2.0, "Железница", "29194"}});
    }

    void MakeProgram() {
        MakeTable(prog / "ndv.dbf", {{"DV", 'N', 3, 0}, {"NAME", 'C', 30, 0}, {"DVTYP", 'N', 1, 0}},
                  {{1.0, "Бял бор", 1.0}, {11.0, "Бук", 2.0}, {21.0, "Топола", 2.0}, {76.0, "Дъб", 2.0}});
        MakeTable(prog / "projects.dbf",
                  {{"PROJID", 'N', 10, 0}, {"GS", 'C', 2, 0}, {"PATH", 'C', 200, 0}, {"STATUS", 'N', 2, 0}},
                  {{1.0, "AB", "AB/LES.A", 0.0}, {4.0, "CD", "CD/LES.A", 2.0}});
        MakeTable(prog / "nzeml.dbf", {{"EKNM", 'C', 5, 0}, {"IME", 'C', 30, 0}, {"SELO", 'C', 10, 0}},
                  {{"04279", "Бистрица", "с."}, {"29194", "Железница", "с."}, {"68850", "Пасарел", "с."}});
        MakeTable(prog / "nfunc.dbf", {{"FUNCP", 'N', 3, 0}, {"FUNCPNEW", 'N', 3, 0}}, {{12.0, 120.0}, {13.0, 130.0}});
        // The file name is in upper case, unlike the other tables of this folder, which matters on
        // a file system that tells case apart. The rows stand with 4 before 2, so file order and
        // order by VT differ.
        MakeTable(prog / "NVT.DBF", {{"VT", 'N', 2, 0}, {"NAME", 'C', 30, 0}}, {{4.0, "Горска"}, {2.0, "Земеделска"}});
    }

    void MakeCadastre() {
        // The third row keeps the kinds of nothing apart: empty texts, a KAT of 0, and WAST and
        // MES with no value at all. NOM holds "1A" beside "5" and "7", so it cannot be read as a
        // number throughout.
        MakeTable(cad / "68850KE.DBF",
                  {{"EKATTE", 'C', 5, 0},
                   {"NOMKE", 'N', 12, 0},
                   {"NTP", 'C', 4, 0},
                   {"NOMUL", 'C', 5, 0},
                   {"NOM", 'C', 5, 0},
                   {"PLOST", 'N', 12, 2},
                   {"IMTYPE", 'N', 2, 0},
                   {"DATATYPE", 'C', 1, 0},
                   {"KAT", 'N', 2, 0},
                   {"VT", 'C', 1, 0},
                   {"VS", 'C', 2, 0},
                   {"WAST", 'N', 2, 0},
                   {"MES", 'N', 4, 0}},
                  {{"68850", 1000100.0, "2100", "   12", "5", 1500.0, 2.0, "", 3.0, "2", " 1", 1.0, 12.0},
                   {"68850", 1000200.0, "2110", "   12", "7", 800.5, 2.0, "1", 4.0, "2", " 1", 1.0, 12.0},
                   {"68850", 1000201.0, "", "", "", 120.0, 3.0, "", 0.0, "", "", DbfValue{}, DbfValue{}},
                   {"68850", 2000300.0, "3100", "    7", "1A", 2300.0, 2.0, "", 3.0, "3", " 5", 2.0, 7.0}});
        // The second row's EGN1 is the first row's EGN, which gives a join of the table with
        // itself one match. Two rows have an empty EGN, one with an IME and one with nothing, so a
        // join on EGN must reckon with empty keys.
        MakeTable(cad / "68850SO.DBF",
                  {{"EGN", 'C', 13, 0}, {"IME", 'C', 50, 0}, {"EGN1", 'C', 13, 0}, {"NOMUL", 'C', 5, 0}},
                  {{"7001011234", "Иван Петров", "", "   12"},
                   {"7102021234", "Мария Иванова", "7001011234", "    7"},
                   {"", "Без ЕГН", "", ""},
                   {"", "", "", ""}});
        // 1000200 stands here twice, with VPR 1 and 2. Joined with 68850KE on NOMKE the table
        // gives three rows, one for 1000100 and two for 1000200; the other two parcels have no
        // partner.
        MakeTable(cad / "68850OT.DBF", {{"NOMKE", 'N', 12, 0}, {"EGN", 'C', 13, 0}, {"VPR", 'N', 3, 0}},
                  {{1000100.0, "7001011234", 1.0}, {1000200.0, "7102021234", 1.0}, {1000200.0, "7001011234", 2.0}});
        MakeTable(cad / "68850SS.DBF", {{"EGN", 'C', 13, 0}, {"NOMKE", 'N', 12, 0}}, {{"7001011234", 1000100.0}});
        MakeTable(cad / "68850SK.DBF", {{"NOMKE", 'N', 12, 0}, {"NOMUL", 'C', 5, 0}}, {{1000100.0, "   12"}});
        // "115" is the beginning of "1150", so a test for equality finds one row and a search by
        // prefix finds both.
        MakeTable(cad / "68850IM.DBF",
                  {{"NOMKE", 'N', 12, 0}, {"OLDNOMKE", 'C', 10, 0}, {"PARCEL", 'C', 5, 0}, {"KW", 'C', 5, 0}},
                  {{1000100.0, "115", "III", "12"}, {2000300.0, "1150", "IV", "12"}});
        // 1000201 is also in 68850KE but 1000150 is not, so a join drops one row.
        MakeTable(cad / "68850SG.DBF", {{"NOMKE", 'N', 12, 0}, {"BLOK", 'C', 5, 0}},
                  {{1000201.0, "A"}, {1000150.0, "B"}});
        // ZAPN has "ЗП" in one row and "зп" in another, so a comparison that ignores case must
        // fold Cyrillic letters and not just ASCII. The last row has no date.
        MakeTable(cad / "68850NP.DBF",
                  {{"PLAN", 'N', 3, 0}, {"NAME", 'C', 30, 0}, {"ZAPN", 'C', 10, 0}, {"ZAPD", 'D', 8, 0}},
                  {{1.0, "Регулация", "ЗП-12", DbfDate{2001, 7, 5}},
                   {2.0, "Нов план", "зп-40", DbfDate{2010, 1, 20}},
                   {3.0, "Без дата", "", DbfValue{}}});
    }
};

// A forest project "AB" in proj/, the program folder prog/ with its nomenclatures, and the
// territory 68850 in cad/.
struct SqlFixture {
    // A folder of its own (a test may make several fixtures), removed at the end.
    struct Folder {
        std::filesystem::path path;
        Folder() {
            static int counter = 0;
            // The process id separates test programs running at once, the counter separates
            // fixtures within one: the second fixture of process 812 gets "qm-sqltest-812-2".
            path = std::filesystem::temp_directory_path() /
                   ("qm-sqltest-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
            // The folder is only cleared here, not made; the copy in the SqlFixture constructor
            // creates it.
            std::filesystem::remove_all(path);
        }
        ~Folder() {
            std::error_code ec;
            // A test may have taken rights away from the folder, and its contents could then not
            // be deleted. The error codes keep the destructor from throwing.
            std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                         ec);
            std::filesystem::remove_all(path, ec);
        }
        // A copy would delete the folder in its destructor while the first object still uses it.
        Folder(const Folder&) = delete;
        Folder& operator=(const Folder&) = delete;
    };
    Folder dir;
    FixedClock clock;
    std::filesystem::path proj, prog, cad;

    SqlFixture() {
        proj = dir.path / "proj";
        prog = dir.path / "prog";
        cad = dir.path / "cad";
        // The tables are made once per run and copied for each test: making a table
        // writes it through a synced temporary file, which is slow.
        static const std::filesystem::path master = MakeMaster();
        // Copies what is inside the master folder, so proj, prog and cad land directly under
        // dir.path. Tests change their copy only, and the next fixture starts again from the
        // tables as they were made.
        std::filesystem::copy(master, dir.path, std::filesystem::copy_options::recursive);
    }

    // The text with "{proj}", "{prog}", "{cad}" and "{tmp}" (a folder for query files)
    // replaced by the folders.
    std::string Expand(std::string text) const {
        // Each search starts again from the beginning of the text, so it ends only because a
        // folder's path does not contain its own marker. The tmp folder is just named here; a test
        // that writes query files must create it.
        const std::pair<std::string, std::string> subst[] = {{"{proj}", proj.string()},
                                                             {"{prog}", prog.string()},
                                                             {"{cad}", cad.string()},
                                                             {"{tmp}", (dir.path / "tmp").string()}};
        for (const auto& [from, to] : subst)
            for (size_t at; (at = text.find(from)) != std::string::npos;)
                text.replace(at, from.size(), to);
        return text;
    }

    static std::filesystem::path MakeMaster() {
        struct Master {
            std::filesystem::path path =
                std::filesystem::temp_directory_path() / ("qm-sqlfixture-" + std::to_string(::getpid()));
            ~Master() {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);
            }
        };
        // Being static, it removes the master folder when the process ends, not when this function
        // returns. The constructor's own static calls this function once; another call would
        // delete the master and build it anew.
        static Master master;
        std::filesystem::remove_all(master.path);
        Tables tables{master.path / "proj", master.path / "prog", master.path / "cad"};
        tables.Make();
        return master.path;
    }
};

} // namespace qm::test
