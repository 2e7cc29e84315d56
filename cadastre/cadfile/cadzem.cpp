/*
 * Imports a ZEM exchange file into the tables of a land territory and the contours of a map
 * document. The import function loads the file into memory, has its frame checked and lets the
 * reader walk the blocks. For a TABLE block the dispatcher picks a field list by name and version
 * and a row reader, which fills the territory's tables. Row readers work together through the
 * reader's state: the contour index filled under the cadastre layer, the set of persons and the
 * list of rights that wait for a document. Several tables describe the same parcel, so their
 * readers load the record, change their own fields and put it back.
 */
#include "cadastre/cadfile/cadzem.h"

#include "cadastre/cadfile/cadtables.h"
#include "cadastre/cadfile/cadvalues.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/feedback.h"
#include "core/filehelpers.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "db/cadastre/cadbuild.h"
#include "db/cadastre/cadident.h"
#include "db/cadastre/cadimot.h"
#include "db/cadastre/cadimport.h"
#include "db/cadastre/cadnom.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/zeml.h"
#include "map/elements/cadid.h"
#include "map/elements/contour.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

namespace qm {

namespace {

std::string UpperNoBlanks(std::string_view text) {
    std::string out;
    // Used to compare names, not to store them: names that differ just in case or spacing count as
    // equal. The cast to unsigned char keeps Cyrillic bytes from turning into negative codes.
    for (char c : text)
        if (c != ' ' && c != '\t') out += char(Win1251Upper(static_cast<unsigned char>(c)));
    return out;
}

void Report(TinCadfile& r, const Status& st) {
    if (!st.ok()) r.WriteProtocol(st.message());
}

// The parcel key of district, parcel and building at positions i, i + 1, i + 2.
std::string ZemKey(const tcadtable& t, int i) {
    const int32_t m = t.Int(i), p = t.Int(i + 1), n = t.Int(i + 2);
    // The limits are those of the declared widths, 4, 4 and 2 digits; a larger part would run into
    // its neighbour in the key. The exception is caught in the row loop and skips the row.
    if (m < 0 || m > 9999 || p < 0 || p > 9999 || n < 0 || n > 99) throw tbadcadvalue{t.Raw(i)};
    return CadNumberKey(m, p, n);
}

char DataTypeOf(const tcadtable& t, int i) {
    // A '9' is stored as blank, the same as an empty field.
    const char c = t.First(i);
    return c == '9' ? ' ' : c;
}

void ReadImotiZem(tcadtable& t) {
    TinCadfile& r = t.r;
    tcadtables& tabs = r.Zeml()->Tables;
    // The identifier and the key are read first, so a bad one skips the row before any table or
    // contour has changed.
    const int64_t ident = t.Int64(1);
    const std::string key = ZemKey(t, 2);
    if (tabs.ke) {
        timot rec;
        // Loading first keeps what other tables of the file stored in the record, such as the
        // fields of ZEMIMOTI. The values below may still throw, but the record is put back only
        // after the last of them was read.
        tabs.ke->FindImot(key, rec);
        const int32_t vidt = t.Int(5);
        rec.ke.vt = vidt;
        rec.ke.reg = vidt == 3;
        rec.ke.vtnew = MapImotiKindCode(vidt);
        rec.ke.ntp = t.Int(6);
        std::string name, shortName;
        // Starts from the stored code, so a lookup that sets nothing leaves that code in place.
        int32_t newCode = rec.ke.ntpnew;
        GetNtpNames(IntToStrW(rec.ke.ntp, 4), name, shortName, newCode);
        rec.ke.ntpnew = newCode;
        const int32_t vs = t.Int(7);
        rec.ke.vs = Engine().KeOldVsCodes ? MapOldCadKind(vs) : vs;
        rec.ke.nomul = PadLeftSpaces(t.NoBlanks(8), 5);
        rec.ke.nom = t.Text(9);
        // The file gives areas with three decimals and the record holds them times 1000: 1.234
        // becomes 1234.
        rec.ke.docarea = t.Double(11) * 1000;
        Report(r, tabs.ke->PutImot(key, rec));
    }
    if (tabs.im) {
        timotdop dop;
        tabs.im->GetDop(key, dop);
        dop.oldnomke = t.NoBlanks(10);
        tabs.im->PutDop(key, dop);
    }
    const auto range = r.CadIndex.equal_range(ident);
    // Only the contour is missing: the parcel's data was stored above and stays. The message gives
    // the file's own identifier, not the parcel key.
    if (range.first == range.second) {
        r.WriteProtocol(W1251("Tаблица ") + t.Name + W1251("- данни  за липсващ контур ") + Int64ToStrW(ident, 6));
        return;
    }
    // More than one contour can carry the same identifier, and all of them get the parcel's key.
    for (auto it = range.first; it != range.second; ++it) {
        tcontour* c = it->second;
        const int32_t group = c->Kind;
        // The name is what FindContour searches by, so the contour leaves the document before its
        // name changes and is inserted again afterwards, into the group it had. Renaming it in
        // place could leave it filed under the old name.
        r.Doc().RemoveContour(c);
        c->Name = PadLeftSpaces(key, 10);
        (void)r.Doc().InsertContour(group, c);
    }
}

void ReadZemImotiZem(tcadtable& t) {
    TinCadfile& r = t.r;
    tcadtables& tabs = r.Zeml()->Tables;
    if (!tabs.ke) return;
    const std::string key = ZemKey(t, 1);
    timot rec;
    tabs.ke->FindImot(key, rec);
    rec.ke.kat = t.Int(4);
    rec.ke.wast = t.Int(5);
    rec.ke.mes = t.Int(6);
    rec.ke.datatype = DataTypeOf(t, 7);
    rec.ke.vavod = t.Bool(8);
    rec.ke.regdate = t.Date(9);
    rec.ke.enddate = t.Date(10);
    // Position 16 is taken for version 2.00 only, and a stored type above 2 is not overwritten: 5
    // stays 5. A type that is 0 after this, for example from an empty field, becomes 1 below.
    if (r.Version == 200 && rec.ke.typ <= 2) rec.ke.typ = t.Int(16);
    if (rec.ke.typ == 0) rec.ke.typ = 1;
    Report(r, tabs.ke->PutImot(key, rec));
}

void ReadRightsZem(tcadtable& t, bool docs1) {
    TinCadfile& r = t.r;
    const std::string key = ZemKey(t, 1);
    const int32_t object = t.Int(4);
    tsobs s;
    // An object number of 0 or less means the right has no object of its own, and Init gets an
    // empty text; 7 is formatted to width 3.
    s.Init(object > 0 ? IntToStrW(object, 3) : std::string(), ' ', CadNumberOf(key));
    s.egn = t.NoBlanks(5);
    const int64_t doc = t.Int64(6);
    // Without a document the date is the blank pattern with its dots, not an empty string.
    if (doc == 0) s.datdok = "  .  .    ";
    s.idp1 = std::min(t.Int(7), 9999);
    s.idp2 = t.Double(8);
    s.docarea = t.Double(9) * 1000;
    s.datatype = DataTypeOf(t, 10);
    // An empty type is stored as "-1", the value ReadContractZem gives its rights as well.
    s.ptype = t.Text(12).empty() ? "-1" : t.Text(12);
    s.enddate = t.Date(13);
    s.regdate = t.Date(14);
    s.dopdoc = docs1;
    // A right that names a document is queued as a copy together with the document code, because
    // the DOCS table may come later in the file. With a code of 0, or one that does not fit in 32
    // bits, the right is written at once.
    if (doc != 0 && doc <= INT32_MAX && doc >= INT32_MIN) {
        auto pending = std::make_unique<TinCadfile::tpendingright>();
        pending->right = s;
        pending->doc = static_cast<int32_t>(doc);
        r.PendingRights.push_back(std::move(pending));
        return;
    }
    PutRight(r, s);
}

void ReadContractZem(tcadtable& t) {
    TinCadfile& r = t.r;
    const std::string key = ZemKey(t, 1);
    const int32_t object = t.Int(4);
    tsobs s;
    s.Init(object > 0 ? IntToStrW(object, 3) : std::string(), ' ', CadNumberOf(key));
    s.egn = t.NoBlanks(5);
    const int64_t doc = t.Int64(6);
    s.docarea = t.Double(7) * 1000;
    s.enddate = t.Date(9);
    s.regdate = t.Date(10);
    s.vpr = 10;
    s.ptype = "-1";
    // From version 3.00 a stop date, if given, replaces the end date for judging validity. The
    // record itself keeps the end date of position 9.
    std::string validTo = t.Date(9);
    if (r.Version >= 300 && !t.Date(11).empty()) validTo = t.Date(11);
    auto key8 = [](const std::string& d) {
        return d.size() == 10 ? d.substr(6, 4) + d.substr(3, 2) + d.substr(0, 2) : d;
    };
    // No registration date gives '1', no limit gives a blank, a limit of today or earlier gives
    // '5'. With end date 31.12.2090 and stop date 01.06.2001 the key compared is 20010601, so the
    // contract counts as ended.
    s.datatype = t.Date(10).empty() ? '1' : validTo.empty() ? ' ' : key8(validTo) <= key8(CadToday()) ? '5' : ' ';
    if (doc != 0 && doc <= INT32_MAX && doc >= INT32_MIN) {
        auto pending = std::make_unique<TinCadfile::tpendingright>();
        pending->right = s;
        pending->doc = static_cast<int32_t>(doc);
        r.PendingRights.push_back(std::move(pending));
        return;
    }
    PutRight(r, s);
}

void ReadPersonZem(tcadtable& t) {
    TinCadfile& r = t.r;
    tcadtables& tabs = r.Zeml()->Tables;
    if (!tabs.so) return;
    const std::string id = t.Text(1);
    const std::string name = t.Text(2);
    tperson p;
    // The same identifier under another name is reported with both names, and the new name still
    // replaces the old one below. The message has to come first, while p still holds the stored
    // name.
    if (tabs.so->FindPerson(id, p) && UpperNoBlanks(p.ime) != UpperNoBlanks(name)) {
        r.WriteProtocol(W1251("Tаблица ") + t.Name + W1251("- Дублиран ЕГН ") + id);
        r.WriteProtocol(W1251("Старо име:") + TrimSpaces(p.ime));
        r.WriteProtocol(W1251("Ново  име:") + name);
    }
    InitPersonRec(id, p);
    p.ime = name;
    std::string ek = t.NoBlanks(4);
    // A person without a settlement code, or with one of zeros, gets the code of the territory
    // being read. Shorter codes are filled up on the left: "151" becomes "00151".
    if (ek.empty() || ek == "00000") ek = r.Zeml()->Code;
    while (ek.size() < 5)
        ek = "0" + ek;
    p.eknm = ek;
    p.pcod = t.NoBlanks(5);
    p.nasle = t.Bool(12);
    p.nomul = PadLeftSpaces(t.NoBlanks(6), 5);
    p.nom = t.Text(7);
    p.blok = t.Text(8);
    p.vhod = t.Text(9);
    p.etaj = t.Text(10).substr(0, 2);
    p.nomap = t.Text(11);
    p.vid = t.Int(13);
    // An empty field does not assign whnomer, unlike the other address fields, which are set even
    // when empty.
    if (!t.NoBlanks(14).empty()) p.whnomer = t.Text(14);
    Report(r, tabs.so->PutPerson(id, p));
    r.PersonList.insert(id);
}

// The sub-compartment's forest parcels take the ownership kind; the values are compared,
// never put into a statement.
void ReadPodotdeliZem(tcadtable& t) {
    TinCadfile& r = t.r;
    tcadtables& tabs = r.Zeml()->Tables;
    // Nothing is done if the forest table is absent, cannot be opened or is read-only; the row is
    // then passed over without a message.
    if (!tabs.le || !tabs.le->CheckOpen() || !tabs.le->Table().CanModify()) return;
    const std::string dl = AnsiUpperCase(TrimSpaces(t.Text(1)));
    const int32_t otdel = t.Int(2);
    std::string pod = t.NoBlanks(3).substr(0, 4);
    const int32_t sobst = t.Int(4);
    DbfTable& table = tabs.le->Table();
    const int fDl = table.FieldIndex("DL"), fPod = table.FieldIndex("PODNOMER"), fNomke = table.FieldIndex("NOMKE"),
              fVs = table.FieldIndex("VS");
    // A table lacking one of the four columns cannot be matched or changed, so it is left alone.
    if (fDl < 0 || fPod < 0 || fNomke < 0 || fVs < 0) return;
    (void)table.SetIndex("");
    // The whole table is walked for each row of the file, since many parcels can belong to one
    // sub-compartment.
    for (table.First(); !table.Eof(); table.Next()) {
        if (AnsiUpperCase(TrimSpaces(table.GetString(fDl))) != dl) continue;
        if (TrimSpaces(table.GetString(fPod)) != pod) continue;
        const DbfNumber number = table.GetNumber(fNomke);
        // The compartment is the parcel number without its last three digits: 12345 / 1000 gives
        // 12. A number that cannot be read never matches.
        if (number.state != DbfRead::Ok || static_cast<int64_t>(number.value / 1000) != otdel) continue;
        if (!table.Edit().ok()) continue;
        const Status st = table.SetValue(fVs, std::string(IntToStrW(sobst, 2)));
        // An edit that was begun must be ended either way: posted if the value was taken,
        // otherwise cancelled, before the walk moves on.
        if (st.ok())
            Report(r, table.Post());
        else
            table.Cancel();
    }
    // The indexes are rebuilt after the walk, not while it is going on.
    tabs.le->RegenIndexes();
}

void ReadHistoryZem(tcadtable& t) {
    tcadtables& tabs = t.r.Zeml()->Tables;
    if (!tabs.hi) return;
    thistrec h;
    // Positions 1 to 3 name one parcel and 4 to 6 the other. Both go through ZemKey, so one bad
    // part in either skips the whole row before anything is added.
    h.imot1 = CadNumberOf(ZemKey(t, 1));
    h.imot2 = CadNumberOf(ZemKey(t, 4));
    h.typ = t.Int(7);
    // A date without dots comes back as written and may be longer than a date, hence the cut to
    // ten characters.
    h.regdate = t.Date(8).substr(0, 10);
    Report(t.r, tabs.hi->AddHistory(h));
}

void ReadBuildingZem(tcadtable& t) {
    TinCadfile& r = t.r;
    const int64_t n = MakeCadNumber(t.Int(1), t.Int(2), t.Int(3));
    const std::string key = Int64ToStrW(n, 10);
    tcontour* contour = nullptr;
    // A missing contour is reported only; the building's data is stored all the same.
    if (!r.Doc().FindContour(key, 1, 0, contour))
        r.WriteProtocol(t.Name + " " + W1251("Кадастралния номер не е намерен ") + TrimSpaces(key));
    tcadtables& tabs = r.Zeml()->Tables;
    if (!tabs.sg) return;
    tsgrada b;
    tabs.sg->FindSgrada(key, b);
    b.nomke = n;
    b.const_ = t.Int(4);
    b.funcp = t.Int(5);
    std::string shortName;
    // The code that stays if the lookup does not set another one.
    int32_t newCode = 100;
    GetFuncpNames(std::to_string(b.funcp), shortName, newCode);
    b.funcpnew = newCode;
    b.god = t.Int(6);
    b.etaj = t.Int(7);
    b.et2 = t.Int(8);
    tabs.sg->PutSgrada(key, b);
    // The building also gets a record in the parcel table under the same key, with a blank data
    // type; other fields already stored there are kept.
    if (tabs.ke) {
        timot rec;
        tabs.ke->FindImot(key, rec);
        rec.ke.datatype = ' ';
        Report(r, tabs.ke->PutImot(key, rec));
    }
}

void ReadLowLevelZem(tcadtable& t) {
    TinCadfile& r = t.r;
    const std::string key = ZemKey(t, 1);
    tcontour* contour = nullptr;
    const bool found = r.Doc().FindContour(key, 1, 0, contour);
    if (!found) r.WriteProtocol(t.Name + " " + W1251("Кадастралния номер не е намерен ") + TrimSpaces(key));
    tcadtables& tabs = r.Zeml()->Tables;
    if (!tabs.ke) return;
    timot rec;
    tabs.ke->FindImot(key, rec);
    const std::string type = t.NoBlanks(4);
    const std::string kat = t.NoBlanks(7);
    if (type == "1") {
        rec.ke.vtnew = 14;
        // A category that differs from the main one goes into the first free extra slot, with its
        // area. If kat is 3, rows with 3, 5 and 7 give kat2 = 5 and kat3 = 7, and a further
        // category is not stored. This relies on the ZEMIMOTI row having set kat before.
        if (std::to_string(rec.ke.kat) != kat) {
            int32_t k = 0;
            (void)ParseCadInt(kat, k);
            if (rec.ke.kat2 == 0) {
                rec.ke.kat2 = k;
                rec.ke.a2 = t.Double(8) * 1000;
            } else if (rec.ke.kat3 == 0) {
                rec.ke.kat3 = k;
                rec.ke.a3 = t.Double(8) * 1000;
            }
        }
    } else {
        // Other types describe buildings only. For a missing contour, or one that is not a
        // building, the method leaves without writing the record.
        if (!found || !IsSgrada(*contour)) return;
        int32_t kind = type == "3" ? 1 : 2;
        // Codes of four digits compare as text in the same order as numbers, so the size test must
        // come first. Earlier branches narrow the later ones: "1250" gives 4 and "1350" gives 5,
        // while "1600" fits no branch and keeps 2.
        if (type == "2" && kat.size() == 4) {
            if (kat < "1200")
                kind = 3;
            else if (kat < "1300")
                kind = 4;
            else if (kat < "1500")
                kind = 5;
            else if (kat >= "2000" && kat < "3000")
                kind = 6;
            else if (kat >= "4000" && kat < "5000")
                kind = 7;
            else if (kat >= "1700" && kat < "2000")
                kind = 11;
            else if (kat >= "7000" && kat < "8000")
                kind = 10;
            else if (kat >= "3500" && kat < "3513")
                kind = 11;
            else if (kat == "3521" || kat == "3522" || kat == "3523" || kat == "6311")
                kind = 13;
            else if (kat == "3513" || kat == "3514")
                kind = 8;
        }
        rec.ke.vtnew = kind;
        // Older files have nine expected fields here, so positions 10 to 12 would read as empty
        // and wipe the stored dates and data type.
        if (r.Version >= 300) {
            rec.ke.regdate = t.Date(10);
            rec.ke.enddate = t.Date(12);
            rec.ke.datatype = t.First(11);
        }
    }
    Report(r, tabs.ke->PutImot(key, rec));
}

} // namespace

bool TinZemCadfile::RecogniseLayer(const std::string& name) {
    // The name and floor are set even for a layer that is then refused.
    LayerName = name.substr(0, 30);
    Floor = 127;
    // "КАДАСТЪР" in DOS 866.
    static const std::string kCyrillic = "\x8A\x80\x84\x80\x91\x92\x9A\x90";
    // The name is compared as the file has it, without changing case. Accepting the layer points
    // CurrentIndex at CadIndex, the index in which ReadImotiZem later looks for the parcels'
    // contours.
    if (name == "CADASTER" || name == kCyrillic) {
        LayerKind = 1;
        CurrentIndex = &CadIndex;
        LevelMask = 14;
        return true;
    }
    return false;
}

void TinZemCadfile::ReadTable(std::string rest) {
    // The name keeps its case, unlike in the dispatcher of the ".CAD" tables: "imoti" in small
    // letters ends as an unknown table.
    const std::string name = CutCadWord(rest);
    TableName = name;
    if (progress()) progress()->SetCaption(name);
    static const char* const kPassed[] = {"PODOTDELI", "OGR",       "SKICI",   "GORIMOTI", "RESTRICTIONS",
                                          "PROMENI",   "ACTS",      "TEJESTI", "IPOTEKI",  "REMARKS",
                                          "PROTOCOL1", "OPERATORI", "DOCTYPE", "PROTOCOL", "HISTORY1"};
    const size_t at = LineNo;
    // Tables are also passed over when there is no territory to write to, and SERV is passed over
    // in forest mode. The listed names are skipped without a message, which tells them apart from
    // unknown ones.
    bool passed = name.empty() || !Zeml() || (name == "SERV" && ForestMode);
    for (const char* p : kPassed)
        passed = passed || name == p;
    // The table object lives for this one call. count says how many fields of the list are bound
    // and checked, so one list can serve several versions.
    auto table = [&](const std::string& messageName, const std::string& list, int count, tcadtable::trowreader row) {
        tcadtable reader(*this, messageName, FieldList(list), count, std::move(row));
        reader.Read();
    };
    const int32_t v = Version;
    if (passed) {
        SkipUntil("END_TABLE");
    } else if (name == "IMOTI") {
        table(name,
              "IDENT N 8, IDENTM N 4, IDENTI N 4, IDENTN N 2, VIDT S 1, NTP S 4, VIDS S 2, NULIC L 5, ADDRNUM C 4, "
              "NOMER1 C 10, DOCAREA N 8.3",
              11, ReadImotiZem);
    } else if (name == "ZEMIMOTI") {
        // From version 2.00 amounts have two decimals and the law field counts as position 16;
        // before that the count of 15 leaves it out although the list still names it.
        const std::string money = v >= 200 ? "N 9.2" : "N 9";
        table(name,
              "IDENTM N 4, IDENTI N 4, IDENTN N 2, KAT C 2, WTYPE C 1, MESTNOST C 4, DATATYPE C 3, VAVOD B 1, "
              "REGDATE D 10, ENDDATE D 10, STOJNOST " +
                  money + ", DANOCENKA " + money + ", PREMAH C 1, PROM C 10, TYPRAZP C 2, ZAKON C 1",
              v >= 200 ? 16 : 15, ReadZemImotiZem);
    } else if (name == "PODOTDELI1") {
        // Messages use the name PODOTDELI, while a table really called that is among the skipped
        // ones.
        table("PODOTDELI", "DL C 2, OTDEL S 3, PODOTDEL C 4, SOBST S 2", 4, ReadPodotdeliZem);
    } else if (name == "SOBSTVENOST" || name == "DOCS1") {
        // Version 3.00 widens the person identifier and both share fields, but the positions stay
        // the same, so one row reader serves both lists and both table names.
        const std::string list =
            v >= 300 ? "IDENTM N 4, IDENTI N 4, IDENTN N 2, NOBEKT S 3, PERSON C 13, DOCCOD L 10, DOCI1 S 5, DOCI2 N "
                       "9.2, DOCAREA N 8.3, DATATYPE C 3, WNOMER C 6, PTYPE C 2, ENDDATE D 10, REGDATE D 10"
                     : "IDENTM N 4, IDENTI N 4, IDENTN N 2, NOBEKT S 3, PERSON C 10, DOCCOD L 10, DOCI1 S 3, DOCI2 N "
                       "6.2, DOCAREA N 8.3, DATATYPE C 3, WNOMER C 6, PTYPE C 2, ENDDATE D 10, REGDATE D 10";
        const bool docs1 = name == "DOCS1";
        table(name, list, 14, [docs1](tcadtable& t) { ReadRightsZem(t, docs1); });
    } else if (name == "PERSONS") {
        const std::string person = v >= 300 ? "C 13" : "C 10";
        const std::string nameField = v >= 200 ? "C 35" : "C 45";
        table(name,
              "PERSON " + person + ", NAME " + nameField +
                  ", NSTATE S 2, ADDEKNM L 5, PCOD L 4, NULIC L 5, ADDRNUM C 4, ADDRBLK C 4, ADDRWH C 4, ADDRET C 4, "
                  "ADDRAP C 4, FLAG B 1, SUBTYPE C 1, WNOMER C 6, ADDR C 40",
              15, ReadPersonZem);
    } else if (name == "MESTNOSTI") {
        // The territory's tables keep ownership; the raw pointer is used only while the table
        // below is being read.
        tcodenamedbfile* me = Zeml()->Tables.me.get();
        table("MES", "MESTNOST C 4, IME C 20", 2,
              [me, this](tcadtable& t) { ReadCodeNameRow(t, me, *MestnostMap, false, true); });
    } else if (name == "IZDATELI") {
        tcodenamedbfile* iz = Zeml()->Tables.iz.get();
        table(name, "DOCIZD C 4, IME C 30", 2,
              [iz, this](tcadtable& t) { ReadCodeNameRow(t, iz, *IzdatelMap, true, false); });
    } else if (name == "ULIC") {
        // Five fields are listed but three are bound, so differences in the last two are not
        // reported.
        table(name, "NULIC L 5, TYPE C 4, NAME C 45, EKATTE C 5, GRAO C 10", 3, ReadUlicRow);
    } else if (name == "DOCS") {
        // Shared ownership, because std::function needs a callable that can be copied, which a
        // captured unique_ptr would prevent.
        auto docs = std::make_shared<tdocdbfile>();
        docs->Init(DocFolder, Zeml()->Code, 0);
        // The first DOCS table of a file empties the document table; HaveDocs makes later ones add
        // to it.
        if (!HaveDocs) docs->Empty();
        HaveDocs = true;
        const bool extras = v >= 300;
        const std::string list =
            extras
                ? "DOCCOD L 10, DOCVID C 4, DOCNOM C 10, DOCDATE D 10, DOCTOM C 12, DOCREG C 10, DOCDEL C 10, "
                  "DOCIZD C 4, REGDATE D 10, END_DATE D 10, ACTNOMER C 10, DOCTOM1 C 12, WHREGNO C 10, DOCDATE1 D 10, "
                  "DOCDEL1 C 4"
                : "DOCCOD L 10, DOCVID C 4, DOCNOM C 6, DOCDATE D 10, DOCTOM C 12, DOCREG C 6, DOCDEL C 6, DOCIZD C 2, "
                  "REGDATE D 10";
        // From version 3.00 the list has 15 fields and the last, DOCDEL1, is left unbound; older
        // files have 9.
        table(name, list, extras ? 14 : 9, [docs, extras](tcadtable& t) { ReadDocRow(t, *docs, extras); });
    } else if (name == "NISKINIVA") {
        table(
            name,
            "IDENTM N 4, IDENTI N 4, IDENTN N 2, TYPE C 1, MESTNOST C 4, NTP C 4, KAT C 2, DOCAREA N 8.3, AREA N 8.3, "
            "REGDATE D 10, HISTORY C 1, ENDDATE D 10",
            v >= 300 ? 12 : 9, ReadLowLevelZem);
    } else if (name == "SGRADI") {
        table(name, "IDENTM N 4, IDENTI N 4, IDENTN N 2, CONST S 2, FUNC S 3, GOD S 4, ET S 3, ET1 S 3", 8,
              ReadBuildingZem);
    } else if (name == "DOGOVORI") {
        table(name,
              std::string("IDENTM N 4, IDENTI N 4, IDENTN N 2, NOBEKT S 3, PERSON ") + (v >= 300 ? "C 13" : "C 10") +
                  ", DOCCOD L 10, AREA N 8.3, BEGDATE D 10, ENDDATE D 10, REGDATE D 10, STOPDATE D 10",
              v >= 300 ? 11 : 10, ReadContractZem);
    } else if (name == "SERV") {
        // The empty row reader means that the fields are checked and the rows are consumed, but
        // nothing is stored.
        table("SERVITUTI",
              "IDENTM1 N 4, IDENTI1 N 4, IDENTN1 N 2, IDENTM2 N 4, IDENTI2 N 4, IDENTN2 N 2, TYPE C 2, AREA N 8.3, "
              "WIDTH N 6.3, DOCCOD L 10, REGDATE D 10",
              11, [](tcadtable&) {});
    } else if (name == "HISTORY") {
        table(name,
              "IDENTM1 N 4, IDENTI1 N 4, IDENTN1 N 2, IDENTM2 N 4, IDENTI2 N 4, IDENTN2 N 2, TYPE S 1, REGDATE D 10", 8,
              ReadHistoryZem);
    } else {
        // The number is that of the line that opened the table, saved before any of its lines were
        // read.
        WriteProtocol(W1251("Непозната таблица ") + OemToAnsiStr(name) + W1251(" на ред ") + std::to_string(at));
        SkipUntil("END_TABLE");
    }
}

void TinZemCadfile::FinishImport() {
    ResolveDocuments();
    ResolveLocalities();
    ResolveStreets();
    PlaceLabels();
}

Result<tcadfilereport> ImportZemFile(tafilec& doc, const std::string& fileName, tfeedback* progress, int option) {
    if (!FileExistsFind(fileName))
        return Status(CadFileShared, W1251("Файлът:") + MessageName(fileName) + W1251(" не е намерен"));
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(fileName, ec);
    // Files over 2 GB (2147483648 bytes) are refused before memory is reserved for them.
    if (ec || size > (uintmax_t(1) << 31))
        return Status(CadFileShared, W1251("Файлът ") + MessageName(fileName) + W1251(" не може да се прочете"));
    // Declared before the reader and so destroyed after it, because line views into these bytes
    // must not outlive them.
    std::string bytes(static_cast<size_t>(size), '\0');
    std::ifstream in(fileName, std::ios::binary);
    // A read that delivers fewer bytes than the size taken before also fails, so a file that
    // shrank in between is not imported in part.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
        return Status(CadFileShared, W1251("Файлът ") + MessageName(fileName) + W1251(" не може да се прочете"));
    TinZemCadfile reader(fileName, bytes, progress, &doc);
    (void)option;
    // Must succeed before the blocks are read. A refused file returns here, before the document
    // gets its new file name.
    const Status frame = reader.OpenText();
    if (!frame.ok()) return Status(CadFileShared, MessageName(fileName) + ": " + frame.message());
    const tfilenameparts parts = SplitFileName(fileName);
    // The document takes the folder and name of the source with the ending ".a": "x/land.zem"
    // becomes "x/land.a".
    doc.SetFileName(parts.folder + parts.name + ".a");
    // The result is kept so that the text is closed on failure too, before the method returns.
    const bool read = reader.ReadBlocks();
    reader.CloseText();
    if (!read) return Status(CadFileShared, std::string());
    // Reached only after a full reading; the home extent is taken now because the bounds depend on
    // the contours just read.
    doc.Saved = 0;
    doc.Ready = 1;
    doc.HomeExtent = doc.Bounds;
    return tcadfilereport{};
}

} // namespace qm
