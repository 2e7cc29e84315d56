/*
 * Checks the data module that opens all tables of one territory and offers them as filtered views,
 * calculated fields, lookups, an information panel and queries. The fixture fills the tables
 * through the table classes, releases them and only then creates the module over the same files.
 * Several views depend on the current row of tNomKE or on engine settings, so the tests first
 * position the parcel or change the setting and then filter again. Removals work on the files
 * named by folder and code, and the open datasets are refreshed before their rows are compared.
 */
#include "db/cadastre/caddata.h"
#include "db/cadastre/cadtables.h"

#include "tests/db/cadastre/cadtest_support.h"

#include <filesystem>

using namespace qm;

namespace {

class CadData : public qm::test::CadFixture {
protected:
    // The order matters: all rows are written and the table classes let go of the files before the
    // module opens them, so it starts from complete tables.
    void SetUp() override {
        CadFixture::SetUp();
        tables.Make("44149", Folder());
        // One row for each level: 12000000 is a district without a parcel, 12003400 and 12003500
        // are parcels, 12003401 and 12003402 are buildings on the first of them. 4321003400 lies
        // in a four-digit district and does not fit in 32 bits, hence the 64-bit type.
        for (int64_t n : {12000000LL, 12003400LL, 12003401LL, 12003402LL, 12003500LL, 4321003400LL}) {
            timot rec;
            const std::string key = std::to_string(n);
            (void)tables.ke->FindImot(key, rec);
            rec.ke.a2 = 1500;
            rec.ke.kat = 4;
            rec.ke.nomul = "00012";
            rec.ke.nom = "5";
            rec.ke.skicadata = "07.03.2002";
            ASSERT_TRUE(tables.ke->PutImot(key, rec).ok());
        }
        tables.nu->PutUlica({"00012", W1251("Витоша"), W1251("ул."), "44149", ""});
        tperson p;
        InitPersonRec("100", p);
        p.ime = W1251("Иван");
        p.nasle = true;
        p.vid = 5;
        p.nomul = "00012";
        p.nom = "5";
        ASSERT_TRUE(tables.so->PutPerson("100", p).ok());
        InitPersonRec("200", p);
        p.ime = W1251("Петър");
        ASSERT_TRUE(tables.so->PutPerson("200", p).ok());
        // Two rights to the same parcel that differ in person and data type, so the view of rights
        // can be seen to show one of them or both, depending on the setting.
        for (const auto& [egn, datatype] : {std::pair{"100", ' '}, std::pair{"200", '1'}}) {
            tsobs r;
            r.Init("", datatype, 12003400);
            r.egn = egn;
            r.idp1 = 1;
            r.idp2 = 3;
            r.nomdok = "D1";
            r.datdok = "01.02.2003";
            ASSERT_TRUE(tables.ot->PutSobs(r, false).ok());
        }
        ASSERT_TRUE(tables.hi->AddHistory({12003400, 12003500, 1, 0, 0, "01.02.2003"}).ok());
        tables.Free();
        module = T_dmCadData::CreateForTerritory(Folder(), "44149");
    }
    void TearDown() override {
        // Destroyed before the base teardown, since the module holds tables of the test folder
        // open.
        module.reset();
        CadFixture::TearDown();
    }
    // Walks the whole dataset and leaves its cursor at the end. A test that needs a current parcel
    // has to locate it again afterwards.
    static std::vector<int64_t> Numbers(tdataset& ds, const char* field = "NOMKE") {
        std::vector<int64_t> out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out.push_back(ds.FieldByName(field).AsLargeInt());
        return out;
    }
    // Collects what the user would see, not the stored value: NOMKE reads 12003401 in Numbers but
    // "12.34.1" here. It moves the cursor to the end as well.
    static std::vector<std::string> Texts(tdataset& ds, const char* field) {
        std::vector<std::string> out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out.push_back(ds.FieldByName(field).DisplayText());
        return out;
    }

    tcadtables tables;
    std::unique_ptr<T_dmCadData> module;
};

} // namespace

