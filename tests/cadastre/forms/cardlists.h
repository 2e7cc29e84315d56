// The fixture territory of the card tests with code lists: the nomenclature module opened
// on a program folder holding a few of its lists (the others missing), connected to the
// cadastre data module; the territory's plans, streets and localities; and codes set on
// parcels 12.345 and 12.346 and building 12.345.1.
//
// Lists: land uses 3110 "Нива" and 2000 "Гора"; territory kinds 1 "Горска" and 2
// "Земеделска"; ownership kinds 1 "Държавна" and 5 "Частна"; restitution ways 1 "Реституция";
// laws "01" "ЗСПЗЗ" (code "09" of the parcel is missing); constructions 2 "Масивна";
// functions 100 "Жилищна"; new functions 510 "Нова жилищна"; object types 0 "Сграда";
// subject kinds 1 "Физическо лице" and 2 "Държава"; rights 1 "Собственост" and 3 "Строеж";
// settlements 44149 "Кория" (4400) and 10135 "Варна" (9000).
#pragma once

#include "db/codes/dmnom.h"
#include "tests/cadastre/forms/cardworld.h"
#include "tests/support/dbf_test_support.h"

#include <filesystem>

namespace qm::test {

class CardLists : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        const std::filesystem::path prog = dir.path / "prog";
        std::filesystem::create_directories(prog);
        using F = DbfFieldDef;
        auto named = [&prog](const char* file, F key, std::vector<std::vector<DbfValue>> rows) {
            MakeDbf(prog / file, {key, F{"NAME", 'C', 30}}, rows);
        };
        named("NNTP.DBF", F{"NTP", 'C', 4},
              {{std::string("3110"), W1251("Нива")}, {std::string("2000"), W1251("Гора")}});
        named("NNTPNEW.DBF", F{"NTP", 'C', 4}, {{std::string("3110"), W1251("Нива нова")}});
        named("NVT.DBF", F{"VT", 'N', 2}, {{1.0, W1251("Горска")}, {2.0, W1251("Земеделска")}});
        named("Nvtnew.DBF", F{"VT", 'N', 2}, {{2.0, W1251("Земеделска нова")}});
        named("NVS.DBF", F{"VS", 'N', 2}, {{1.0, W1251("Държавна")}, {5.0, W1251("Частна")}});
        named("NZEM.DBF", F{"NOMER", 'N', 2}, {{1.0, W1251("Реституция")}});
        named("NZAKON.DBF", F{"NWG", 'C', 2}, {{std::string("01"), W1251("ЗСПЗЗ")}});
        named("NCONST.DBF", F{"CONST", 'N', 2}, {{2.0, W1251("Масивна")}});
        named("NFUNC.DBF", F{"FUNCP", 'N', 4}, {{100.0, W1251("Жилищна")}});
        named("Nfpnew.DBF", F{"FUNCP", 'N', 4}, {{510.0, W1251("Нова жилищна")}});
        named("NNTPNN.DBF", F{"TYP", 'N', 2}, {{0.0, W1251("Сграда")}});
        named("NVIDS.DBF", F{"VIDS", 'N', 2}, {{1.0, W1251("Физическо лице")}, {2.0, W1251("Държава")}});
        named("NVPR.DBF", F{"VPR", 'N', 2}, {{1.0, W1251("Собственост")}, {3.0, W1251("Строеж")}});
        MakeDbf(prog / "NZEML.DBF", {F{"EKNM", 'C', 5}, F{"IME", 'C', 30}, F{"SELO", 'C', 4}, F{"PCODE", 'C', 4}},
                {{std::string("44149"), W1251("Кория"), W1251("с."), std::string("4400")},
                 {std::string("10135"), W1251("Варна"), W1251("гр."), std::string("9000")}});
        nom = std::make_unique<T_dmNom>();
        nom->FormCreate(prog.string() + "/");
        // The lists the folder lacks were reported.
        dialogs.asked.clear();
        data->SetNomenclature(CadNomenclatureOf(*nom));

        AddRow(data->tNomPlanove, {{"PLAN", 7.0}, {"ZAPN", W1251("З-12")}});
        AddRow(data->tNomUl, {{"NOMUL", std::string("1")},
                              {"VID", W1251("ул.")},
                              {"IME", W1251("Витоша")},
                              {"EKNM", std::string("44149")}});
        AddRow(data->tNomME, {{"MES", 3.0}, {"IME", W1251("Лозята")}});
        ASSERT_TRUE(data->tNomKE.Locate("NOMKE", {12034500.0}));
        SetRow(data->tNomKE, {{"NTP", std::string("3110")},
                              {"NTPNEW", std::string("3110")},
                              {"VT", std::string("1")},
                              {"VTNEW", std::string("2")},
                              {"VS", std::string(" 5")},
                              {"WAST", 1.0},
                              {"NWG", std::string("09")},
                              {"PLAN", 7.0},
                              {"NOMUL", std::string("1")},
                              {"MES", 3.0}});
        ASSERT_TRUE(data->tNomKE.Locate("NOMKE", {12034600.0}));
        SetRow(data->tNomKE, {{"NTP", std::string("2000")},
                              {"VT", std::string("9")},
                              {"VS", std::string("77")},
                              {"WAST", 0.0},
                              {"PLAN", 0.0},
                              {"NOMUL", std::string()},
                              {"MES", 0.0}});
        data->tNomKE.First();
        ASSERT_TRUE(data->tNomKESgradi.Locate("NOMKE", {12034501.0}));
        SetRow(data->tNomKESgradi, {{"VS", std::string(" 1")}, {"NOMUL", std::string("1")}, {"TYP", 0.0}});
        ASSERT_TRUE(data->tSgradi.Active() && data->tSgradi.HasRecord());
        SetRow(data->tSgradi, {{"CONST", 2.0}, {"FUNCP", 100.0}, {"FUNCPNEW", 510.0}});
        data->tNomKESgradi.First();
    }
    void TearDown() override {
        data.reset();
        nom.reset();
        CardWorld::TearDown();
    }

    using Values = std::vector<std::pair<const char*, DbfValue>>;
    static void SetRow(tdataset& ds, const Values& values) {
        ASSERT_TRUE(ds.Edit().ok()) << ds.Name();
        for (const auto& [field, value] : values)
            ASSERT_TRUE(ds.FieldByName(field).SetValue(value).ok()) << ds.Name() << "." << field;
        ASSERT_TRUE(ds.Post().ok()) << ds.Name();
    }
    static void AddRow(tdataset& ds, const Values& values) {
        ASSERT_TRUE(ds.Append().ok()) << ds.Name();
        for (const auto& [field, value] : values)
            ASSERT_TRUE(ds.FieldByName(field).SetValue(value).ok()) << ds.Name() << "." << field;
        ASSERT_TRUE(ds.Post().ok()) << ds.Name();
    }

    std::unique_ptr<T_dmNom> nom;
};

} // namespace qm::test
