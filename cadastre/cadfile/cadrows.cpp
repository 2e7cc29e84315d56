// The table catalogue of a ".CAD" file with its field lists per version, and the row
// readers that turn each data row into rows of the land territory's cadastre tables.
#include "cadastre/cadfile/cadtables.h"

#include "cadastre/cadfile/cadvalues.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "db/cadastre/cadbuild.h"
#include "db/cadastre/cadident.h"
#include "db/cadastre/cadimot.h"
#include "db/cadastre/cadimport.h"
#include "db/cadastre/cadnom.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/zeml.h"
#include "map/elements/contour.h"

#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace qm {

namespace {

using trow = tcadtable;

// The single spelling of the key for parcel and regulation rows: ReadImoti, ReadOgr, ReadSgradi
// and ReadRegConturi go through it, so rows about the same number meet under the same key
// whichever table of the file comes first.
std::string Key10(int64_t n) {
    return Int64ToStrW(n, 10);
}

// Brings names to a form for comparison, so that case and spacing do not make two names out of
// one: "Stara  Planina" and "STARA PLANINA" both give "STARAPLANINA". The result is for comparing;
// the name that gets stored is the one from the file.
std::string UpperNoBlanks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t') out += char(Win1251Upper(static_cast<unsigned char>(c)));
    return out;
}

// Needs a territory to be set, since the pointer is followed unchecked. The single tables inside
// may still be null, which is why the readers test the one they need before using it.
tcadtables& Tables(TinCadfile& r) {
    return r.Zeml()->Tables;
}

// The number of a parcel or building identifier: dotted from 3.00, else a whole number.
int64_t IdentNumber(const trow& t, int i, int32_t& objectNo) {
    // Cleared first, so that a whole-number identifier, which has no object part, leaves 0 here.
    objectNo = 0;
    const std::string raw = t.NoBlanks(i);
    int64_t n = 0;
    if (t.r.Version >= 300 && t.r.DottedIds) {
        // A bad identifier is thrown with the raw field text, blanks included. The row readers
        // call this before they store anything, so a rejected row leaves no half-written data
        // behind.
        if (!ParseCadIdChecked(raw, n, objectNo) || n > MaxCadNumber) throw tbadcadvalue{t.Raw(i)};
        return n;
    }
    if (!ParseCadInt64(raw, n) || n < 0 || n > MaxCadNumber) throw tbadcadvalue{t.Raw(i)};
    return n;
}

// Writes a protocol line and returns; the calling reader goes on and still stores its row without
// a contour.
void NotFound(trow& t, const std::string& what) {
    t.r.WriteProtocol(t.Name + " " + W1251("Кадастралния номер не е намерен ") + what);
}

// Gives the contours of the number the key as their number text.
void RenameContours(TinCadfile& r, TinCadfile::tcontourindex& index, int64_t number, const std::string& key) {
    // Several contours may carry the same number, so the whole range is renamed and not just the
    // first hit.
    const auto range = index.equal_range(number);
    for (auto it = range.first; it != range.second; ++it) {
        tcontour* c = it->second;
        if (c->Name == key) continue;
        // The kind is noted and the contour taken out before its name changes, then it goes back
        // into the same group. In this way the document does not hold a contour whose name changes
        // underneath it.
        const int32_t group = c->Kind;
        r.Doc().RemoveContour(c);
        c->Name = key;
        (void)r.Doc().InsertContour(group, c);
    }
}

// Chooses the table that takes the parcel rows: sk in forest mode, ke otherwise. Returning the
// common base lets the readers work the same way on both. The result is null when that table is
// missing, and callers have to check for it.
timotdbfile* ParcelTable(TinCadfile& r) {
    tcadtables& t = Tables(r);
    return r.ForestMode ? static_cast<timotdbfile*>(t.sk.get()) : static_cast<timotdbfile*>(t.ke.get());
}

// Turns a failed write into a message and does not throw, so one row that cannot be stored does
// not stop the reader that called it.
void Report(TinCadfile& r, const Status& st) {
    if (!st.ok()) r.WriteFailed(st.message());
}

// ---- parcels ------------------------------------------------------------------------------

