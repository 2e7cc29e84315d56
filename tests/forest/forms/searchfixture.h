// The fixture of the inventory search forms: a seeded program folder with the code lists,
// a project AB beside its map file, and a forest document that draws part of it.
//   compartment 12: sub-compartments 1 (VT 1, on the map), 2 (VT 2, on the map as two
//                   contours), 3 (VT 1, not on the map)
//   compartment 14: sub-compartment 1 (VT 2, not on the map)
#pragma once

#include "db/forest/gs.h"
#include "db/forest/invrecords.h"
#include "db/projects/dbstartup.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/programfolder.h"
#include "tests/db/codes/projectfixture.h"
#include "tests/support/messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qm::test {

class SearchFormFixture : public ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        ASSERT_TRUE(SeedProgramFolder(QM_SHARE_DIR, dir.path).ok());
        StartDatabase(dir.Folder());
        {
            tgs gs;
            gs.Open("AB", MapPath());
            for (const char* otdel : {"12", "14"}) {
                torec o;
                o.Clear(otdel);
                o.vt = 1;
                o.po = 2;
                o.xa = 10;
                gs.PutOtdel(otdel, o);
            }
            struct tpod {
                const char* otdel;
                const char* pod;
                int vt;
                double xa;
            };
            for (const tpod& p :
                 {tpod{"12", "1", 1, 1.5}, tpod{"12", "2", 2, 2.5}, tpod{"12", "3", 1, 3.5}, tpod{"14", "1", 2, 4.5}}) {
                tpodrec rec;
                rec.Clear(p.otdel, p.pod);
                rec.vt = p.vt;
                rec.vp = 1;
                rec.xa = p.xa;
                gs.po->PutPod(p.otdel, p.pod, false, rec);
                tdvrec dv;
                dv.Init(p.otdel, 1, p.pod);
                dv.dv = 3;
                dv.et = 2;
                dv.w = 40;
                gs.dv->PutRow(p.otdel, p.pod, dv, 1);
            }
        }
        doc = std::make_unique<tafile>(nullptr);
        doc->FileName = MapPath();
        doc->Gs->Open("AB", MapPath());
        totdel* otdel = doc->NewOtdel("12");
        for (const char* name : {"1", "2", "2"}) {
            auto* contour = new tcontour;
            contour->Name = name;
            doc->InsertPodInOtdel(otdel, contour);
        }
    }
    void TearDown() override {
        doc.reset();
        StopDatabase();
        ProjectFixture::TearDown();
    }
    std::vector<std::string> Messages() const { return DialogTexts(dialogs); }

    ScriptedDialogs dialogs;
    DialogsScope scope{dialogs};
    std::unique_ptr<tafile> doc;
};

} // namespace qm::test
