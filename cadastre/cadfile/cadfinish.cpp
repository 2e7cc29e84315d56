// The passes run when the end of the file is reached: documents of rights, addresses of
// parcels and persons, address and street labels, street and locality codes moved to the
// codes they were stored under, ownership kinds from rights, and label positions.
#include "cadastre/cadfile/cadtables.h"
#include "cadastre/cadfile/cadvalues.h"

#include "core/codepage.h"
#include "core/feedback.h"
#include "core/filehelpers.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "db/cadastre/cadbuild.h"
#include "db/cadastre/cadident.h"
#include "db/cadastre/cadimot.h"
#include "db/cadastre/cadimport.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/zeml.h"
#include "map/elements/text.h"

#include <bitset>
#include <cmath>
#include <numbers>

namespace qm {

namespace {

// Drops every space, inner ones too, and no other character: "12 A" becomes "12A". The number
// fields are parsed from this form, and house numbers are joined in it.
std::string WithoutBlanks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

// The key of every contour of the index once, in order: its number text in ten characters.
std::vector<std::string> Keys(const TinCadfile::tcontourindex& index) {
    // The set both sorts the keys and removes repeats, so a number carried by several contours
    // gives one key. The street pass relies on this: a row visited twice would have its already
    // moved code looked up again, and with 12 stored as 47 and 47 as 60 it would end at 60.
    std::set<std::string> keys;
    for (const auto& [n, c] : index)
        keys.insert(PadLeftSpaces(TrimSpaces(c->Name), 10));
    return {keys.begin(), keys.end()};
}

} // namespace

void TinCadfile::ResolveInnerContours() {
    if (progress()) progress()->SetCaption(W1251("Определяне на външните"));
    // A pair names the contour holding it and the one it lies in; the map links them when
    // it draws or measures (tafilec::LinkInnerContours). Pairs of contours that were never
    // made are kept: a later file may bring them.
}

// The order matters in two places. ResolveAddresses writes street codes as the file gives them,
// and ResolveStreets then moves them to the stored codes, so the other way round they would stay
// unmoved. PlaceLabels comes last, so an AN label from LabelList overrides the third label point
// and angle that an address text gave the same contour.
void TinCadfile::FinishImport() {
    // Each pass ends at a row that cannot be written, and none runs after it.
    if (Version >= 400) ResolveDocuments();
    // Address and street labels are resolved in every version, so that none keeps its
    // control characters.
    ResolveAddresses();
    ResolveStreets();
    if (Version >= 200 && Version <= 300) DeriveOwnershipKinds();
    if (Version >= 200) ResolveLocalities();
    PlaceLabels();
}

// Completes each waiting right from the scratch table of documents, writes it, then deletes that
// table. With no territory or no waiting rights it returns before the clean-up, leaving HaveDocs
// as it was, so that DropScratchTables can still remove the files.
void TinCadfile::ResolveDocuments() {
    tzeml* z = Zeml();
    if (!z || PendingRights.empty()) return;
    if (progress()) progress()->SetCaption(W1251("Документи..."));
    tdocdbfile docs;
    if (HaveDocs) docs.Init(DocFolder, z->Code, 0);
    for (const auto& pending : PendingRights) {
        if (Stopped()) break;
        // Works on a copy: the waiting right keeps what the file gave, and only the copy is filled
        // in and written.
        tsobs s = pending->right;
        int32_t kind = 0;
        tdocfields d;
        if (HaveDocs && docs.GetDoc(pending->doc, kind, d)) {
            const bool zem = Kind == Variant::Zem;
            // The range lower < kind <= upper is moved up by shift. From version 4.00 on, 10 to
            // 100 become 20 to 110. Below it, a Zem reading turns 1 to 199 into 21 to 219, and in
            // other readings the shift is 0, so the kind stays.
            const int32_t lower = Version >= 400 ? 9
                                  : zem          ? 0
                                                 : 1,
                          upper = Version >= 400 ? 100 : 199,
                          shift = Version >= 400 ? 10
                                  : zem          ? 20
                                                 : 0;
            if (!zem || Version <= 300 || kind < 600) {
                // Kinds 101 to 199 move by 20 to 121 to 219, clear of the 110 where the lower
                // range ends. The two ranges are alternatives of one test, so a kind is moved
                // once: 100 becomes 110 and is not taken again as a kind above 100.
                if (Version >= 400 && kind >= 101 && kind <= 199)
                    kind += 20;
                else if (kind > lower && kind <= upper)
                    kind += shift;
            }
            // Works on the kind already shifted: 185 has become 205 above and ends as 105, while
            // 150 has become 170 and stays so.
            if (zem && Version == 300 && kind >= 200) kind -= 100;
            // Only these kinds set vpr; with any other the right keeps the value it was read with.
            switch (kind) {
            case 501:
            case 504:
            case 506:
                s.vpr = 10;
                break;
            case 502:
            case 505:
                s.vpr = 7;
                break;
            case 503:
                s.vpr = 15;
                break;
            case 507:
                s.vpr = 6;
                break;
            default:
                break;
            }
            s.viddok = kind;
            int32_t issuer = 0;
            (void)ParseCadInt(WithoutBlanks(d.f8), issuer);
            int32_t mapped = issuer;
            // An issuer that the map does not hold keeps the code read from the file.
            if (IzdatelMap->Find(issuer, mapped)) issuer = mapped;
            s.iz = issuer;
            s.nomdok = TrimSpaces(d.f3);
            s.datdok = TrimSpaces(d.f4);
            s.tom = TrimSpaces(d.f5);
            int32_t value = 0;
            // Text that is not a number is stored as 0; the right is written all the same.
            s.reg = ParseCadInt(WithoutBlanks(d.f6), value) ? value : 0;
            s.delo = ParseCadInt(WithoutBlanks(d.f7), value) ? value : 0;
            // In a Zem reading the right takes its vids from the vs of its parcel's row, so that
            // row must be in the table before this pass.
            if (zem && z->Tables.ke) {
                timot parcel;
                z->Tables.ke->FindImot(Int64ToStrW(s.nomke, 10), parcel);
                s.vids = parcel.ke.vs;
            }
        } else {
            WriteProtocol(W1251("Липсващ документ ") + std::to_string(pending->doc) + W1251(" в право за ") +
                          FormatCadId(s.nomap.empty() ? 0 : std::atoi(s.nomap.c_str()), false, s.nomke));
        }
        // Runs for a missing document too: the right is then stored as it was read, and only the
        // protocol tells of the gap.
        PutRight(*this, s);
    }
    // Reached after a stop as well: rights not yet written are dropped and the scratch files go
    // with them.
    PendingRights.clear();
    if (HaveDocs) {
        docs.Close();
        docs.DeleteFiles();
        HaveDocs = false;
    }
}

// Resolves address codes through the scratch table in three steps: parcel rows, person rows, then
// the marked texts of the map. The loops leave by break, not return, so that a stop still reaches
// the closing and deleting of the scratch table at the end.
void TinCadfile::ResolveAddresses() {
    tzeml* z = Zeml();
    if (!z) return;
    tcadtables& tabs = z->Tables;
    taddrdbfile addresses;
    if (HaveAddresses) addresses.Init(DocFolder, z->Code);
    // The range is checked before the code is narrowed to 32 bits; without that 4294967301 would
    // be cut to 5 and find another address. With no address table every code counts as missing.
    auto find = [&](int64_t code, taddrfields& a) {
        return HaveAddresses && code > 0 && code <= INT32_MAX && addresses.GetAddr(static_cast<int32_t>(code), a);
    };
    // Forest parcels are kept in sk and the others in ke; the cast brings both to one pointer
    // type, so the code below serves either.
    timotdbfile* parcels = ForestMode ? static_cast<timotdbfile*>(tabs.sk.get()) : tabs.ke.get();
    if (progress())
        progress()->SetCaption(W1251("Имоти адреси ") + std::to_string(ParcelAddress.size()) + W1251(" записа"));
    for (const auto& [key, code] : ParcelAddress) {
        taddrfields a;
        if (!parcels || Stopped()) break;
        if (!find(code, a)) {
            WriteProtocol(W1251("Липсващ адрес ") + std::to_string(code) + W1251(" в имот ") +
                          FormatCadIdStr(key, 0, false));
            continue;
        }
        // The row is read first and written back whole, so that only the street and house number
        // change. The street code is right-aligned in five characters, "12" as "   12", the form
        // in which the street map is searched.
        timot rec;
        parcels->FindImot(key, rec);
        rec.ke.nomul = PadLeftSpaces(TrimSpaces(a.f3), 5);
        rec.ke.nom = WithoutBlanks(a.f4 + a.f5);
        const Status st = parcels->PutImot(key, rec);
        if (!st.ok()) WriteFailed(st.message());
    }
    if (progress())
        progress()->SetCaption(W1251("Улици собственици ") + std::to_string(PersonAddress.size()) + W1251(" записа."));
    for (const auto& [egn, code] : PersonAddress) {
        taddrfields a;
        if (!tabs.so || Stopped()) break;
        if (!find(code, a)) {
            WriteProtocol(W1251("Липсващ адрес ") + std::to_string(code) + W1251(" в персон ") + egn);
            continue;
        }
        tperson p;
        tabs.so->FindPerson(egn, p);
        tulica street;
        street.nomul = PadLeftSpaces(TrimSpaces(a.f3), 5);
        // The person's eknm is replaced only when the street is found and names one; otherwise the
        // value already in the row stays.
        if (tabs.nu && tabs.nu->GetUlica(street) && !TrimSpaces(street.eknm).empty()) p.eknm = TrimSpaces(street.eknm);
        p.nomul = street.nomul;
        p.nom = WithoutBlanks(a.f4 + a.f5);
        p.blok = TrimSpaces(a.f6);
        p.vhod = TrimSpaces(a.f7);
        const Status st = tabs.so->PutPerson(egn, p);
        if (!st.ok()) WriteFailed(st.message());
    }
    // Address and street labels.
    tafilec& doc = Doc();
    if (progress()) progress()->SetCaption(W1251("Надписи адреси ") + std::to_string(doc.CountTexts()));
    // The marked texts are gathered first because the loop below unlinks and deletes some of them;
    // walking the chains meanwhile would follow Next out of a freed text.
    std::vector<ttext*> labels;
    for (ttext* head : doc.TextChains)
        for (ttext* t = head; t; t = t->Next)
            if (!t->Text.empty() && t->Text[0] == '\x01') labels.push_back(t);
    for (ttext* t : labels) {
        if (Stopped()) break;
        // A text starting with one \x01 is a street label, with two an address label; what follows
        // the second character is the key. A text of two characters or fewer gives an empty key.
        const bool address = t->Text.size() >= 2 && t->Text[1] == '\x01';
        const std::string key = t->Text.size() > 2 ? t->Text.substr(2) : std::string();
        if (address) {
            tcontour* contour = nullptr;
            int32_t group = 0;
            if (doc.ContourAtPointAll(contour, group, t->X, t->Y) && contour) {
                contour->Label3X = t->X;
                contour->Label3Y = t->Y;
                // The angle goes with the third label point in hundredths of a degree.
                contour->CadValue = static_cast<int32_t>(std::lround(t->Angle * 18000.0 / std::numbers::pi));
            } else {
                WriteProtocol(W1251("Адресен надпис ") + OemToAnsiStr(key) + W1251(" без контур под него"));
            }
            // The address text goes whether or not a contour was found, since its place and angle
            // now live in the contour. It is unlinked before it is deleted, or the chain would
            // keep a pointer to freed memory.
            doc.UnlinkText(t);
            delete t;
            continue;
        }
        // The street is looked up under its stored code: the first six characters of the key are
        // trimmed, padded to five and passed through UlicaMap, and a code not in the map is used
        // as it is.
        std::string code = PadLeftSpaces(TrimSpaces(key.substr(0, 6)), 5);
        std::string mapped;
        if (UlicaMap->Find(code, mapped)) code = mapped;
        tulica street;
        street.nomul = code;
        if (tabs.nu && tabs.nu->GetUlica(street)) {
            // The street's kind and name replace the marked key, turned to the OEM code page that
            // the map's texts use. The bounds were those of the old text and must be computed
            // anew.
            t->Text = AnsiToOemStr(TrimSpaces(street.vid) + TrimSpaces(street.ime));
            t->CalcBounds();
        } else {
            // A label of an unknown street would keep its control characters.
            WriteProtocol(W1251("Надпис на непозната улица ") + TrimSpaces(OemToAnsiStr(key)));
            doc.UnlinkText(t);
            delete t;
        }
    }
    if (HaveAddresses) {
        addresses.Close();
        addresses.DeleteFiles();
        HaveAddresses = false;
    }
}

// Removes the scratch tables that the passes have not deleted themselves. Each is opened only so
// that its files can be closed and deleted. The flags are shared with the passes, so a table
// already gone is not touched and a second call does nothing.
void TinCadfile::DropScratchTables() {
    tzeml* z = Zeml();
    if (!z) return;
    if (HaveDocs) {
        tdocdbfile docs;
        docs.Init(DocFolder, z->Code, 0);
        docs.Close();
        docs.DeleteFiles();
        HaveDocs = false;
    }
    if (HaveAddresses) {
        taddrdbfile addresses;
        addresses.Init(DocFolder, z->Code);
        addresses.Close();
        addresses.DeleteFiles();
        HaveAddresses = false;
    }
}

void TinCadfile::ResolveStreets() {
    tzeml* z = Zeml();
    if (!z) return;
    tcadtables& tabs = z->Tables;
    timotdbfile* parcels = ForestMode ? static_cast<timotdbfile*>(tabs.sk.get()) : tabs.ke.get();
    if (progress()) progress()->SetCaption(W1251("Улици..."));
    // Returns true only when nomul has changed, so that the caller writes just those rows. With 12
    // stored as 47, "12" is looked up as "   12", replaced by the mapped code and written; a
    // street mapped to itself costs no write.
    auto move = [&](std::string& nomul, const std::string& what) {
        const std::string code = TrimSpaces(nomul);
        int32_t number = 0;
        // A blank code, one that is not a number and 0 all mean no street, and give no message.
        if (code.empty() || !ParseCadInt(code, number) || number == 0) return false;
        std::string mapped;
        if (!UlicaMap->Find(PadLeftSpaces(code, 5), mapped)) {
            // A code absent from the map is reported and left in the row as it was.
            WriteProtocol(what + " " + code);
            return false;
        }
        if (mapped == PadLeftSpaces(code, 5)) return false;
        nomul = mapped;
        return true;
    };
    if (parcels)
        for (const std::string& key : Keys(CadIndex)) {
            if (Stopped()) return;
            timot rec;
            if (!parcels->FindImot(key, rec)) continue;
            if (move(rec.ke.nomul, W1251("Липсваща улица в контур ") + TrimSpaces(key))) {
                const Status st = parcels->PutImot(key, rec);
                if (!st.ok()) WriteFailed(st.message());
            }
        }
    if (tabs.so)
        for (const std::string& egn : PersonList) {
            if (Stopped()) return;
            tperson p;
            if (!tabs.so->FindPerson(egn, p)) continue;
            if (move(p.nomul, W1251("Липсваща улица в ЕГН ") + egn)) {
                const Status st = tabs.so->PutPerson(egn, p);
                if (!st.ok()) WriteFailed(st.message());
            }
        }
}

// Gives each parcel the ownership kind its rights agree on. A parcel without rights keeps the kind
// it has.
void TinCadfile::DeriveOwnershipKinds() {
    tzeml* z = Zeml();
    if (!z || !z->Tables.ot) return;
    timotdbfile* parcels = ForestMode ? static_cast<timotdbfile*>(z->Tables.sk.get()) : z->Tables.ke.get();
    if (!parcels) return;
    // All 256 bits are set, so the set passed to GetParcelRights singles out no kind.
    std::bitset<256> kinds;
    kinds.set();
    if (progress()) progress()->SetCaption(W1251("Вид собственост..."));
    for (const std::string& key : Keys(CadIndex)) {
        if (Stopped()) return;
        auto rights = z->Tables.ot->GetParcelRights(key, kinds, 0, " 15");
        if (!rights || rights->Count() == 0) continue;
        // Rights of kinds 3 and 3 give 3; 3 and 5 give 11, whatever their order, because a
        // difference from the first right sets 11 and no later right can set another value.
        int32_t kind = rights->Item(0)->vids;
        for (int32_t i = 1; i < rights->Count(); ++i)
            if (rights->Item(i)->vids != kind) kind = 11;
        timot rec;
        parcels->FindImot(key, rec);
        rec.ke.vs = kind;
        const Status st = parcels->PutImot(key, rec);
        if (!st.ok()) WriteFailed(st.message());
    }
}

// Moves locality codes as the street pass moves streets: 0 means none, an unknown code is reported
// and kept, and an unchanged one is not written.
void TinCadfile::ResolveLocalities() {
    tzeml* z = Zeml();
    if (!z) return;
    timotdbfile* parcels = ForestMode ? static_cast<timotdbfile*>(z->Tables.sk.get()) : z->Tables.ke.get();
    if (!parcels) return;
    for (const std::string& key : Keys(CadIndex)) {
        if (Stopped()) return;
        timot rec;
        if (!parcels->FindImot(key, rec) || rec.ke.mes == 0) continue;
        int32_t mapped = 0;
        if (!MestnostMap->Find(rec.ke.mes, mapped)) {
            WriteProtocol(W1251("Липсваща местност в контур ") + TrimSpaces(key));
            continue;
        }
        if (mapped == rec.ke.mes) continue;
        rec.ke.mes = mapped;
        const Status st = parcels->PutImot(key, rec);
        if (!st.ok()) WriteFailed(st.message());
    }
}

void TinCadfile::PlaceLabels() {
    // Several labels may share a parcel's key, hence the multimap. It holds pointers into
    // LabelList, which must not change while they are in use. Equal keys keep the list's order, so
    // of two labels of one kind for a contour the later wins.
    std::multimap<std::string, const tcadlabel*> byKey;
    for (const tcadlabel& label : LabelList)
        byKey.emplace(label.key, &label);
    for (const TinCadfile::tcontourindex* index : {&CadIndex, &RegIndex})
        for (const auto& [n, c] : *index) {
            // Names are compared trimmed, not in the ten-character form of the table keys, so
            // label.key must carry no padding.
            const auto range = byKey.equal_range(TrimSpaces(c->Name));
            for (auto it = range.first; it != range.second; ++it) {
                const tcadlabel& label = *it->second;
                // The same number can occur in both indexes; the layer kind keeps a label off a
                // contour of another layer.
                if (label.layerKind != c->Kind) continue;
                switch (label.kind) {
                case tcadlabel::SI:
                    // A point the map does not hold would be drawn at x = 0: the symbol
                    // label is placed inside the building when it is drawn.
                    c->Label2X = c->PointBlocked(label.x, label.y) ? label.x : 0;
                    c->Label2Y = c->PointBlocked(label.x, label.y) ? label.y : 0;
                    break;
                case tcadlabel::AN:
                    c->Label3X = label.x;
                    c->Label3Y = label.y;
                    // Radians become hundredths of a degree, rounded: a quarter turn, pi/2, gives
                    // 9000.
                    c->CadValue = static_cast<int32_t>(std::lround(label.angle * 18000.0 / std::numbers::pi));
                    break;
                case tcadlabel::NU:
                    c->LabelX = label.x;
                    c->LabelY = label.y;
                    break;
                }
            }
        }
}

} // namespace qm
