// The fixture of the inventory form tests: a program folder seeded with the nomenclature
// tables of the build, a project AB in its own folder (the tables o, po, dv, co, tu, ze, ...
// made by the enterprise data set and filled in code), its map document with square
// sub-compartment contours, the data modules pointed at the project, and scripted dialogs.
#pragma once

#include "forest/forestrun.h"
#include "forest/forestsql.h"
#include "forest/numbering.h"

#include "db/codes/dmnom.h"
#include "db/forest/dmdata.h"
#include "db/forest/gs.h"
#include "db/forest/keys.h"
#include "db/projects/dbstartup.h"
#include "db/tables/dbfcache.h"
#include "platform/dbase/dbreport.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/programfolder.h"
#include "tests/map/forest/docfixture.h"
#include "tests/support/messages.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qm::test {

inline std::string U(std::string_view utf8) {
    return W1251(utf8);
}

class ForestFixture : public DocFixture {
protected:
    void SetUp() override {
        ResetForestRun();
        Engine().ProgramFolder = dir.Folder();
        Engine().DataFolder = dir.Folder();
        SetDbReportHook(CollectDbReports(reports));
        ASSERT_TRUE(SeedProgramFolder(QM_SHARE_DIR, dir.path).ok());
        std::filesystem::create_directory(dir.path / "proj");
        folder = dir.Folder() + "proj/";
        doc.SetFileName(folder + "les.A");
        StartDatabase(dir.Folder());
        gs = std::make_unique<tgs>();
        gs->Open("AB", folder + "les.A");
        gs.reset(); // the tables exist now; the forms open their own handles
        doc.Gs->code = "AB";
        doc.Gs->name = U("Белица");
        doc.Gs->rdgname = U("Пазарджик");
        inv = {folder, "AB", "ABPO.DBF"};
    }
    void TearDown() override {
        _DMData = nullptr;
        dm.reset();
        StopDatabase();
        SetDbReportHook(nullptr);
        ResetForestRun();
    }

    // Points the inventory module at the project (after the rows are in).
    T_DMData& Module() {
        if (!dm) {
            dm = std::make_unique<T_DMData>(*_dmNom, folder, "AB");
            _DMData = dm.get();
        }
        return *dm;
    }

    void Exec(const std::string& sql, std::vector<DbfValue> params) {
        auto r = ExecStatement(folder, {sql, std::move(params)});
        ASSERT_TRUE(r.ok()) << Win1251ToUtf8(r.status().message());
    }
    void AddOtdel(std::string_view otdel, int tu = 0) {
        Exec("INSERT INTO 'ABo.dbf' (OTDEL,TU) VALUES (?,?)", {std::string(otdel), double(tu)});
    }
    void AddPod(std::string_view otdel, std::string_view pod, int tu = 0, int zeml = 0) {
        Exec("INSERT INTO 'ABpo.dbf' (OTDEL,POD,TU,ZEML) VALUES (?,?,?,?)",
             {std::string(otdel), std::string(pod), double(tu), double(zeml)});
    }
    void AddDV(std::string_view otdel, std::string_view pod, int number, int dv) {
        Exec("INSERT INTO 'ABdv.dbf' (OTDEL,POD,NUMBER,DV) VALUES (?,?,?,?)",
             {std::string(otdel), std::string(pod), double(number), double(dv)});
    }
    void AddCO(std::string_view otdel, std::string_view pod, int number, int dv) {
        Exec("INSERT INTO 'ABco.dbf' (OTDEL,POD,NUMBER,DV) VALUES (?,?,?,?)",
             {std::string(otdel), std::string(pod), double(number), double(dv)});
    }

    // The rows of a table as "col|col|..." texts of the named columns, in record order.
    std::vector<std::string> Rows(const std::string& table, const std::string& columns, const std::string& where = {},
                                  std::vector<DbfValue> params = {}) {
        std::vector<std::string> out;
        auto rows = SelectRows(
            folder, {"SELECT " + columns + " FROM '" + table + "'" + (where.empty() ? "" : " WHERE " + where),
                     std::move(params)});
        EXPECT_TRUE(rows.ok()) << Win1251ToUtf8(rows.status().message());
        if (!rows.ok()) return out;
        for (const auto& r : rows.value()) {
            std::string line;
            for (size_t i = 0; i < r.size(); ++i) {
                std::string cell;
                if (const auto* s = std::get_if<std::string>(&r[i]))
                    cell = Win1251ToUtf8(*s);
                else if (const auto* d = std::get_if<double>(&r[i])) {
                    char buf[32];
                    std::snprintf(buf, sizeof buf, "%g", *d);
                    cell = buf;
                }
                line += (i ? "|" : "") + cell;
            }
            out.push_back(line);
        }
        return out;
    }
    std::vector<std::string> Messages() const { return DialogTexts(dialogs); }

    TempDir dir;
    std::string folder;
    std::unique_ptr<tgs> gs;
    std::unique_ptr<T_DMData> dm;
    tinventory inv;
    ScriptedDialogs dialogs;
    DialogsScope scope{dialogs};
    std::vector<std::string> reports;
};

} // namespace qm::test
