// The fixture of the cadastre window tests: the cadastral map of tests/map/cadastre (land
// territory 44149, parcels 12.345 and 12.346 with contours, building 12.345.1) with its
// territory tables filled in code, and the cadastre data module pointed at it.
//
// Rows: parcels 12.345 (normal, PLOST 5000, A2 1000, A3 500), 12.346 (project), 12.347
// (normal, no contour), 13.100 (another district); buildings 12.345.1 (normal, type 0),
// 12.345.2 (project), 12.345.3 (normal, type 2), 12.345.4 (normal, type -1); owners of
// 12.345: "100" normal and "200" project; of 12.345.1: "100" normal, "200" project and
// "300" normal with apartment 1.
#pragma once

#include "cadastre/forms/cadcard.h"
#include "core/messagedialogs.h"
#include "db/cadastre/caddata.h"
#include "db/cadastre/cadtables.h"
#include "tests/map/cadastre/cadfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace qm::test {

class CardWorld : public CadWorld {
protected:
    void SetUp() override {
        CadWorld::SetUp();
        using namespace std::chrono;
        Engine().Today = [] { return year_month_day{year{2024}, month{3}, day{5}}; };
        scope.emplace(dialogs);
        MakeTerritory();
    }
    void TearDown() override {
        data.reset();
        scope.reset();
        CadWorld::TearDown();
    }

    // The map, the territory's tables and the data module over them, in the test's folder.
    // Made again (after the folder was emptied, or a small disk mounted on it), everything
    // made before is let go first.
    void MakeTerritory() {
        data.reset();
        doc.reset();
        FreeDbfCache();
        MakeDbfCache();
        Build();
        tcadtables t;
        t.Make("44149", dir.Folder());
        Parcel(t, 12034500, 5000, 1000, 500, ' ', 0);
        Parcel(t, 12034600, 800, 0, 0, '1', 0);
        Parcel(t, 12034700, 300, 0, 0, ' ', 0);
        Parcel(t, 13010000, 100, 0, 0, ' ', 0);
        Building(t, 12034501, ' ', 0);
        Building(t, 12034502, '1', 0);
        Building(t, 12034503, ' ', 2);
        Building(t, 12034504, ' ', -1);
        for (const char* egn : {"100", "200", "300"}) {
            tperson p;
            InitPersonRec(egn, p);
            p.ime = W1251("Лице ") + egn;
            p.vid = 1;
            EXPECT_TRUE(t.so->PutPerson(egn, p).ok());
        }
        Owner(t, 12034500, "100", ' ', "");
        Owner(t, 12034500, "200", '1', "");
        Owner(t, 12034501, "100", ' ', "");
        Owner(t, 12034501, "200", '1', "");
        Owner(t, 12034501, "300", ' ', "1");
        t.Free();
        data = T_dmCadData::CreateForTerritory(dir.Folder(), "44149");
        Engine().ShowAllParcelOwners = false;
        Engine().ShowAllBuildingOwners = false;
        Engine().ShowGeoCoords = false;
    }

    static void Parcel(tcadtables& t, int64_t n, double plost, double a2, double a3, char datatype, int typ) {
        timot rec;
        const std::string key = std::to_string(n);
        (void)t.ke->FindImot(key, rec);
        rec.plost = plost;
        rec.ke.a2 = a2;
        rec.ke.a3 = a3;
        rec.ke.datatype = datatype;
        rec.ke.typ = typ;
        EXPECT_TRUE(t.ke->PutImot(key, rec).ok());
    }
    static void Building(tcadtables& t, int64_t n, char datatype, int typ) {
        Parcel(t, n, 120, 0, 0, datatype, typ);
        tsgrada sg;
        sg.nomke = n;
        sg.god = 1990;
        t.sg->PutSgrada(std::to_string(n), sg);
    }
    static void Owner(tcadtables& t, int64_t n, const char* egn, char datatype, const char* nomap) {
        tsobs r;
        r.Init(nomap, datatype, n);
        r.egn = egn;
        r.idp1 = 1;
        r.idp2 = 2;
        EXPECT_TRUE(t.ot->PutSobs(r, true).ok());
    }

    ScriptedDialogs dialogs;
    std::optional<DialogsScope> scope;
    std::unique_ptr<T_dmCadData> data;
};

// Shows the card modally, as the program does, and presses the button on it; while a form
// of the kind it opens is the active modal window, act runs on it at each tick, until it
// closes that form. Then the card closes. A timer does not fire again while its handler
// runs: one for each form.
template <class Inner>
void FromCardButton(QDialog& card, QAbstractButton* button, const std::function<void(Inner&)>& act) {
    QTimer onCard, onInner;
    QObject::connect(&onCard, &QTimer::timeout, &onCard, [&] {
        if (QApplication::activeModalWidget() != &card) return;
        onCard.stop();
        button->click();
        card.reject();
    });
    QObject::connect(&onInner, &QTimer::timeout, &onInner, [&] {
        if (auto* form = qobject_cast<Inner*>(QApplication::activeModalWidget())) act(*form);
    });
    onCard.start(20);
    onInner.start(20);
    card.exec();
}

} // namespace qm::test