void ReadImoti(trow& t) {
    TinCadfile& r = t.r;
    const int32_t v = r.Version;
    int32_t objectNo = 0;
    const int64_t n = IdentNumber(t, 1, objectNo);
    const std::string key = Key10(n);
    // The map side comes first and does not decide about the row: a parcel without a contour is
    // noted in the protocol and its data is stored all the same.
    if (r.CadIndex.count(n))
        RenameContours(r, r.CadIndex, n, key);
    else
        NotFound(t, t.Text(1));
    timotdbfile* table = ParcelTable(r);
    if (!table) return;
    timot rec;
    // The held row is looked up before the fields are set, so that what this version of the file
    // does not carry keeps its earlier value instead of being blanked by the write at the end.
    table->FindImot(key, rec);
    timotrec& k = rec.ke;
    const int32_t vidt = t.Int(2), ntp = t.Int(3);
    std::string name, shortName;
    // The row keeps two codings side by side, vt with ntp and vtnew with ntpnew. Files below 300
    // bring the first pair and the second is derived; version 300 brings the second and the first
    // is derived; from 400 the file may bring both.
    if (v < 300) {
        k.vt = vidt;
        k.vtnew = MapImotiKindCode(vidt);
        k.ntp = ntp;
        // Seeded with the value already held, so ntpnew stays as it was if the lookup does not set
        // a new code.
        int32_t newCode = k.ntpnew;
        GetNtpNames(IntToStrW(ntp, 4), name, shortName, newCode);
        k.ntpnew = newCode;
    } else if (v == 300) {
        k.vtnew = vidt;
        k.vt = MapImotiUseCode(vidt);
        k.ntpnew = ntp;
        k.ntp = NtpFromNtpNew(std::to_string(ntp), 3000);
    } else if (v >= 400) {
        k.vtnew = vidt;
        k.ntpnew = ntp;
        // The older code from the file wins; 0 counts as not given and is derived from the new
        // one. With field 4 at 3, vt is 3 whatever vidt says; with field 4 at 0, vt comes from
        // MapImotiUseCode(vidt).
        k.vt = t.Int(4) != 0 ? t.Int(4) : MapImotiUseCode(vidt);
        k.ntp = t.Int(5) != 0 ? t.Int(5) : NtpFromNtpNew(std::to_string(ntp), 3000);
    } else {
        k.vt = vidt;
        k.ntp = ntp;
    }
    // Field 7 changes its meaning with the version: it is VIDS in version 100 and from 400, but
    // MESTNOST in version 200, where vs gets the fixed value 5.
    if (v == 100) {
        const int32_t vs = t.Int(7);
        k.vs = Engine().KeOldVsCodes ? MapOldCadKind(vs) : vs;
    } else if (v == 200) {
        k.vs = 5;
        k.mes = t.Int(7);
    } else if (v >= 400) {
        k.vs = t.Int(7);
        k.mes = t.Int(10);
    }
    // Depends on vt, so it has to stay below the version branches that set or derive that code.
    k.reg = k.vt == 3;
    k.typ = t.Int(8);
    k.plan = t.Int(9);
    timotdop dop;
    // The additional data is read first for the same reason as the row itself. Without an im table
    // dop is still filled in, but nothing is written at the end.
    if (tcadtables& tabs = Tables(r); tabs.im) tabs.im->GetDop(key, dop);
    dop.nomke = n;
    // A lone "0" means there is no old number and is stored as empty text.
    dop.oldnomke = t.NoBlanks(6) == "0" ? std::string() : t.NoBlanks(6);
    if (v >= 400) {
        dop.kw = t.Text(13);
        dop.parcel = t.NoBlanks(14);
        dop.godcad = t.Int(15);
        dop.godreg = t.Int(16);
        k.kat = t.Int(17);
        k.wast = t.Int(18);
        k.vavod = t.Bool(19);
        k.partida = t.Text(11);
        // The address code is not put in the row but remembered under the parcel's key; 0 means
        // the row names no address and adds no entry.
        if (const int64_t addr = t.Int64(12); addr != 0) r.ParcelAddress[key] = addr;
        k.regdate = t.Date(20);
        k.enddate = t.Date(21);
        k.datatype = t.DataType(20, 21);
    } else {
        // Padded on the left to five places, the form ReadUlicRow gives street codes, so that the
        // two can match. If the file does not declare the field, the street already held stays.
        if (t.Declared(4)) k.nomul = PadLeftSpaces(t.NoBlanks(4), 5);
        k.nom = t.Text(5);
    }
    Report(r, table->PutImot(key, rec));
    // In forest mode the parcel row goes to the table chosen above and the additional data is not
    // written.
    if (!r.ForestMode)
        if (tcadtables& tabs = Tables(r); tabs.im) tabs.im->PutDop(key, dop);
}

void ReadZemImoti(trow& t) {
    // The key is made from the text and not from a parsed number: "12003" becomes five blanks
    // followed by 12003.
    const std::string key = PadLeftSpaces(t.NoBlanks(1), 10);
    timotdbfile* table = ParcelTable(t.r);
    if (!table) return;
    timot rec;
    table->FindImot(key, rec);
    // Changes two fields of the held row and writes the whole row back, so the parcel's other
    // data, already stored from its own table, must come from the lookup above.
    rec.ke.kat = t.Int(2);
    rec.ke.wast = t.Int(3);
    Report(t.r, table->PutImot(key, rec));
}

void ReadOgr(trow& t) {
    int32_t objectNo = 0;
    const std::string key = Key10(IdentNumber(t, 1, objectNo));
    timotdbfile* table = ParcelTable(t.r);
    if (!table) return;
    timot rec;
    table->FindImot(key, rec);
    const int32_t code = t.Int(2);
    // A parcel has room for three codes. The first loop looks through all three slots before the
    // second one fills the first empty slot, otherwise a repeated row would take up another slot.
    // With 4, 7, 0 held, code 7 changes nothing and code 9 goes into the third slot; once the
    // three are taken, a further code is dropped. Code 0 stores nothing.
    int32_t* slots[] = {&rec.ke.ogr1, &rec.ke.ogr2, &rec.ke.ogr3};
    for (int32_t* s : slots)
        if (*s == code) return;
    for (int32_t* s : slots)
        if (*s == 0) {
            *s = code;
            Report(t.r, table->PutImot(key, rec));
            return;
        }
}

// ---- buildings ----------------------------------------------------------------------------

void ReadSgradi(trow& t) {
    TinCadfile& r = t.r;
    const int32_t v = r.Version;
    int32_t objectNo = 0;
    const int64_t n = IdentNumber(t, 1, objectNo);
    // Building rows are keyed left-aligned with blanks behind, unlike the parcel key made by Key10
    // further down. The two forms must not be swapped, as each table is searched with its own.
    const std::string left = PadRightSpaces(std::to_string(n), 10);
    tcontour* contour = nullptr;
    if (!r.Doc().FindContour(std::to_string(n), r.ForestMode ? 5 : 1, 0, contour)) NotFound(t, t.Text(1));
    tcadtables& tabs = Tables(r);
    if (!tabs.sg) return;
    tsgrada b;
    tabs.sg->FindSgrada(left, b);
    b.nomke = n;
    b.const_ = t.Int(2);
    b.etaj = t.Int(5);
    b.et2 = t.Int(6);
    // The same scheme as for parcels: below 300 the file has the old function code, at 300 the new
    // one, and from 400 it may have both, with 0 in field 8 meaning that the old code is to be
    // derived.
    const int32_t vfunc = t.Int(3);
    if (v == 300) {
        b.funcpnew = vfunc;
        b.funcp = FuncpFromFuncpNew(std::to_string(vfunc));
    } else if (v >= 400) {
        b.funcpnew = vfunc;
        b.funcp = t.Int(8) != 0 ? t.Int(8) : FuncpFromFuncpNew(std::to_string(vfunc));
    } else {
        b.funcp = vfunc;
        std::string shortName;
        // Serves as the new code when the lookup does not set one.
        int32_t newCode = 100;
        GetFuncpNames(std::to_string(vfunc), shortName, newCode);
        b.funcpnew = newCode;
    }
    if (v >= 400) {
        b.god = t.Int(4);
    } else {
        // Before 400 the field is a full date with the day first, so the year is the four
        // characters from position 6: "01.09.1998" gives 1998. A shorter text or one without a
        // number there leaves the year already held.
        const std::string d = t.Date(4);
        int32_t year = 0;
        if (d.size() >= 10 && ParseCadInt(d.substr(6, 4), year)) b.god = year;
    }
    const std::string key = Key10(n);
    // A building also has a row in the parcel table under its own number. It takes what the
    // building table is not given here, such as the street before 400 and the partida and dates
    // from 400 on.
    timotdbfile* parcels = ParcelTable(r);
    timot rec;
    if (parcels) parcels->FindImot(key, rec);
    if (v == 300) {
        rec.ke.nomul = PadLeftSpaces(t.NoBlanks(7), 5);
        rec.ke.nom = t.Text(8);
    } else if (v >= 400) {
        rec.ke.vs = t.Int(7);
        rec.ke.partida = t.Text(10);
        if (const int64_t addr = t.Int64(13); addr != 0) r.ParcelAddress[key] = addr;
        rec.ke.regdate = t.Date(15);
        rec.ke.enddate = t.Date(16);
        rec.ke.datatype = t.DataType(15, 16);
        b.oldnom = t.Text(11);
        b.brpom = t.Int(12);
        b.legal = t.Int(14);
        b.legaldata = t.Text(9);
    }
    tabs.sg->PutSgrada(left, b);
    // Written for versions 100 and 200 too, although they change nothing in it, so that the
    // building has its row in the parcel table.
    if (parcels) Report(r, parcels->PutImot(key, rec));
}