TEST_F(CadData, SetDirEknmPointsEveryTableAtTheTerritory) {
    T_dmCadData& m = *module;
    EXPECT_EQ(m.Ekatte(), "44149");
    EXPECT_EQ(m.tNomKE.TableName(), "44149KE.DBF");
    EXPECT_EQ(m.tNomME.TableName(), "44149ME.DBF");
    int open = 0;
    for (tdataset* ds : m.Components())
        open += ds->Active() ? 1 : 0;
    EXPECT_EQ(open, 40) << "every table; no query";
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(m.tFizIUridLica.FieldByName("EGN").DisplayWidth(), 13);

    // The same folder and code: nothing is done.
    m.tNomME.Close();
    m.SetDirEknm(Folder(), "44149");
    // The table closed by hand is the telltale: had the repeated call opened the tables again,
    // this one would be active. OpenTables does bring it back.
    EXPECT_FALSE(m.tNomME.Active());
    m.OpenTables();
    EXPECT_TRUE(m.tNomME.Active());

    // Another territory without tables: every table stays closed, and one message names the
    // first as the user knows it and counts the other files once each.
    m.SetDirEknm(Folder(), "68850");
    // The table names change to the new territory even though none of its files can be opened.
    EXPECT_EQ(m.tNomKE.TableName(), "68850KE.DBF");
    for (tdataset* ds : m.Components())
        EXPECT_FALSE(ds->Active()) << ds->Name();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports.front().find("Грешка в таблицата на имотите 68850KE.DBF......."), std::string::npos)
        << reports.front();
    const std::string tail = " (и още 17 таблици не се отварят)";
    // find gives the first occurrence, which equals the size less the tail's length only if the
    // message ends with the tail and the phrase occurs nowhere earlier.
    EXPECT_EQ(reports.front().find(" (и още"), reports.front().size() - tail.size()) << reports.front();

    // A code from a damaged map never points a table out of the folder.
    std::filesystem::create_directories(dir.path / "sub");
    m.SetDirEknm(Folder() + "sub/", "../44");
    // The two dots and the slash each become an underscore, so "../44" turns into "___44" and
    // stays a plain file name.
    EXPECT_EQ(m.tNomKE.TableName(), "___44KE.DBF");
    EXPECT_FALSE(m.tNomKE.Active());

    m.CloseTables();
    EXPECT_EQ(m.Ekatte(), "");
}

TEST_F(CadData, ViewsShowTheirOwnRows) {
    T_dmCadData& m = *module;
    // The view lists parcels alone: of the six rows the district 12000000 and the two buildings
    // are left out.
    EXPECT_EQ(Numbers(m.tNomKE), (std::vector<int64_t>{12003400, 12003500, 4321003400}));
    EXPECT_EQ(Texts(m.tNomKE, "CADID"), (std::vector<std::string>{"12.34", "12.35", "4321.34"}));
    // NOMIM is the number without its two building digits, so 12003400 / 100 gives 120034.
    EXPECT_EQ(Numbers(m.tNomKE, "NOMIM"), (std::vector<int64_t>{120034, 120035, 43210034}));

    ASSERT_TRUE(m.tNomKE.Locate("NOMKE", {12003400.0}));
    m.tIM.SetFiltered(true);
    // tIM follows the current row of tNomKE and shows the buildings on that parcel, which is why
    // the parcel is located before the filter is switched on.
    EXPECT_EQ(Numbers(m.tIM), (std::vector<int64_t>{12003401, 12003402}));
    EXPECT_EQ(Numbers(m.tIM, "NOMSGR"), (std::vector<int64_t>{1, 2}));
    ASSERT_TRUE(m.tNomKE.Locate("NOMKE", {12003500.0}));
    // The view is filtered anew after the parcel has moved. 12.35 has no buildings, so nothing is
    // left.
    m.tIM.Refilter();
    EXPECT_TRUE(m.tIM.IsEmpty());

    m.tNomKESgradi.SetFiltered(true);
    EXPECT_EQ(Numbers(m.tNomKESgradi), (std::vector<int64_t>{12003401, 12003402}));
    EXPECT_EQ(Texts(m.tNomKESgradi, "ImNomer"), (std::vector<std::string>{"12.34", "12.34"}));
    // A building's number shows three parts: 12003401 is district 12, parcel 34, building 1.
    // ImNomer drops the last part and names the parcel it stands on.
    EXPECT_EQ(Texts(m.tNomKESgradi, "NOMKE"), (std::vector<std::string>{"12.34.1", "12.34.2"}));
    EXPECT_EQ(Texts(m.tNomKESgradi, "fulladress"),
              (std::vector<std::string>{W1251("ул.\"Витоша\" No 5"), W1251("ул.\"Витоша\" No 5")}));

    // The filter reads this value, so it is set before filtering starts. 4321003400 / 1000000
    // gives district 4321.
    m.RajonFilter = 4321;
    m.trenomrajon.SetFiltered(true);
    EXPECT_EQ(Numbers(m.trenomrajon), (std::vector<int64_t>{4321003400}));
    EXPECT_EQ(Numbers(m.tRajMas), (std::vector<int64_t>{12000000}));

    // The rights of the current parcel with its data type, or all of them.
    ASSERT_TRUE(m.tNomKE.Locate("NOMKE", {12003400.0}));
    // Person 200 has a right to the same parcel, but with data type '1', so it stays hidden until
    // ShowAllParcelOwners is set.
    EXPECT_EQ(Texts(m.tSobstLookUp, "EGN"), (std::vector<std::string>{"100"}));
    // The words before the name come from the nasle flag of person 100, and the share 1/3 below
    // from idp1 and idp2 of the right.
    EXPECT_EQ(Texts(m.tSobstLookUp, "Ime"), (std::vector<std::string>{W1251("н-ци на Иван")}));
    EXPECT_EQ(Texts(m.tSobstLookUp, "IDPTEXT"), (std::vector<std::string>{W1251("1/3  ид.ч.")}));
    Engine().ShowAllParcelOwners = true;
    // The setting is read when rows are chosen, so the view is filtered again after it changes.
    m.tSobstLookUp.Refilter();
    EXPECT_EQ(Texts(m.tSobstLookUp, "EGN"), (std::vector<std::string>{"100", "200"}));

    // History links of the current parcel.
    EXPECT_EQ(Texts(m.thisnew, "IMOT2"), (std::vector<std::string>{"12.35"}));
    EXPECT_EQ(Texts(m.thisnew, "cadid2"), (std::vector<std::string>{"12.35"}));
    EXPECT_EQ(Texts(m.thisnew, "TYP"), (std::vector<std::string>{W1251("обединение")}));
}

