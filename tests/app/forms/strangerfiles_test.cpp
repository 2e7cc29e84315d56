// The demo project opened by the program, offscreen, with files beside its own whose names
// end as the copies a command keeps ("~tmp", six letters or digits, ".old"): a copy the
// program itself could have left (of one of the project's tables, its map or a file that goes
// with the map, standing beside it) goes without a word, as what a command killed after its
// end left; any other file so named is the user's and stays, with its bytes.
#include "tests/app/forms/demoform.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

struct tstranger {
    const char* name;   // a file put into the demo folder before the program opens it
    const char* beside; // a file of the user's put beside it first, or none
    bool removed;
};

const tstranger Files[] = {
    // Copies the program keeps, their files there.
    {"MTpo.DBF~tmpAbC123.old", nullptr, true},
    {"MT2025.A~tmpk3Xq9Z.old", nullptr, true},
    {"MTdv.mdx~tmpQ1w2E3.old", "MTdv.mdx", true},
    {"MT2025.BAK~tmpZZ0011.old", "MT2025.BAK", true},
    // The user's: not a file of the project, a table that is not there, a file a command
    // never keeps, a file that goes with a map but no map of its name.
    {"Бележки.txt~tmpAbC123.old", nullptr, false},
    {"Отчет.txt~tmpAbC123.old", "Отчет.txt", false},
    {"MTxx.DBF~tmpAbC123.old", nullptr, false},
    {"Снимка.jpg~tmpAbC123.old", "Снимка.jpg", false},
    {"Стар.BAK~tmpAbC123.old", "Стар.BAK", false},
};

class StrangerFiles : public test::DemoFormTest {
protected:
    void PrepareForm() override {
        for (const tstranger& f : Files) {
            if (f.beside) test::WriteBytes(Demo() / f.beside, std::string("the user's ") + f.beside);
            test::WriteBytes(Demo() / f.name, std::string("bytes of ") + f.name);
        }
    }
    fs::path Demo() const { return dir.path / "data" / "demo"; }
};

TEST_F(StrangerFiles, TheOpenRemovesOnlyTheCopiesTheProgramLeft) {
    // The demo opened (SetUp): nothing was said about any of them.
    EXPECT_TRUE(dialogs.asked.empty()) << ::testing::PrintToString(test::DialogTexts(dialogs));
    for (const tstranger& f : Files) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(fs::exists(Demo() / f.name), !f.removed);
        if (!f.removed) {
            EXPECT_EQ(test::ReadBytes(Demo() / f.name), std::string("bytes of ") + f.name);
        }
        if (f.beside) {
            EXPECT_EQ(test::ReadBytes(Demo() / f.beside), std::string("the user's ") + f.beside);
        }
    }
}

} // namespace
} // namespace qm