// ---- rights -------------------------------------------------------------------------------

void ReadRights(trow& t) {
    TinCadfile& r = t.r;
    const int32_t v = r.Version;
    int64_t n = 0;
    int32_t objectNo = 0;
    std::string objectText;
    // With dotted identifiers the separate object's number is part of the identifier itself.
    // Otherwise it comes from field 2, but below 400 only, because from 400 on that field is the
    // document code.
    const bool dotted = v >= 300 && r.DottedIds;
    if (dotted) {
        n = IdentNumber(t, 1, objectNo);
        if (objectNo >= 1) objectText = IntToStrW(objectNo, 3);
    } else {
        n = IdentNumber(t, 1, objectNo);
        objectNo = 0;
        if (v < 400 && t.Int(2) != 0) objectText = t.Text(2);
    }
    tsobs s;
    s.Init(objectText, ' ', n);
    s.vpr = dotted ? t.Int(14) : 1;
    std::string egn = t.NoBlanks(3);
    // Identifiers filled up with zeros to more than ten characters are cut to their last ten, so
    // "0001234567890" becomes "1234567890". Ten characters or fewer stay untouched, leading zeros
    // included.
    if (egn.size() > 10 && egn.starts_with("000")) egn = egn.substr(egn.size() - 10);
    s.egn = egn;
    int32_t doc = 0;
    // From 400 a right refers to its document by code, and the document's own fields are not in
    // the row. Below 400 they stand in the row itself and doc stays 0, so such a right is written
    // at once.
    if (v >= 400) {
        s.dopdoc = t.Bool(10);
        doc = static_cast<int32_t>(t.Int64(2));
        // Code 0 means a right without a document, so its document fields are set to blank here
        // and the right is not held back. The date is the blank mask of a dd.mm.yyyy text.
        if (doc == 0) {
            s.viddok = 0;
            s.nomdok.clear();
            s.datdok = "  .  .    ";
        }
        // The numerator is capped at 9999. The share goes to api1 and api2 when the right is on a
        // separate object, otherwise to idp1 and idp2; ShareText makes the same choice when it
        // prints a share.
        const int32_t a = std::min(t.Int(7), 9999);
        const double x = t.Double(8);
        if (!objectText.empty()) {
            s.api1 = a;
            s.api2 = x;
        } else {
            s.idp1 = a;
            s.idp2 = x;
        }
        s.docarea = t.Double(4);
        s.srok = t.Date(6);
        s.spare1 = t.Text(9);
        s.ptype = t.Text(5).empty() ? "-1" : t.Text(5);
        s.regdate = t.Date(11);
        s.enddate = t.Date(12);
        s.datatype = t.DataType(11, 12);
    } else {
        s.viddok = t.Int(4);
        s.nomdok = t.Text(5);
        s.datdok = t.Date(6);
        s.tom = t.Text(9);
        s.reg = t.Int(10);
        s.delo = t.Int(11);
        if (v == 300) s.iz = t.Int(15);
        const int32_t a = std::min(t.Int(7), 9999);
        const double x = t.Double(8);
        if (objectText.empty()) {
            s.idp1 = a;
            s.idp2 = x;
        } else {
            s.api1 = a;
            s.api2 = x;
            // A right on a separate object brings the object's share alone. The parcel share is
            // copied from the first right already stored for the same person and document number
            // under the number with its last two digits cleared: 1200307 searches 1200300. This
            // works only for rows written earlier; without a match idp1 and idp2 stay as Init left
            // them.
            if (tcadtables& tabs = Tables(r); tabs.ot) {
                std::bitset<256> kinds;
                kinds.set();
                auto same = tabs.ot->GetParcelRights(Key10(n - n % 100), kinds, 0, " 15");
                for (int32_t i = 0; same && i < same->Count(); ++i) {
                    const tsobs* o = same->Item(i);
                    if (o->egn == s.egn && o->nomdok == s.nomdok) {
                        s.idp1 = o->idp1;
                        s.idp2 = o->idp2;
                        break;
                    }
                }
            }
        }
    }
    s.vids = v == 100 ? 5 : t.Int(13);
    // Comes after the fields are read, so a bad value in a forest file is still thrown although no
    // right is stored.
    if (r.ForestMode) return;
    if (doc != 0) {
        // Written once its document is known, at the end of the file.
        auto pending = std::make_unique<TinCadfile::tpendingright>();
        pending->right = s;
        pending->doc = doc;
        r.PendingRights.push_back(std::move(pending));
        return;
    }
    PutRight(r, s);
}

// ---- persons ------------------------------------------------------------------------------

