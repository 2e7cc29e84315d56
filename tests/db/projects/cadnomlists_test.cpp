// The code lists the program start connects to the cadastre data module, over the
// program's own nomenclature tables.
#include "db/cadastre/caddata.h"
#include "db/codes/dmnom.h"
#include "db/projects/dbstartup.h"

#include "core/messagedialogs.h"
#include "core/programfolder.h"
#include "tests/db/codes/projectfixture.h"

#include <gtest/gtest.h>

#include <optional>

using namespace qm;

namespace {

// Runs the real database start over a project folder filled with the shared program files.
// Scripted dialogs stand in place from before the start until after the stop, so a message raised
// in between can be examined by the test.
class CadNomLists : public qm::test::ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        // The tables must be in the folder before StartDatabase opens it. A failure here is fatal,
        // so the test body does not run, but TearDown still does.
        ASSERT_TRUE(SeedProgramFolder(QM_SHARE_DIR, dir.path).ok());
        scope.emplace(dialogs);
    }
    void TearDown() override {
        // Stopped first, while the dialogs scope and the fixture's folder still exist. Resetting
        // the scope is harmless even when SetUp ended before creating it.
        StopDatabase();
        scope.reset();
        ProjectFixture::TearDown();
    }
    // Declared before the scope that is built on it: members are destroyed in reverse order, so
    // the scope goes first.
    ScriptedDialogs dialogs;
    std::optional<DialogsScope> scope;
};

TEST_F(CadNomLists, EveryListHasItsCodeAndNameColumns) {
    StartDatabase(dir.Folder());
    // Fatal, because the data module is dereferenced just below.
    ASSERT_TRUE(_dmNom && _dmCadData);
    // Not fatal: after an unexpected message the lists are still checked, which helps to show
    // which one is affected.
    EXPECT_TRUE(qm::test::DialogTexts(dialogs).empty());
    const tcadnomenclature& n = _dmCadData->Nomenclature();
    // Holds addresses of the links, not copies, each with a name for the failure text. A list that
    // is not entered here is not checked.
    const std::pair<const char*, const tnomlink*> links[] = {{"settlements", &n.settlements},
                                                             {"landUses", &n.landUses},
                                                             {"landUsesNew", &n.landUsesNew},
                                                             {"territoryKinds", &n.territoryKinds},
                                                             {"territoryKindsNew", &n.territoryKindsNew},
                                                             {"propertyKinds", &n.propertyKinds},
                                                             {"restrictions", &n.restrictions},
                                                             {"rightKinds", &n.rightKinds},
                                                             {"documentKinds", &n.documentKinds},
                                                             {"acquisitionKinds", &n.acquisitionKinds},
                                                             {"personKinds", &n.personKinds},
                                                             {"buildingKinds", &n.buildingKinds},
                                                             {"constructions", &n.constructions},
                                                             {"functions", &n.functions},
                                                             {"functionsNew", &n.functionsNew},
                                                             {"forestKinds", &n.forestKinds},
                                                             {"treeSpecies", &n.treeSpecies},
                                                             {"subcompartmentKinds", &n.subcompartmentKinds},
                                                             {"origins", &n.origins},
                                                             {"purposes", &n.purposes},
                                                             {"restitutionWays", &n.restitutionWays},
                                                             {"restitutionLaws", &n.restitutionLaws},
                                                             {"countries", &n.countries}};
    for (const auto& [what, link] : links) {
        // A null data set ends the whole test, since the next lines go through the pointer; the
        // lists after it stay unchecked. The column checks below do not stop, so one run reports
        // every missing column.
        ASSERT_NE(link->dataSet, nullptr) << what;
        EXPECT_TRUE(link->dataSet->Active()) << what;
        // The column names come from the link itself, so a link naming a column its table lacks
        // fails here.
        EXPECT_NE(link->dataSet->FindField(link->keyField), nullptr) << what << " " << link->keyField;
        EXPECT_NE(link->dataSet->FindField(link->nameField), nullptr) << what << " " << link->nameField;
    }
    // The post code the ownership form fills in.
    EXPECT_NE(n.settlements.dataSet->FindField("PCODE"), nullptr);
}

} // namespace