// A table of an older program without a column that a calculated field reads: the field
// shows what there is, nothing is thrown.
TEST_F(CadData, CalculatedFieldsOfATableWithoutTheirColumns) {
    std::filesystem::create_directories(dir.path / "old");
    // The table has IDP1 but not IDP2, so IDPTEXT finds just the upper half of its fraction.
    WriteTable("old/44149ot.DBF", {{"NOMKE", 'N', 12, 0}, {"EGN", 'C', 13, 0}, {"IDP1", 'N', 5, 0}},
               {{12003400.0, std::string("100"), 1.0}});
    std::unique_ptr<T_dmCadData> old = T_dmCadData::CreateForTerritory(Folder() + "old/", "44149");
    ASSERT_TRUE(old->tOtnSobst.Active());
    ASSERT_EQ(old->tOtnSobst.RecordCount(), 1);
    EXPECT_NO_THROW((void)old->tOtnSobst.FieldByName("IDPTEXT").AsString());
}

// Each field's shown text of the first parcel, and the value an entered text stores.
TEST_F(CadData, FieldsShowAndTakeTheirTexts) {
    T_dmCadData& m = *module;
    // The comma does not reach the shown area, which keeps its point, as the expected "  1.500"
    // tells. On entry both signs are taken: "1,2346" and "0.0000004" are accepted below.
    Engine().DecimalSeparator = ',';
    ASSERT_TRUE(m.tNomKE.Locate("NOMKE", {12003400.0}));
    struct shown {
        tdataset* ds;
        const char* field;
        const char* text;
    };
    // The area is stored in square metres and shown in thousands, so 1500 reads 1.500, and
    // category 4 appears as the Roman numeral IV.
    for (const shown& s :
         {shown{&m.tNomKE, "A2", "  1.500"}, shown{&m.tNomKE, "KAT", "IV"}, shown{&m.tNomKE, "SKICADATA", "07.03.2002"},
          shown{&m.tNomKE, "DATE14", ""}, shown{&m.tNomKE, "SUMA4", "0.00"}, shown{&m.tNomUl, "ulime", "ул.\"Витоша\""},
          shown{&m.tFizIUridLica, "persname1", "н-ци на Иван"}, shown{&m.tFizIUridLica, "NASLE", "Наследници"},
          shown{&m.tFizIUridLica, "fulladress", " ул.\"Витоша\" № 5"}, shown{&m.tSobstLookUp, "PTYPE", ""},
          shown{&m.tSobstLookUp, "DOPDOC", "Не"}, shown{&m.tSobstLookUp, "DATDOK", "01.02.2003"}}) {
        s.ds->First();
        EXPECT_EQ(s.ds->FieldByName(s.field).DisplayText(), W1251(s.text)) << s.ds->Name() << "." << s.field;
    }
    Engine().DateSeparator = '/';
    // A date field shows the engine's separator at the moment it is read, so the same stored date
    // changes its look without the row being opened again.
    EXPECT_EQ(m.tNomKE.FieldByName("SKICADATA").DisplayText(), "07/03/2002");

    // For a text that must be refused, ok is false and stored plays no part: the field is then
    // compared with its own value from before the entry.
    struct entered {
        tdataset* ds;
        const char* field;
        std::string text;
        DbfValue stored;
        bool ok = true;
    };
    // "1,2346" is rounded to 1.235 thousand and stored as 1235 square metres. "12.34.1" becomes 12
    // * 1000000 + 34 * 100 + 1 = 12003401. Blank text has no single meaning: it stores 0 in OGR1,
    // -1 in PTYPE and nothing in VS and DATE14.
    const entered rows[] = {
        // Kept to three decimals, then to the column's: the parcel table holds whole square metres.
        {&m.tNomKE, "A2", "1,2346", 1235.0},
        {&m.tNomKE, "A2", "0.0000004", 0.0},
        {&m.tNomKE, "A2", "abc", 1500.0, false},
        {&m.tNomKE, "OGR3", " 7 ", 7.0},
        {&m.tNomKE, "OGR1", "  ", 0.0},
        {&m.tNomKE, "OGR1", "7x", DbfValue{}, false},
        {&m.tNomKE, "NOMUL", " 12", std::string("   12")},
        {&m.tNomKE, "VS", "5", std::string(" 5")},
        {&m.tNomKE, "VS", "  ", DbfValue{}},
        {&m.tNomKE, "DATE14", "07/03/2002", DbfDate{2002, 3, 7}},
        {&m.tNomKE, "DATE14", "31/02/2002", DbfValue{}, false},
        {&m.tNomKE, "DATE14", " ", DbfValue{}},
        {&m.tSobstLookUp, "PTYPE", "  ", -1.0},
        {&m.tSobstLookUp, "PTYPE", "3", 3.0},
        {&m.tFizIUridLica, "UDNASL", W1251("насл. #5"), W1251("насл. №5")},
        {&m.tPridavaemiM, "NOMKE", "12.34.1", 12003401.0},
    };
    for (const entered& e : rows) {
        SCOPED_TRACE(e.ds->Name() + "." + e.field + " <- " + e.text);
        // A dataset without rows has nothing to edit, so a new row is begun for it instead.
        if (!e.ds->HasRecord())
            ASSERT_TRUE(e.ds->Append().ok());
        else
            ASSERT_TRUE(e.ds->Edit().ok());
        tfield& f = e.ds->FieldByName(e.field);
        const DbfValue before = f.Value();
        const Status st = f.SetText(e.text);
        EXPECT_EQ(st.ok(), e.ok) << Win1251ToUtf8(st.message());
        if (e.ok)
            EXPECT_TRUE(SameDataValues(f.Value(), e.stored));
        else
            EXPECT_TRUE(SameDataValues(f.Value(), before)) << "a refused text changes nothing";
        // Dropping the edit keeps the cases independent, since each one starts from the stored row
        // again. That is why the refused "abc" still finds 1500 in A2 after two accepted entries.
        e.ds->Cancel();
    }
    // Only the field entered changes.
    ASSERT_TRUE(m.tNomKE.Edit().ok());
    ASSERT_TRUE(m.tNomKE.FieldByName("OGR1").SetText("3").ok());
    ASSERT_TRUE(m.tNomKE.FieldByName("OGR3").SetText("7").ok());
    EXPECT_EQ(m.tNomKE.FieldByName("OGR1").AsInteger(), 3);
    m.tNomKE.Cancel();
}