// The highest running number after the prefix among the persons' identifiers.
int32_t HighestRunning(tsodbfile& so, const std::string& prefix) {
    // Goes through the whole table and counts identifiers that are the prefix plus exactly five
    // characters that parse as a number. With an empty prefix "00012" counts as 12, while a
    // ten-digit identifier is passed over because of its length. A table that does not open or has
    // no EGN field gives 0, so numbering starts at 1.
    int32_t best = 0;
    if (!so.CheckOpen()) return 0;
    DbfTable& t = so.Table();
    const int f = t.FieldIndex("EGN");
    if (f < 0) return 0;
    for (t.First(); !t.Eof(); t.Next()) {
        const std::string egn = TrimSpaces(t.GetString(f));
        if (egn.size() != prefix.size() + 5 || !egn.starts_with(prefix)) continue;
        int32_t n = 0;
        if (ParseCadInt(egn.substr(prefix.size()), n) && n > best) best = n;
    }
    return best;
}

// Lives as long as the reader of one PERSONS table, so the scan for the highest number is made
// once per prefix and not for each row.
struct tpersonstate {
    std::map<std::string, int32_t> running; // prefix -> last number given
};

void ReadPerson(trow& t, tpersonstate& state) {
    TinCadfile& r = t.r;
    const int32_t v = r.Version;
    tcadtables& tabs = Tables(r);
    if (!tabs.so) return;
    std::string id = t.NoBlanks(1);
    // Persons without an identifier, or with just the prefix, get one made up. If the highest
    // number held for the prefix is 12, this row becomes the prefix followed by 00013 and the next
    // one 00014.
    if (id.empty() || id == W1251("ЧГ")) {
        // Running numbers continue after the highest one held, so that a merge never
        // overwrites a person of an earlier import.
        auto it = state.running.find(id);
        if (it == state.running.end()) it = state.running.emplace(id, HighestRunning(*tabs.so, id)).first;
        ++it->second;
        id += IntToStrW(it->second, 5);
        // The number is padded with blanks to five places; they become zeros so that the
        // identifier has no gaps and HighestRunning can recognise it in a later import.
        for (char& c : id)
            if (c == ' ') c = '0';
    }
    tperson p;
    tabs.so->FindPerson(id, p);
    InitPersonRec(id, p);
    p.ime = t.Text(2);
    tzeml* z = r.Zeml();
    // Above 300 the row has an address code, remembered under the person's identifier, and the
    // settlement is filled with the territory's own. Older rows spell the address out in fields 4
    // to 9.
    if (v > 300) {
        p.eknm = z->Code;
        p.pcod = z->Postcode;
        if (const int64_t addr = t.Int64(4); addr != 0) r.PersonAddress[id] = addr;
        p.egn1 = t.Text(14).substr(0, 10);
    } else {
        std::string ek = t.NoBlanks(4);
        // An empty or all-zero settlement code means the territory's own. Shorter codes get their
        // leading zeros back, so "702" becomes "00702".
        if (ek.empty() || ek == "00000") ek = z->Code;
        while (ek.size() < 5)
            ek = "0" + ek;
        p.eknm = ek;
        p.pcod = t.NoBlanks(5);
        p.nomul = t.Declared(6) ? PadLeftSpaces(t.NoBlanks(6), 5) : std::string();
        p.nom = t.Text(7);
        p.blok = t.Text(8);
        p.vhod = t.Text(9);
    }
    const std::string state3 = t.NoBlanks(3);
    p.kodstr = state3 == "100" ? std::string("BG") : state3.substr(0, 2);
    // ADDRET, ADDRAP, FLAG and SUBTYPE are fields 10 to 13 in both layouts built by Persons, so
    // they are read without regard to the address branch above.
    p.etaj = t.Text(10).substr(0, 2);
    p.nomap = t.Text(11);
    p.nasle = t.Bool(12);
    if (v >= 200) p.vid = t.Int(13);
    Report(r, tabs.so->PutPerson(id, p));
    r.PersonList.insert(id);
}

// ---- code lists ---------------------------------------------------------------------------

// "159/604" of the right's share: the separate object's when it has one, else the parcel's.
std::string ShareText(const tsobs& s) {
    const bool object = !TrimSpaces(s.nomap).empty();
    char denominator[32];
    // %g drops needless zeros, so 604.0 prints as 604 and 12.5 stays 12.5. PutRight compares
    // shares by this text, and the same share therefore gives the same string.
    std::snprintf(denominator, sizeof denominator, "%g", object ? s.api2 : s.idp2);
    return std::to_string(object ? s.api1 : s.idp1) + "/" + denominator;
}

} // namespace

// The common way into the rights table, for rights written at once by ReadRights as well as for
// any caller that holds a finished right. It does nothing without a territory or an ot table.
void PutRight(TinCadfile& r, const tsobs& right) {
    tzeml* z = r.Zeml();
    if (!z || !z->Tables.ot) return;
    uint32_t recno = 0;
    std::optional<tsobs> replaced;
    // The table gets the set of records this import has written and gives back the record number
    // it used and, if it replaced a right, the old one. The number must go into the set
    // afterwards, so that the next call knows about it.
    const Status st = z->Tables.ot->PutSobsKeeping(right, r.Merge, r.RightsWritten, recno, replaced);
    if (!st.ok()) {
        r.WriteFailed(st.message());
        return;
    }
    if (recno != 0) r.RightsWritten.insert(recno);
    // A replacement is reported only if the share or the document number differs; writing the same
    // right again stays silent.
    if (!replaced ||
        (ShareText(*replaced) == ShareText(right) && TrimSpaces(replaced->nomdok) == TrimSpaces(right.nomdok)))
        return;
    // A blank object number gives 0 here, which stands for a right on the parcel itself.
    const int32_t object = std::atoi(right.nomap.c_str());
    r.WriteProtocol(W1251("Право на ") + TrimSpaces(right.egn) + W1251(" върху ") +
                    FormatCadId(object, false, right.nomke) + W1251(" с дял ") + ShareText(*replaced) +
                    W1251(" по документ \"") + TrimSpaces(replaced->nomdok) + W1251("\" е заменено с дял ") +
                    ShareText(right) + W1251(" по документ \"") + TrimSpaces(right.nomdok) + "\"");
}

