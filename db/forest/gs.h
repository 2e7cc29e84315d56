// `tgs`: the forest-enterprise data set of one map document: the enterprise's identity
// (code, name, short name, EKATTE code, kind, regional directorate) and the nine table
// objects of its project beside the map file, which it owns. Texts are Windows-1251.
#pragma once

#include "db/forest/invtables.h"
#include "db/forest/parceltables.h"

#include "core/baseobject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class DbfFolderLock;

class tgs : public tbaseobject {
public:
    tgs() = default;
    ~tgs() override; // Done: frees every table object (closing its table)
    tgs(const tgs&) = delete;
    tgs& operator=(const tgs&) = delete;

    // Stores the code and the enterprise's identity from ngs; no table object yet.
    void Init(std::string_view enterpriseCode);
    // (Re)opens the set for a code and a map file: the code in upper case, the identity
    // again, and the nine table objects made anew (each table created when missing).
    void Open(std::string_view enterpriseCode, const std::string& mapPath);

    // Whether all nine tables are empty (asked dv, co, po, O, tu, ze, poim, pic, sl; the
    // first that has rows, or is missing, or cannot be opened, answers false).
    bool AllEmpty();
    // Empties every existing table (dv, co, po, O, tu, ze, sl, poim, pic).
    void EmptyAll();

    // Reads the identity again when ngs or nrdg was written since it was read (a
    // nomenclature form, SQL, another program): a name put in or corrected while the map is
    // open is what the next command shows and checks. Nothing for an identity never read
    // from them (set by hand).
    void FollowIdentity();

    void GetOtdel(std::string_view otdel, torec& rec);
    void PutOtdel(std::string_view otdel, const torec& rec);
    bool GetPod(std::string_view otdel, std::string_view pod, bool fromDos, tpodrec& rec);
    void PutPic(tpicrec& rec);

    std::string code = "  "; // upper case; two blanks until a code is set
    std::string name;
    std::string eknm;
    std::string sname;
    std::string rdgname;
    int32_t vid = 0;

    std::unique_ptr<tpodbfile> po;
    std::unique_ptr<tdvdbfile> dv;
    std::unique_ptr<tcodbfile> co;
    std::unique_ptr<todbfile> O;
    std::unique_ptr<ttudbfile> tu;
    std::unique_ptr<tzedbfile> ze;
    std::unique_ptr<tsldbfile> sl;
    std::unique_ptr<tpoimdbfile> poim;
    std::unique_ptr<tpicdbfile> pic;

private:
    void FillIdentity();
    void FreeTables();

    // The project folder, held while the tables are open (none when another program held
    // it or the folder could not be opened).
    std::shared_ptr<DbfFolderLock> folderLock_;
    // The generation of ngs and nrdg the identity was read at; 0: never read.
    uint64_t identityGeneration_ = 0;
};

} // namespace qm