TEST_F(CadData, InformationPanelRowsOfAParcel) {
    T_dmCadData& m = *module;
    // No parcel has this number, yet the panel still gets its eight captions, with empty values,
    // so it keeps its shape.
    EXPECT_EQ(m.getinfodataim("12009900"), 8);
    ASSERT_EQ(InfoValues().size(), 8u);
    EXPECT_EQ(InfoValues()[0].caption, W1251("Землище"));
    EXPECT_EQ(InfoValues()[7].caption, W1251("Вид собств."));
    for (const tinfodat& row : InfoValues())
        EXPECT_EQ(row.value, "");

    // Nomenclature lists as the nomenclature module holds them.
    WriteTable("nzeml.dbf", {{"EKNM", 'C', 5, 0}, {"SELO", 'C', 5, 0}, {"IME", 'C', 20, 0}},
               {{std::string("44149"), W1251("с."), W1251("Кория")}});
    WriteTable("nntp.dbf", {{"NTP", 'C', 4, 0}, {"NAME", 'C', 20, 0}}, {{std::string("3110"), W1251("Нива")}});
    ttable settlements("tNZEML"), uses("tNntp");
    // The settlement kind and name, as the nomenclature module computes them.
    settlements.AddCalculatedField("zemime", ftString, 35);
    settlements.OnCalcFields = [](tdataset& ds) {
        (void)ds.FieldByName("zemime").SetValue(ds.FieldByName("SELO").AsString() + " " +
                                                ds.FieldByName("IME").AsString());
    };
    for (ttable* t : {&settlements, &uses}) {
        t->SetDatabaseName(Folder());
        t->SetTableName(t == &uses ? "nntp.dbf" : "nzeml.dbf");
        ASSERT_TRUE(t->Open().ok());
    }
    tcadnomenclature lists;
    // The list gives IME as the name field, but the panel and the street are expected to show the
    // settlement's kind as well, "с. Кория" and not just "Кория".
    lists.settlements = {&settlements, "EKNM", "IME"};
    lists.landUses = {&uses, "NTP", "NAME"};
    m.SetNomenclature(lists);
    m.getinfodataim("12003400");
    // SetUp gives the parcel no land use, so the name "Нива" rests on the code 3110 that a new
    // parcel row gets by default.
    const std::vector<std::string> values = {W1251("с. Кория"), "12.34", "   0.00", W1251("Нива"), "", "", "", ""};
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(InfoValues()[i].value, values[i]) << i;
    // Lookup fields show the names too.
    m.tImParc.First();
    EXPECT_EQ(m.tImParc.FieldByName("NTPNAME").DisplayText(), W1251("Нива"));
    // A street shows its settlement with the settlement's kind.
    m.tNomUl.First();
    EXPECT_EQ(m.tNomUl.FieldByName("zemlname").DisplayText(), W1251("с. Кория"));
    EXPECT_EQ(m.tNomUl.FieldByName("ulime1").DisplayText(), W1251("ул.\"Витоша\", с. Кория"));
}