void ReadUlicRow(tcadtable& t) {
    TinCadfile& r = t.r;
    tcadtables& tabs = Tables(r);
    if (!tabs.nu) return;
    const std::string fileCode = t.NoBlanks(1);
    // The long code is reported and the row is still processed.
    if (fileCode.size() > 5)
        r.WriteProtocol(W1251("Tаблица ") + t.Name + W1251("- грешен код на улица ") + fileCode +
                        W1251(". По дълъг от 5 символа"));
    tulica u;
    u.nomul = PadLeftSpaces(fileCode, 5);
    const std::string kind = t.Text(2);
    u.vid = kind == "1" ? W1251("ул.") : kind;
    u.ime = t.Text(3);
    const std::string territory = r.Zeml()->Code;
    u.eknm = territory;
    if (r.Version >= 400) {
        // Missing leading zeros are put back. An empty or all-zero code leaves the territory's
        // code set above.
        std::string ek = t.NoBlanks(4);
        while (!ek.empty() && ek.size() < 5)
            ek = "0" + ek;
        if (!ek.empty() && ek != "00000") u.eknm = ek;
        const std::string grao = t.NoBlanks(5);
        // Must follow the choice of eknm, because the longer form is recognised by starting with
        // it: with eknm "07021", "0702100123" gives "00123". Five characters are taken as they
        // are, and other forms leave grao empty.
        if (grao.size() > 5 && grao.starts_with(u.eknm))
            u.grao = grao.substr(5, 10);
        else if (grao.size() == 5)
            u.grao = grao;
    }
    tulica held;
    held.nomul = u.nomul;
    // The code is already taken by a street with another name, and writing would overwrite that
    // street. If the new name is held under another code in the same settlement, that code is
    // reused; otherwise the lowest free one from 1 up is taken. Say the file has 7 and 7 belongs
    // to another street: with the name held under 12, the street goes to 12.
    if (tabs.nu->GetUlica(held) && UpperNoBlanks(held.ime) != UpperNoBlanks(u.ime)) {
        tulica byName;
        if (tabs.nu->FindByName(u.ime, byName) && UpperNoBlanks(byName.ime) == UpperNoBlanks(u.ime) &&
            byName.eknm == u.eknm) {
            u.nomul = byName.nomul;
        } else {
            for (int32_t code = 1; code < 100000; ++code) {
                tulica probe;
                probe.nomul = IntToStrW(code, 5);
                if (!tabs.nu->GetUlica(probe)) {
                    u.nomul = probe.nomul;
                    break;
                }
            }
        }
    }
    // The pair is added also when the code did not change, so that the map knows the codes read
    // from the file and not just the moved ones.
    r.UlicaMap->AddPair(PadLeftSpaces(fileCode, 5).substr(0, 10), u.nomul);
    tabs.nu->PutUlica(u);
}

// Shared by the locality and issuer lists. A code that is free or already has the same name is
// used as it is; on a clash the row moves to another code, and map records where it went. With
// alwaysReport, a held code counts as a clash even if the names agree.
void ReadCodeNameRow(tcadtable& t, tcodenamedbfile* table, tintcodemap& map, bool issuer, bool alwaysReport) {
    if (!table) return;
    const std::string raw = t.NoBlanks(1);
    int32_t code = t.Int(1);
    // Keeps issuer codes apart that differ only by the leading zero: "07" becomes 107 while "7"
    // stays 7.
    if (issuer && raw.size() == 2 && raw[0] == '0') code += 100;
    const std::string name = t.Text(2);
    std::string held;
    int32_t used = code;
    if (table->GetName(code, held)) {
        if (UpperNoBlanks(held) == UpperNoBlanks(name) && !alwaysReport) {
            table->PutName(code, name);
        } else {
            // On a clash the name is looked up first, so that a known name is not entered twice.
            // If file code 3 is held by another name and the new name stands under 8, the pair is
            // 3 and 8 and nothing is written. If the name is unknown and 1 to 3 are taken, it is
            // stored under 4.
            int32_t byName = 0;
            const bool named = table->FindByName(name, byName);
            if (named) {
                used = byName;
            } else {
                std::string probe;
                for (used = 1; table->GetName(used, probe); ++used) {
                }
            }
            if (alwaysReport) {
                t.r.WriteProtocol(W1251("Tаблица ") + t.Name + W1251("- дублиран код на местност ") +
                                  std::to_string(code));
                t.r.WriteProtocol(W1251("Старо име : ") + TrimSpaces(held));
                t.r.WriteProtocol(W1251("Ново  име : ") + name + W1251(" нов код: ") + std::to_string(used));
            }
            if (alwaysReport || !named) table->PutName(used, name);
        }
    } else {
        table->PutName(code, name);
    }
    map.AddPair(code, used);
}

namespace {

// Orders clash when the code is held with a different order number. The row then moves to the
// lowest free code, without a search for the same number under another code, and the move is both
// reported and put in ZapovedMap.
void ReadZapovedi(trow& t) {
    TinCadfile& r = t.r;
    tcadtables& tabs = Tables(r);
    if (!tabs.np) return;
    const int32_t code = t.Int(1);
    tplan p;
    p.zapn = t.NoBlanks(2);
    p.zapd = t.Date(3);
    // Version 200 gives the issuer as text, which goes into na with code 0; the others give a
    // code.
    p.izd = r.Version == 200 ? 0 : t.Int(4);
    if (r.Version == 200) p.na = t.Text(4);
    int32_t used = code;
    std::string held;
    if (tabs.np->GetZapn(code, held) && TrimSpaces(held) != p.zapn) {
        std::string probe;
        for (used = 1; tabs.np->GetZapn(used, probe); ++used) {
        }
        r.WriteProtocol(W1251("Tаблица ") + t.Name + W1251("- дублиран код на заповед ") + std::to_string(code));
        r.WriteProtocol(W1251("Старо име : ") + TrimSpaces(held));
        r.WriteProtocol(W1251("Ново  име : ") + p.zapn + W1251(" нов код: ") + std::to_string(used));
    }
    p.plan = used;
    tabs.np->PutPlan(used, p);
    r.ZapovedMap->AddPair(code, used);
}

// ---- documents, addresses, history, regulation ---------------------------------------------

} // namespace

