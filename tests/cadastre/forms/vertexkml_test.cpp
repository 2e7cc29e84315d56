// The parcel card's vertex menu "KML": the shown parcel's contour saved as a KML file the
// user names, exactly as the writer makes it from the card's grid and label point.
#include "cadastre/forms/imoti.h"
#include "cadastre/forms/vertexgrid.h"
#include "core/codepage.h"
#include "map/elements/contour.h"
#include "mapio/forms/kmlsave.h"
#include "mapio/kml/kmlwriter.h"
#include "tests/cadastre/forms/cardworld.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qm;

namespace {

class VertexKml : public test::CardWorld {
protected:
    void SetUp() override {
        test::CardWorld::SetUp();
        // In UTM zone 35 (system 9), so that the points convert to WGS84.
        doc->CoordSystem = 9;
        doc->OriginX = 400000;
        doc->OriginY = 4700000;
        AskKmlFile = [this](QWidget*, const QString& folder, const QString& proposed) {
            offered.push_back({folder.toStdString(), proposed.toStdString()});
            return QString::fromStdString(dir.Folder() + "parcel.kml");
        };
    }
    void TearDown() override {
        AskKmlFile = nullptr;
        test::CardWorld::TearDown();
    }
    static QAction* Kml(TCadCard& card) {
        for (QAction* a : card.VertexMenu->actions())
            if (a->text() == QStringLiteral("KML")) return a;
        return nullptr;
    }
    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::vector<std::pair<std::string, std::string>> offered;
};

TEST_F(VertexKml, SavesTheShownParcelsContourAndNothingForAParcelWithout) {
    TfImoti card(nullptr, "12034500", *doc, *data);
    ASSERT_GT(card.VertexGrid->RowCount(), 2);
    QAction* kml = Kml(card);
    ASSERT_NE(kml, nullptr);
    kml->trigger();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].first, std::filesystem::path(doc->FileName).parent_path().string());
    const std::string number = card.NumberEdit->text().toStdString();
    EXPECT_EQ(offered[0].second, number + ".kml");
    const std::string saved = Read(dir.Folder() + "parcel.kml");
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(dialogs.asked.empty());
    // The viewer writes nothing here; what was saved is the writer's document of the grid, the
    // contour's label point on the map's reference point and the number as its names.
    const tcontour* c = parcel1;
    const std::string expected = dir.Folder() + "expected.kml";
    ASSERT_TRUE(WriteKmlOfImoti(expected, number + ".kml", number, *card.VertexGrid, card.VertexGrid->RowCount() - 1,
                                false, c->LabelY + 4700000, c->LabelX + 400000, 9)
                    .ok());
    EXPECT_EQ(saved, Read(expected));
    EXPECT_NE(saved.find("<name> Imot " + number + "</name>"), std::string::npos);

    // A parcel without a contour in the map: nothing is asked or written.
    ASSERT_TRUE(card.MoveTo(12034700));
    kml->trigger();
    EXPECT_EQ(offered.size(), 1u);
}

} // namespace