TEST_F(CadData, PersonsAndStreetCodesAreRemovedOnlyForValidCodes) {
    T_dmCadData& m = *module;
    // The bytes are kept so that the refused calls can be shown to have written nothing at all,
    // which comparing rows would not prove.
    const auto before = qm::test::ReadFileBytes(dir.path / "44149ot.DBF");
    EXPECT_TRUE(m.DeletePersonRights(Folder(), "44149", "   ").ok());
    // A quote, a semicolon or a blank inside makes the code invalid and gives an error. A code of
    // blanks alone, as above, counts as success with nothing to do.
    for (const char* egn : {"100' OR '1'='1", "1;DROP", "10 0"}) {
        Status st = m.DeletePersonRights(Folder(), "44149", egn);
        EXPECT_FALSE(st.ok()) << egn;
        EXPECT_NE(Win1251ToUtf8(st.message()).find("Невалиден ЕГН"), std::string::npos);
    }
    EXPECT_FALSE(m.ClearStreetCode(Folder(), "44149", "1' or ''='").ok());
    // The territory code is checked like the person's, since it becomes part of the table names.
    EXPECT_FALSE(m.DeletePersonRights(Folder(), "44149'x", "100").ok());
    EXPECT_EQ(qm::test::ReadFileBytes(dir.path / "44149ot.DBF"), before);

    ASSERT_TRUE(m.DeletePersonRights(Folder(), "44149", "100").ok()) << "no shares table: nothing to do there";
    ASSERT_TRUE(m.tOtnSobst.Refresh().ok());
    EXPECT_EQ(Texts(m.tOtnSobst, "EGN"), (std::vector<std::string>{"200"}));

    // With the shares of separate objects, and a person naming "200" as second person.
    WriteTable("44149SS.DBF", {{"EGN", 'C', 13, 0}, {"NOMKE", 'N', 10, 0}},
               {{std::string("200"), 12003401.0}, {std::string("300"), 12003401.0}});
    ASSERT_TRUE(m.tFizIUridLica.Locate("EGN", {std::string("100")}));
    ASSERT_TRUE(m.tFizIUridLica.Edit().ok());
    ASSERT_TRUE(m.tFizIUridLica.FieldByName("EGN1").SetText("200").ok());
    ASSERT_TRUE(m.tFizIUridLica.Post().ok());
    // One call reaches three tables: the rights of person 200 go, the share row under that code
    // goes, and person 100 stays but loses the reference in EGN1.
    ASSERT_TRUE(m.DeletePersonRights(Folder(), "44149", "200").ok());
    ASSERT_TRUE(m.tOtnSobst.Refresh().ok());
    EXPECT_TRUE(m.tOtnSobst.IsEmpty());
    ASSERT_TRUE(m.tFizIUridLica.Locate("EGN", {std::string("100")}));
    EXPECT_EQ(m.tFizIUridLica.FieldByName("EGN1").AsString(), "");
    DbfTable ss;
    ASSERT_TRUE(ss.Open(dir.path / "44149SS.DBF").ok());
    // Of the two share rows only that of person 300 is still live.
    EXPECT_EQ(ss.LiveCount(), 1u);

    // Clears the street code in the parcel and the person table. The rows themselves stay, so both
    // persons are still listed, with an empty NOMUL.
    ASSERT_TRUE(m.ClearStreetCode(Folder(), "44149", "00012").ok());
    ASSERT_TRUE(m.tNomKE.Refresh().ok());
    m.tNomKE.First();
    EXPECT_EQ(m.tNomKE.FieldByName("NOMUL").AsString(), "");
    ASSERT_TRUE(m.tFizIUridLica.Refresh().ok());
    EXPECT_EQ(Texts(m.tFizIUridLica, "NOMUL"), (std::vector<std::string>{"", ""}));
}