// Up to f8 the target has the number of the file's field; after that it runs one ahead, as field 9
// goes to f10 and field 10 to f11.
void ReadDocRow(tcadtable& t, tdocdbfile& docs, bool zemExtras) {
    tdocfields d;
    std::string kind = t.NoBlanks(2);
    if (kind == "999") kind = "911";
    d.f2 = kind;
    d.f3 = LTrimSpaces(t.Text(3));
    d.f4 = t.Date(4);
    d.f5 = LTrimSpaces(t.Text(5));
    d.f6 = LTrimSpaces(t.Text(6));
    d.f7 = LTrimSpaces(t.Text(7));
    d.f8 = t.NoBlanks(8);
    d.f10 = t.Date(9);
    d.f11 = t.Date(10);
    // These positions belong to a longer field list than the one from Docs. The DOCS reader set up
    // by MakeCadTable passes false and leaves f13 to f17 at their defaults.
    if (zemExtras) {
        d.f13 = LTrimSpaces(t.Text(11));
        d.f14 = t.Date(14);
        d.f15 = LTrimSpaces(t.Text(12));
        d.f16 = LTrimSpaces(t.Text(13));
        d.f17 = LTrimSpaces(t.Text(15));
    }
    docs.PutDoc(static_cast<int32_t>(t.Int64(1)), d);
}

namespace {

// Fields 2 to 7 go to the members of the same number and the fields behind them are not stored. A
// street of "0" means none and is kept as empty text.
void ReadAddress(trow& t, taddrdbfile& addresses) {
    taddrfields a;
    a.f2 = t.NoBlanks(2);
    a.f3 = t.NoBlanks(3) == "0" ? std::string() : t.NoBlanks(3);
    a.f4 = LTrimSpaces(t.Text(4));
    a.f5 = LTrimSpaces(t.Text(5));
    a.f6 = LTrimSpaces(t.Text(6));
    a.f7 = LTrimSpaces(t.Text(7));
    addresses.PutAddr(static_cast<int32_t>(t.Int64(1)), a);
}

void ReadHistory(trow& t) {
    tcadtables& tabs = Tables(t.r);
    if (!tabs.hi) return;
    int64_t a = 0, b = 0;
    int32_t oa = 0, ob = 0;
    // Both identifiers are read in the dotted form, whatever DottedIds says, and both must parse
    // before the record is filled, so a bad second one leaves no entry behind.
    if (!ParseCadIdChecked(t.NoBlanks(1), a, oa)) throw tbadcadvalue{t.Raw(1)};
    if (!ParseCadIdChecked(t.NoBlanks(2), b, ob)) throw tbadcadvalue{t.Raw(2)};
    thistrec h;
    h.imot1 = a;
    h.imot2 = b;
    h.typ = t.Int(3);
    h.nomap1 = oa;
    h.nomap2 = ob;
    h.regdate = t.Date(4).substr(0, 10);
    Report(t.r, tabs.hi->AddHistory(h));
}

// Gives the contour number under which RegIndex and the rg table are searched; both regulation
// readers depend on it.
int64_t RegNumber(trow& t) {
    const std::string raw = t.NoBlanks(1);
    if (t.r.Version >= 400) {
        const size_t dot = raw.find('.');
        int64_t a = 0, b = 0;
        // The part after the dot is optional. The limit on a keeps the multiplication by 100 below
        // from overflowing.
        if (!ParseCadInt64(raw.substr(0, dot), a) ||
            (dot != std::string::npos && !ParseCadInt64(raw.substr(dot + 1), b)) || a < 0 || b < 0 ||
            a > INT64_MAX / 100 - 100)
            throw tbadcadvalue{t.Raw(1)};
        // "12.3" gives 1203, and "12" without a dot gives 1200.
        return a * 100 + b;
    }
    int64_t n = 0;
    if (!ParseCadInt64(raw, n)) throw tbadcadvalue{t.Raw(1)};
    // Older files have two more digits at the end, which are dropped: 1200345 gives 12003.
    return n / 100;
}

void ReadRegConturi(trow& t) {
    TinCadfile& r = t.r;
    const int64_t n = RegNumber(t);
    // As with parcels, a missing contour is reported and the row is stored all the same.
    if (!r.RegIndex.count(n)) r.WriteProtocol(t.Name + " " + W1251("Контур номер не е намерен ") + t.Text(1));
    tcadtables& tabs = Tables(r);
    if (!tabs.rg) return;
    const std::string key = Key10(n);
    timot rec;
    tabs.rg->FindImot(key, rec);
    rec.rg.otr = t.Int(2);
    rec.rg.vidz = t.Int(3);
    // Up to version 300 IDCODMER stands before CODZAP and makes it field 6; from 400 that field is
    // gone and CODZAP is field 5.
    rec.rg.plan = r.Version >= 400 ? t.Int(5) : t.Int(6);
    Report(r, tabs.rg->PutImot(key, rec));
}

// Checks the number against the contours and stores nothing from the row.
void ReadOtRegDane(trow& t) {
    const int64_t n = RegNumber(t);
    if (!t.r.RegIndex.count(n)) t.r.WriteProtocol(t.Name + " " + W1251("контур номер не е намерен ") + t.Text(1));
}

// ---- field lists --------------------------------------------------------------------------

std::string Persons(int32_t v, int& count) {
    // The position of a name in these lists, counted from 1, is the index the row readers pass to
    // Text, Int and the rest, so a change of order here needs the same change in the reader. The
    // count can be smaller than the number of names listed: version 100 lists 14 and gives 12.
    if (v >= 400) {
        count = 14;
        return "PERSON C 13, NAME C 45, NSTATE C 2, ADDRCODE L 10, ADDR C 50, SPERSON C 10, FIRMREG C 50, "
               "BEG_DATE D 10, END_DATE D 10, ADDRET C 4, ADDRAP C 4, FLAG B 1, SUBTYPE S 1, SPERSON C 10";
    }
    const std::string tail = "ADDEKNM L 5, PCOD L 4, NULIC L 5, ADDRNUM C 4, ADDRBLK C 4, ADDRWH C 4, ADDRET C 4, "
                             "ADDRAP C 4, FLAG B 1, SUBTYPE S 1, SPERSON C 10";
    if (v == 100) {
        count = 12;
        return "PERSON N 10, NAME C 45, NSTATE S 2, " + tail;
    }
    count = 13;
    return "PERSON C 13, NAME C 45, NSTATE S 3, " + tail;
}

std::string Imoti(int32_t v, int& count) {
    // From 400 fields 4 and 5 hold the old codes instead of street and address number, which is
    // why ReadImoti reads them in different branches.
    if (v >= 400) {
        count = 21;
        return "IDENT C 20, VIDT S 1, NTP S 4, VIDTOLD S 1, NTPOLD S 4, NOMER1 C 10, VIDS S 2, ZACON S 2, CODZAP S 4, "
               "MESTNOST S 4, PARTIDA C 20, ADDRCODE L 10, KVARTAL C 10, PARCEL C 10, GODCAD N 4, GODREG N 4, KAT S 2, "
               "NVAST S 1, VAVOD B 1, BEG_DATE D 10, END_DATE D 10";
    }
    const auto list = [](const char* ident, const char* seventh) {
        return std::string("IDENT ") + ident + ", VIDT S 1, NTP S 4, NULIC L 5, ADDRNUM C 4, NOMER1 C 10, " + seventh +
               ", ZACON S 2, CODZAP S 4";
    };
    if (v == 100) {
        count = 7;
        return list("N 9", "VIDS S 2");
    }
    if (v == 200) {
        count = 7;
        return list("N 9", "MESTNOST S 4");
    }
    count = 9;
    return v == 300 ? list("C 17", "MESTNOST S 4") : list("N 9", "VIDS S 3");
}

std::string Sgradi(int32_t v, int& count) {
    // From 400 GOD is a plain year and fields 7 and 8 are VIDS and VFUNCOLD; before that GOD is a
    // date and the two fields are street and address number. ReadSgradi branches on the same
    // limit.
    if (v >= 400) {
        count = 16;
        return "IDENT C 20, CONST S 2, VFUNC S 3, GOD S 4, ET S 3, ET1 S 3, VIDS S 2, VFUNCOLD S 3, LEGALDOC C 20, "
               "PARTIDA C 20, NOMER1 C 10, BRPOM S 3, ADDRCODE L 10, LEGAL S 1, BEG_DATE D 10, END_DATE D 10";
    }
    if (v == 100) {
        count = 6;
        return "IDENT N 9, CONST S 2, VFUNC S 3, GOD D 8, ET S 3, ET1 S 3, NULIC L 5, ADDRNUM C 4";
    }
    count = v == 300 ? 8 : 6;
    return std::string("IDENT ") + (v == 300 ? "C 17" : "N 9") +
           ", CONST S 2, VFUNC S 3, GOD D 10, ET S 3, ET1 S 3, NULIC L 5, ADDRNUM C 4";
}

std::string Rights(int32_t v, int& count) {
    // PERSON, DOCID1, DOCID2, VIDS and PRAVOVID are fields 3, 7, 8, 13 and 14 in both layouts, and
    // ReadRights uses the same indices for them in old and new files.
    if (v >= 400) {
        count = 15;
        return "IDENT C 20, DOCCOD L 10, PERSON C 13, PLDOC N 11.3, PTYPE S 2, SROK D 10, DOCID1 S 3, DOCID2 N 8.3, "
               "DOCIDENT C 30, DOP B 1, BEG_DATE D 10, END_DATE D 10, VIDS S 2, PRAVOVID S 2, END_TIME T 5";
    }
    const auto list = [](const char* ident, const char* nobekt, const char* person, const char* nvidd,
                         const char* docdate, const char* docid2, const char* nomap) {
        return std::string("IDENT ") + ident + ", " + nobekt + " S 3, PERSON " + person + ", NVIDD " + nvidd +
               ", DOCNOM C 10, DOCDATE " + docdate + ", DOCID1 S 3, DOCID2 " + docid2 +
               ", DOCTOM C 6, DOCREG C 6, DOCDEL C 6, " + nomap + " C 20, VIDS S 2, PRAVOVID S 2, DOCIZD S 4";
    };
    if (v == 100) {
        count = 12;
        return list("N 9", "NOBEKT", "N 10", "S 1", "D 8", "S 3", "NOMAP");
    }
    if (v == 200) {
        count = 13;
        return list("N 9", "NOBEKT", "C 13", "S 3", "D 10", "S 3", "NOMAP");
    }
    count = 15;
    return list("C 17", "?NOBEKT", "C 13", "S 3", "D 10", "N 8.3", "?NOMAP");
}

std::string Docs(int32_t v, int& count) {
    if (v >= 400) {
        count = 10;
        return "DOCCOD L 10, DOCVID S 4, DOCNOM C 6, DOCDATE D 10, DOCTOM C 12, DOCREG C 6, DOCDEL C 6, DOCIZD S 4, "
               "BEG_DATE D 10, END_DATE D 10, ACTNOMER C 10, DOCTOM1 C 12, WHREGNO C 10, DOCDEL1 C 4";
    }
    count = 9;
    return "DOCCOD L 10, DOCVID C 4, DOCNOM C 6, DOCDATE D 10, DOCTOM C 12, DOCREG C 6, DOCDEL C 6, DOCIZD C 2, "
           "REGDATE D 10, END_DATE D 10, ACTNOMER C 10, DOCTOM1 C 12, WHREGNO C 10, DOCDEL1 C 4";
}

} // namespace

