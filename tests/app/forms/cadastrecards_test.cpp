// The map window's record opening of cadastral contours and the walk of "Имоти" and
// "Сгради", offscreen on the fixture territory: which card opens for which contour.
#include "app/forms/cadastrewiring.h"
#include "cadastre/forms/imoti.h"
#include "cadastre/forms/sgradi.h"
#include "db/projects/dbstartup.h"
#include "tests/cadastre/forms/cardworld.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace qm {
namespace {

using test::Building1;
using test::Parcel1;
using test::Parcel2;

class CadastreCards : public test::CardWorld {
protected:
    void SetUp() override {
        test::CardWorld::SetUp();
        _dmCadData = std::move(data);
        timer = std::make_unique<QTimer>();
        // Every card that comes up is noted (kind, number) and closed.
        QObject::connect(timer.get(), &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* parcel = qobject_cast<TfImoti*>(modal)) {
                opened.push_back({1, parcel->Number()});
                parcel->close();
            } else if (auto* card = qobject_cast<TfSgradi*>(modal)) {
                opened.push_back({2, card->Number()});
                card->close();
            }
        });
        timer->start(10);
    }
    void TearDown() override {
        timer.reset();
        _dmCadData.reset();
        test::CardWorld::TearDown();
    }

    std::unique_ptr<QTimer> timer;
    std::vector<std::pair<int, int64_t>> opened;
};

TEST_F(CadastreCards, APointedContourOpensTheCardOfItsKind) {
    // Parcels open when forced or without the info panel; buildings only with it, unforced.
    struct {
        bool building, force, info;
        int kind;
    } const cases[] = {
        {false, false, false, 1}, {false, true, true, 1},  {false, false, true, 0},
        {true, false, true, 2},   {true, false, false, 0}, {true, true, true, 0},
    };
    for (const auto& c : cases) {
        opened.clear();
        tcontour* contour = c.building ? building : parcel1;
        OpenCadContour(nullptr, *doc, contour, c.force, c.info);
        EXPECT_EQ(doc->PickedContour, contour);
        EXPECT_EQ(_dmCadData->Ekatte(), "44149");
        if (c.kind == 0) {
            EXPECT_TRUE(opened.empty()) << c.building << c.force << c.info;
            continue;
        }
        ASSERT_EQ(opened.size(), 1u) << c.building << c.force << c.info;
        EXPECT_EQ(opened[0].first, c.kind);
        EXPECT_EQ(opened[0].second, c.building ? Building1 : Parcel1);
    }
}

TEST_F(CadastreCards, TheModuleFollowsTheMapsTerritory) {
    _dmCadData->CloseTables();
    OpenCadContour(nullptr, *doc, parcel2, true, false);
    EXPECT_EQ(_dmCadData->Ekatte(), "44149");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].second, Parcel2);
}

TEST_F(CadastreCards, ParcelsAndBuildingsWalkFromTheCurrentContour) {
    // Nothing picked: the territory's first contour, then forward to a contour of the kind.
    doc->PickedContour = nullptr;
    EXPECT_EQ(NextCadRecord(*doc, true), parcel1);
    EXPECT_EQ(NextCadRecord(*doc, false), building);
    // A building stands for its parcel.
    doc->PickedContour = building;
    EXPECT_EQ(NextCadRecord(*doc, true), parcel1);
    doc->PickedContour = parcel2;
    EXPECT_EQ(NextCadRecord(*doc, true), parcel2);
}

} // namespace
} // namespace qm