TEST_F(CadData, QueriesSetByTheWindowsGetTheirFields) {
    T_dmCadData& m = *module;
    // The query selects neither nomsgr nor fulladdress; the module adds them as calculated fields.
    // Building number 1 comes from 12003401, and the address from street 00012 and house number 5.
    m.qIMSGR.SetSQL("select NOMKE, NOM, NOMUL, REG from '44149KE.DBF' where NOMKE=:n");
    m.qIMSGR.SetParam("n", 12003401.0);
    ASSERT_TRUE(m.qIMSGR.Open().ok());
    EXPECT_EQ(Texts(m.qIMSGR, "nomsgr"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Texts(m.qIMSGR, "fulladdress"), (std::vector<std::string>{W1251("ул.\"Витоша\" No 5")}));
    EXPECT_EQ(Texts(m.qIMSGR, "REG"), (std::vector<std::string>{W1251("В")}));
    EXPECT_EQ(m.qIMSGR.FieldByName("nomsgr").DisplayLabel(), W1251("№ на сграда"));
    // A query a window has set is refreshed with the tables; the others are left alone.
    EXPECT_TRUE(m.Refreshtables().ok());
    EXPECT_TRUE(m.qIMSGR.Active());
    EXPECT_FALSE(m.qIMLES.Active());
}

TEST(CadDataNames, RandomSqlNamesAndPadding) {
    // The name is random, so a single call would prove little; twenty are checked for the same
    // form.
    for (int i = 0; i < 20; ++i) {
        const std::string name = CadRandomSqlName();
        // "sql" and ".sql" take seven characters together, so a longer name has at least one digit
        // between them.
        ASSERT_GT(name.size(), 7u);
        EXPECT_EQ(name.substr(0, 3), "sql");
        EXPECT_EQ(name.substr(name.size() - 4), ".sql");
        const std::string digits = name.substr(3, name.size() - 7);
        EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << name;
        EXPECT_LT(std::stoll(digits), 1110000000LL);
    }
    EXPECT_EQ(CadLeftPad("12", 5), "   12");
    // A text already longer than the width is returned whole, not cut.
    EXPECT_EQ(CadLeftPad("123456", 5), "123456");
}
