/*
 * Builds, lists and releases the eighteen tables of one territory as a single set. Make first
 * calls Free and then fills the slots one after another, while Free empties them in the opposite
 * order. All and TerritoryTableFiles repeat Make's sequence, so position i means the same table in
 * both results. A table added or moved in one of these lists has to change in the others too.
 */
#include "db/cadastre/cadtables.h"

namespace qm {

namespace {

// Init is called on the concrete type T, so each table runs its own. The slot owns the object
// before Init starts.
template <class T> void MakeOne(std::unique_ptr<T>& slot, const std::string& ekatte, const std::string& folder) {
    slot = std::make_unique<T>();
    slot->Init(ekatte, folder);
}

} // namespace

void tcadtables::Make(const std::string& ekatte, const std::string& folder) {
    // Empties every slot first, so no table of the previous territory remains while the new ones
    // open.
    Free();
    MakeOne(nu, ekatte, folder);
    MakeOne(nk, ekatte, folder);
    MakeOne(np, ekatte, folder);
    MakeOne(sg, ekatte, folder);
    MakeOne(so, ekatte, folder);
    MakeOne(ot, ekatte, folder);
    MakeOne(ke, ekatte, folder);
    MakeOne(le, ekatte, folder);
    MakeOne(pm, ekatte, folder);
    MakeOne(me, ekatte, folder);
    MakeOne(iz, ekatte, folder);
    MakeOne(gi, ekatte, folder);
    MakeOne(rg, ekatte, folder);
    MakeOne(pk, ekatte, folder);
    MakeOne(sk, ekatte, folder);
    MakeOne(im, ekatte, folder);
    MakeOne(hi, ekatte, folder);
    MakeOne(og, ekatte, folder);
}

void tcadtables::Free() {
    og.reset();
    hi.reset();
    im.reset();
    sk.reset();
    pk.reset();
    rg.reset();
    gi.reset();
    iz.reset();
    me.reset();
    pm.reset();
    le.reset();
    ke.reset();
    ot.reset();
    so.reset();
    sg.reset();
    np.reset();
    nk.reset();
    nu.reset();
}

std::vector<std::string> TerritoryTableFiles(std::string_view ekatte) {
    // The codes of the tables in Make's order; the parcel-like ones are the cadastral layers'.
    const std::string codes[] = {"nu",
                                 "nk",
                                 "np",
                                 "sg",
                                 "so",
                                 "ot",
                                 CadLayerCode(1),
                                 CadLayerCode(6),
                                 CadLayerCode(3),
                                 "me",
                                 "IZ",
                                 "GI",
                                 CadLayerCode(2),
                                 CadLayerCode(4),
                                 CadLayerCode(5),
                                 "im",
                                 "HI",
                                 "og"};
    std::vector<std::string> files;
    for (const std::string& code : codes)
        files.push_back(TerritoryFileCode(ekatte) + code + ".DBF");
    return files;
}

std::vector<tcaddbfile*> tcadtables::All() const {
    // nu is the first slot Make fills and the last one Free clears, so it stands for the whole
    // set. The pointers are borrowed and end with the next Make or Free.
    if (!nu) return {};
    return {nu.get(), nk.get(), np.get(), sg.get(), so.get(), ot.get(), ke.get(), le.get(), pm.get(),
            me.get(), iz.get(), gi.get(), rg.get(), pk.get(), sk.get(), im.get(), hi.get(), og.get()};
}

} // namespace qm
