// Figures the text imports of the main window's menu store on the demo, with more decimals
// than their columns: rounded as the printed figures are, a half away from zero on the
// number the file gives, as python's dbfread reads the tables afterwards.
#include "tests/app/forms/demoform.h"
#include "tests/support/fixtures.h"
#include "tests/support/peers.h"

#include <map>
#include <string>

namespace qm {
namespace {

class ImportedFigures : public test::DemoFormTest {
protected:
    // The menu item with the file of that name and text chosen in its file dialog.
    void Import(const char* item, const std::string& name, const std::string& text) {
        const std::string path = (dir.path / name).string();
        test::WriteBytes(path, text);
        form->OpenFilesHook = [path](const QString&, bool) { return QStringList{QString::fromStdString(path)}; };
        Trigger(item);
    }
    // The columns of the rows of stand 2/1 in a demo table, as dbfread reads them: one line
    // a row, the columns joined by "|".
    std::string Stand21(const char* table, const char* columns) {
        return test::RunCapture("/usr/bin/python3 -c \"import dbfread,sys\n"
                                "for r in dbfread.DBF(sys.argv[1],encoding='cp1251'):\n"
                                "  if r['OTDEL'].strip()=='2' and r['POD'].strip()=='1':\n"
                                "    print('|'.join(str(r[c]) for c in sys.argv[2].split(',')))\" '" +
                                (dir.path / "data" / "demo" / table).string() + "' " + columns);
    }
    // An inventory line of 357 fields: those given, the others empty.
    static std::string InventoryLine(const std::map<int, std::string>& fields) {
        std::string line;
        for (int i = 1; i <= 357; ++i) {
            if (i > 1) line += ",";
            if (auto it = fields.find(i); it != fields.end()) line += it->second;
        }
        return line + "\r\n";
    }
};

// "Площи (*.ar)" stores 5,125 ha as 5.13; "Лесоустройство" stores the area 6,125 ha as 6.13,
// the second tree species' growing stock 2,5 as 3 and its use 120,25 as 120.3, where the
// table writer took the halves to the even digit (5.12, 6.12, 2, 120.2).
TEST_F(ImportedFigures, TextImportsStoreFiguresRoundedAsTheyPrint) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    Import("Площи (*.ar)", "areas.ar", "2,1,5.125\r\n");
    EXPECT_EQ(Stand21("MTpo.DBF", "LAREA"), "5.13\n");

    // Stand 2/1: field 3 its area, fields 66 on the second tree species (species 1, storey 2,
    // share 10, HOARD field 79, USAGE field 81).
    dialogs.asked.clear();
    Import("Лесоустройство", "inventory.txt",
           InventoryLine(
               {{1, "2"}, {2, "1"}, {3, "6.125"}, {66, "1"}, {67, "2"}, {68, "10"}, {79, "2.5"}, {81, "120.25"}}));
    EXPECT_EQ(Stand21("MTpo.DBF", "LAREA"), "6.13\n");
    EXPECT_EQ(Stand21("MTdv.DBF", "NUMBER,DV,HOARD,USAGE"), "2|1|3|120.3\n");
    EXPECT_TRUE(dialogs.asked.empty()) << test::DialogTexts(dialogs).front();
}

} // namespace
} // namespace qm