// Picks field list, count and row reader by table name and version. On true the three are set and
// messageName is the name for messages. On false there is no reader, and messageName tells why:
// empty for a table passed over, "-" for rights and buildings in versions 301 and 302, "?" for an
// unknown name.
bool MakeCadTable(TinCadfile& r, const std::string& name, int32_t v, bool forestMode, std::vector<tmyfield>& fields,
                  int& count, tcadtable::trowreader& row, std::string& messageName) {
    messageName = name;
    // Returns true so that a branch can fill in the three results and leave in one statement.
    auto set = [&](const std::string& list, int n, tcadtable::trowreader reader) {
        fields = FieldList(list);
        count = n;
        row = std::move(reader);
        return true;
    };
    int n = 0;
    if (name == "IMOTI" || name == "POZEML_IMOTI" || name == "POZEMLIMOTI") {
        const std::string list = Imoti(v, n);
        return set(list, n, ReadImoti);
    }
    static const char* const kPassed[] = {"CADRAJON", "PRIMESTA",  "SECHENIA", "CODMER",    "REGRAJON",
                                          "ZAPODOBR", "PODOTDELI", "GORIMOTI", "KATEGORIA", "IMOTKATEG"};
    for (const char* passed : kPassed)
        if (name == passed) {
            messageName.clear();
            return false;
        }
    const bool forestSkipped = name == "ZEMIMOTI" || name == "OGRPIMO" || name == "SERVITUTI" || name == "SGRADI" ||
                               name == "REGCONTURI" || name == "OTREGDANE" || name == "APARTS" || name == "HISTORY";
    // Has to stand before the branches for these names, otherwise a forest import would get their
    // readers.
    if (forestSkipped && forestMode) {
        messageName.clear();
        return false;
    }
    if (name == "ZEMIMOTI") return set("IDENT N 9, KATEG S 2, NVAST S 1", 3, ReadZemImoti);
    if (name == "OGRPIMO") {
        messageName = "OGR";
        const std::string ident = v < 300 ? "N 9" : v < 400 ? "C 17" : "C 20";
        return set("IDENT " + ident + (v < 400 ? ", OGRP S 3" : ", TYPE S 3"), 2, ReadOgr);
    }
    // The table is known and gets its field list, but its reader is empty, so its rows leave
    // nothing behind. APARTS below is handled in the same way.
    if (name == "SERVITUTI")
        return set("IDENT1 C 20, IDENT2 C 20, TYPE S 2, AREA N 8.3, WIDTH N 6.3, DOCCOD L 10, BEG_DATE D 10, "
                   "END_DATE D 10",
                   8, [](tcadtable&) {});
    if (name == "SOBSTVENOST" || name == "PRAVA") {
        if (v == 301 || v == 302) {
            messageName = "-";
            return false;
        }
        const std::string list = Rights(v, n);
        return set(list, n, ReadRights);
    }
    if (name == "PERSONS") {
        const std::string list = Persons(v, n);
        // Held by the reader and its copies together, so the running numbers continue from row to
        // row.
        auto state = std::make_shared<tpersonstate>();
        return set(list, n, [state](tcadtable& t) { ReadPerson(t, *state); });
    }
    if (name == "SGRADI") {
        if (v == 301 || v == 302) {
            messageName = "-";
            return false;
        }
        const std::string list = Sgradi(v, n);
        return set(list, n, ReadSgradi);
    }
    if (name == "ULIC")
        return set("NULIC L 5, TYPE C 4, NAME C 45, EKATTE C 5, GRAO C 10", v >= 400 ? 5 : 3, ReadUlicRow);
    if (name == "MESTNOSTI") {
        messageName = "MES";
        tcadtables& tabs = r.Zeml()->Tables;
        tcodenamedbfile* me = tabs.me.get();
        // The reader keeps a plain pointer to the territory's table, so the territory must outlive
        // it. A null pointer is allowed, as ReadCodeNameRow then ignores the row.
        return set("MESTNOST S 4, NAME C 20", 2,
                   [me, &r](tcadtable& t) { ReadCodeNameRow(t, me, *r.MestnostMap, false, false); });
    }
    if (name == "IZDATELI") {
        tcodenamedbfile* iz = r.Zeml()->Tables.iz.get();
        return set("DOCIZD C 4, IME C 30", 2,
                   [iz, &r](tcadtable& t) { ReadCodeNameRow(t, iz, *r.IzdatelMap, true, false); });
    }
    if (name == "REGCONTURI") {
        const std::string pident = v >= 400 ? "PIDENT C 20" : "PIDENT N 11";
        if (v <= 300)
            return set(pident + ", OTR S 2, NZASTR S 2, HZASTR S 2, IDCODMER S 4, CODZAP S 4", 6, ReadRegConturi);
        return set(pident + ", OTR S 2, NZASTR S 2, HZASTR S 2, CODZAP S 4, BEG_DATE D 10, END_DATE D 10", 7,
                   ReadRegConturi);
    }
    if (name == "OTREGDANE") {
        if (v >= 400) return set("PIDENT C 20, IDENT C 20, BEG_DATE D 10, END_DATE D 10", 4, ReadOtRegDane);
        return set("PIDENT N 11, IDENT N 9", 2, ReadOtRegDane);
    }
    if (name == "ZAPOVEDI") {
        const std::string izdatel = v == 200 ? "C 25" : "S 4";
        return set("CODZAP S 4, NOMZAP C 15, DATAZAP D 10, IZDATEL " + izdatel + ", BEG_DATE D 10, END_DATE D 10",
                   v >= 400 ? 6 : 4, ReadZapovedi);
    }
    if (name == "APARTS") {
        if (v <= 300)
            return set(
                "IDENT C 17, PREDN S 3, NULIC L 5, ADDRNUM C 4, ADDRBLK C 4, ADDRWH C 4, ADDRET C 4, ADDRAP C 4, "
                "PLDOC N 11.3, BRET S 2, DOPS C 30, CODZAP S 4",
                12, [](tcadtable&) {});
        return set("IDENT C 20, PREDN S 3, VIDS S 2, REM C 20, PARTIDA C 20, ADDRCODE L 10, ADDRET C 4, ADDRAP C 4, "
                   "PLDOC N 11.3, BRET S 2, DOPS C 80, BEG_DATE D 10, END_DATE D 10, REM C 20",
                   14, [](tcadtable&) {});
    }
    if (name == "DOCS") {
        const std::string list = Docs(v, n);
        // The document file is opened when the table is met, and the reader keeps it alive.
        // HaveDocs makes sure it is emptied once per import at most, so a second DOCS table adds
        // to the documents of the first.
        auto docs = std::make_shared<tdocdbfile>();
        docs->Init(r.DocFolder, r.Zeml()->Code, 0);
        if (!r.HaveDocs) docs->Empty();
        r.HaveDocs = true;
        return set(list, n, [docs](tcadtable& t) { ReadDocRow(t, *docs, false); });
    }
    if (name == "ADDRESS") {
        // Works like the document file above, with HaveAddresses guarding against a second
        // emptying.
        auto addresses = std::make_shared<taddrdbfile>();
        addresses->Init(r.DocFolder, r.Zeml()->Code);
        if (!r.HaveAddresses) addresses->Empty();
        r.HaveAddresses = true;
        return set("ADDRCODE L 10, PCOD L 4, NULIC L 5, ADDRNUM C 4, ADDRSUB C 4, ADDRBLK C 4, ADDRWH C 4, "
                   "BEG_DATE D 10, END_DATE D 10, MAHALA C 15",
                   9, [addresses](tcadtable& t) { ReadAddress(t, *addresses); });
    }
    if (name == "HISTORY") return set("IDENT1 C 20, IDENT2 C 20, TYPE S 1, REGDATE D 10", 4, ReadHistory);
    messageName = "?";
    return false;
}

} // namespace qm
