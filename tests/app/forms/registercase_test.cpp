// A project register written on another system, offscreen on the demo: its cadastre rows name
// the map with backslashes and in any letter case, and reopening the project must attach the
// existing map and tables, never make a folder beside "demo" that differs only in case.
#include "app/forms/cadastrewiring.h"
#include "cadastre/cadfile/cadimport.h"
#include "db/cadastre/caddata.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/zeml.h"
#include "map/forest/afile.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/peers.h"

#include <QAction>
#include <QPointer>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace qm {
namespace {

namespace fs = std::filesystem;

class RegisterCase : public test::DemoFormTest {
protected:
    void PrepareForm() override {
        form->OpenFilesHook = [this](const QString&, bool) { return chosen; };
        InstallCadImport();
    }
    tafile& Doc() { return *Window()->Child().CurFile(); }
    fs::path Data() const { return dir.path / "data"; }
    // The entries of a folder, by name.
    static std::set<std::string> Entries(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
    // The register's map path of the territory, as python reads cadloc.dbf; with spelled, the
    // row is first rewritten to that spelling in place, as another system would have kept it.
    std::string RegisterSource(const std::string& spelled = {}) {
        const std::string script = "import dbfread,sys\n"
                                   "path,new=sys.argv[1],sys.argv[2]\n"
                                   "if new:\n"
                                   "  data=open(path,'rb').read()\n"
                                   "  old=next(r['SOURCE'].strip() for r in dbfread.DBF(path,encoding='cp1251')\n"
                                   "           if r['EKNM'].strip()=='12345')\n"
                                   "  assert len(old)==len(new) and data.count(old.encode())==1\n"
                                   "  open(path,'wb').write(data.replace(old.encode(),new.encode()))\n"
                                   "for r in dbfread.DBF(path,encoding='cp1251'):\n"
                                   "  if r['EKNM'].strip()=='12345': print(r['SOURCE'].strip())\n";
        { std::ofstream(dir.path / "cadloc.py") << script; }
        std::string out =
            test::RunCapture("/usr/bin/python3 " + (dir.path / "cadloc.py").string() + " " +
                             (fs::path(Engine().ProgramFolder) / "cadloc.dbf").string() + " '" + spelled + "'");
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return out;
    }

    QStringList chosen; // what the file dialogs answer
};

TEST_F(RegisterCase, ACadastreRowSpelledInAnotherCaseOpensTheExistingMapAndTables) {
    // The territory read beside the demo map: its map and tables in "data/demo", its row in
    // the register.
    fs::create_directories(dir.path / "in");
    fs::copy_file(fs::path(QM_TEST_FIXTURES) / "cad" / "v400.cad", dir.path / "in" / "v400.cad");
    chosen = {QString::fromStdString((dir.path / "in" / "v400.cad").string())};
    Trigger("CAD кадастър");
    const fs::path demo = Data() / "demo";
    ASSERT_TRUE(fs::exists(demo / "v400.a"));
    ASSERT_EQ(RegisterSource(), "demo\\v400.a");
    Doc().Saved = 1;
    const QPointer<TMapWindow> first(Window());
    Trigger("&Затваряне прозорец");
    ASSERT_TRUE(WaitFor([&] { return first.isNull(); }));
    const std::set<std::string> dataBefore = Entries(Data()), demoBefore = Entries(demo);

    for (const char* spelled : {"DEMO\\V400.A", "Demo\\v400.a", "demo\\V400.a"}) {
        SCOPED_TRACE(spelled);
        ASSERT_EQ(RegisterSource(spelled), spelled);
        // "Отваряне на прозорец" with the project's map attaches the register's cadastre.
        chosen = {QString::fromStdString((demo / "MT2025.A").string())};
        Trigger("Отваряне на прозорец");
        ASSERT_TRUE(Window() && WaitFor([&] { return Window()->CompletedDrawings() >= 1; }) && WaitIdle());
        auto* maps = dynamic_cast<tafilecs*>(Doc().CadFiles.get());
        ASSERT_TRUE(maps && maps->Count() == 1);
        tafilec& map = *maps->Item(0);
        EXPECT_EQ(map.FileName, (demo / "v400.a").string());
        ASSERT_TRUE(tafilecs::LoadOnFirstUse(map).ok());
        ASSERT_NE(map.CurZeml, nullptr);
        EXPECT_EQ(map.CurZeml->Code, "12345");
        int32_t members = 0;
        map.ForEachGroup([&](tzeml&, tcadgroup& group) { members += group.Members->Count(); });
        EXPECT_GT(members, 0) << "the map's parcels were read";
        EXPECT_EQ(map.CurZeml->Folder, demo.string() + "/");
        // A parcel's card points the territory's tables at the map's folder.
        PointCadData(map);
        ASSERT_NE(_dmCadData, nullptr);
        EXPECT_EQ(_dmCadData->tNomKE.DatabaseName(), demo.string() + "/");
        EXPECT_TRUE(_dmCadData->tNomKE.Active());

        EXPECT_EQ(Entries(Data()), dataBefore) << "no folder beside \"demo\"";
        EXPECT_EQ(Entries(demo), demoBefore) << "no tables made anew";
        Doc().Saved = 1;
        const QPointer<TMapWindow> opened(Window());
        Trigger("&Затваряне прозорец");
        ASSERT_TRUE(WaitFor([&] { return opened.isNull(); }));
    }
}

} // namespace
} // namespace qm
