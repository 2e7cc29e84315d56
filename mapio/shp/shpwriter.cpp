/*
 * Exports the contours of a map as a polygon shapefile with a table of character columns. InitPod
 * or InitNas chooses the kind of table and must come before Run, which walks the contours, hands
 * their rings to a tshpbuilder and collects one attribute row for each shape added. Shapes and
 * rows are matched by position alone, so both must grow together. Everything is built in memory,
 * and the .shp, .shx, .dbf and .cpg are written in one call after the walk, so a contour that
 * cannot be converted ends the export with no file written.
 */
#include "mapio/shp/shpwriter.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/feedback.h"
#include "core/messagedialogs.h"
#include "core/replacefile.h"
#include "db/forest/gs.h"
#include "db/forest/invrecords.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "platform/dbase/dbffile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <memory>

namespace qm {

// The list is built on the first call and shared afterwards. Its order is a contract with PodRow,
// which pushes bare values: 63 columns for the contour, then 5 groups of 13 for the species, 128
// in all. A column added, moved or removed here needs the same change there, or every later value
// lands under the wrong name.
const std::vector<DbfFieldDef>& ShpPodFields() {
    static const std::vector<DbfFieldDef> fields = [] {
        std::vector<DbfFieldDef> f;
        auto c = [&](const char* name, int width) { f.push_back({name, 'C', width, 0}); };
        c("OTDEL", 5), c("POD", 8), c("XA", 8), c("TU", 2), c("ZEML", 20), c("VT", 30), c("VG", 30), c("VP", 30);
        c("KLAS", 30);
        for (int i = 1; i <= 10; ++i)
            c(("PRED" + std::to_string(i)).c_str(), 30);
        c("OBLAST", 15), c("PODPOAS", 30), c("WISO", 4), c("IZL", 30), c("RELEF", 30), c("NAKLON", 2);
        c("MESTO", 30), c("STROEJ", 15), c("STATUS", 10), c("POCHVA", 30), c("MEHS", 20), c("KAMEN", 30);
        c("DEPTH", 30), c("WLAJNOST", 15), c("OSNSKALA", 30), c("NELESO", 3), c("BOGAT", 25), c("PASHA", 25);
        c("SECH", 3), c("SECHGOD", 4);
        for (int i = 1; i <= 5; ++i)
            c(("SECH" + std::to_string(i)).c_str(), 30);
        c("PRAVOSTUB", 3), c("SHEMA", 8), c("EROZIA", 30), c("VID_EROZ1", 30), c("EXPLAN1", 8);
        c("VID_EROZ2", 30), c("EXPLAN2", 8), c("NASOKA", 25), c("PCP1", 30), c("PCPAREA1", 8), c("PCP2", 30);
        c("PCPAREA2", 8), c("MERGE", 15), c("SHEMAL", 8), c("PURPOS", 25), c("VS", 30), c("NATURAB", 30);
        c("NATURAH", 30), c("MESTOOB", 30);
        for (int n = 1; n <= 5; ++n) {
            const std::string s = std::to_string(n);
            c(("DV" + s).c_str(), 30), c(("ET" + s).c_str(), 30), c(("U" + s).c_str(), 2);
            c(("PR" + s).c_str(), 30), c(("W" + s).c_str(), 3), c(("H" + s).c_str(), 4), c(("B" + s).c_str(), 2);
            c(("D" + s).c_str(), 3), c(("HOARD" + s).c_str(), 9), c(("HOARDH" + s).c_str(), 9);
            c(("USAGE" + s).c_str(), 9), c(("DAMRANGE" + s).c_str(), 5), c(("DAMAGE" + s).c_str(), 30);
        }
        return f;
    }();
    return fields;
}

// The six columns stand in the order of the values NasRow returns.
const std::vector<DbfFieldDef>& ShpNasFields() {
    static const std::vector<DbfFieldDef> fields = {{"OTDEL", 'C', 5, 0}, {"POD", 'C', 8, 0}, {"DL", 'C', 30, 0},
                                                    {"VG", 'C', 30, 0},   {"VP", 'C', 30, 0}, {"TYPNASA", 'C', 30, 0}};
    return fields;
}

// --- Geometry ---

void tshpbuilder::AddPolygon(const std::vector<tdring>& rings) {
    // Works on copies, so the caller's rings keep their direction and stay open. The first ring
    // that is not empty is taken as the outer one and all later ones as its holes, so the caller's
    // order matters.
    std::vector<tdring> closed;
    int32_t numPoints = 0;
    for (size_t i = 0; i < rings.size(); ++i) {
        tdring ring = rings[i];
        if (ring.empty()) continue;
        // A positive area means counter-clockwise: the square (0,0), (1,0), (1,1), (0,1) is
        // reversed as an outer ring and kept as it is when it is a hole.
        const bool ccw = SignedArea2(ring) > 0;
        // Outer rings go clockwise, holes counter-clockwise, as the format wants.
        if ((closed.empty() && ccw) || (!closed.empty() && !ccw)) std::reverse(ring.begin(), ring.end());
        // The closing point is added unconditionally, so rings must come in without a repeated
        // first point. It counts as a stored point: a square takes 5.
        ring.push_back(ring.front());
        numPoints += static_cast<int32_t>(ring.size());
        closed.push_back(std::move(ring));
    }
    const auto numParts = static_cast<int32_t>(closed.size());
    // The limits start inverted so that the first point replaces all four of them.
    tshpbox box{1e300, 1e300, -1e300, -1e300};
    for (const tdring& ring : closed)
        for (const tdpoint& p : ring) {
            box.Xmin = std::min(box.Xmin, p.X);
            box.Ymin = std::min(box.Ymin, p.Y);
            box.Xmax = std::max(box.Xmax, p.X);
            box.Ymax = std::max(box.Ymax, p.Y);
        }
    // With no ring left the inverted limits would be written into the record; it gets a zero box
    // instead. The record is still added and counted.
    if (numParts == 0) box = {};
    // The first shape sets the file's box outright, so the value box_ held before cannot widen it.
    if (count_ == 0) {
        box_ = box;
    } else {
        box_.Xmin = std::min(box_.Xmin, box.Xmin);
        box_.Ymin = std::min(box_.Ymin, box.Ymin);
        box_.Xmax = std::max(box_.Xmax, box.Xmax);
        box_.Ymax = std::max(box_.Ymax, box.Ymax);
    }
    ++count_;
    // The length is in 16-bit words and leaves out the 8-byte record header. The fixed 44 bytes
    // are the type (4), the box (32) and the two counts (8). One square has 1 part and 5 points:
    // 44 + 4 + 80 = 128 bytes, or 64 words.
    const int32_t contentWords = (44 + 4 * numParts + 16 * numPoints) / 2;
    // Must be taken before the record is appended to shp_, since the index holds the word offset
    // where the record's header begins. shp_ lacks the file header, hence the added 100 bytes: the
    // first record is at 50, and after a 128-byte square with its 8-byte header the next is at
    // 118.
    PutBigInt(shx_, static_cast<int32_t>((kShpHeaderSize + shp_.size()) / 2));
    PutBigInt(shx_, contentWords);
    // Record numbers start at 1, because count_ has already been raised for this shape. Number and
    // length are big-endian, while everything from the type onwards is little-endian.
    PutBigInt(shp_, count_);
    PutBigInt(shp_, contentWords);
    PutLittleInt(shp_, 5);
    PutDouble(shp_, box.Xmin);
    PutDouble(shp_, box.Ymin);
    PutDouble(shp_, box.Xmax);
    PutDouble(shp_, box.Ymax);
    PutLittleInt(shp_, numParts);
    PutLittleInt(shp_, numPoints);
    // Each part is given by the index of its first point within the whole record: rings of 5 and 4
    // stored points start at 0 and 5.
    int32_t start = 0;
    for (const tdring& ring : closed) {
        PutLittleInt(shp_, start);
        start += static_cast<int32_t>(ring.size());
    }
    for (const tdring& ring : closed)
        for (const tdpoint& p : ring) {
            PutDouble(shp_, p.X);
            PutDouble(shp_, p.Y);
        }
}

// The header is made on each call, because its length and box depend on the shapes added so far.
// Its type 5 must match the type written in the records.
std::string tshpbuilder::Shp() const {
    return ShpHeader(static_cast<int32_t>((kShpHeaderSize + shp_.size()) / 2), 5, box_) + shp_;
}

// Each shape has an 8-byte entry, so three shapes give (100 + 24) / 2 = 62 words, from which a
// reader gets the count back.
std::string tshpbuilder::Shx() const {
    return ShpHeader(static_cast<int32_t>((kShpHeaderSize + shx_.size()) / 2), 5, box_) + shx_;
}

// Values are matched to fields by position. A row shorter than the field list is filled with
// blanks, so an empty row becomes a blank record, and values beyond the last field are ignored.
std::string BuildCharDbf(const std::vector<DbfFieldDef>& fields, const std::vector<std::vector<std::string>>& rows,
                         uint8_t languageDriver) {
    DbfLayout layout = MakeDbfLayout(fields, languageDriver, DbfToday());
    layout.recordCount = static_cast<uint32_t>(rows.size());
    const std::vector<uint8_t> header = BuildDbfHeader(layout);
    std::string out(header.begin(), header.end());
    for (const std::vector<std::string>& row : rows) {
        // The leading space is the deletion flag of a live record.
        out.push_back(' ');
        for (size_t i = 0; i < fields.size(); ++i) {
            const auto width = static_cast<size_t>(fields[i].width);
            // Every value must take exactly its field's width, or all the fields after it would
            // shift. Longer text is cut without notice and shorter text padded on the right: in a
            // field of 4, "12" becomes "12" and two spaces.
            std::string value = i < row.size() ? row[i].substr(0, width) : std::string();
            value.resize(width, ' ');
            out += value;
        }
    }
    // The end-of-file mark of the dBase format.
    out.push_back('\x1A');
    return out;
}

// --- Attributes ---

namespace {

std::string Int(int32_t v) {
    return std::to_string(v);
}

// Pads to at least seven characters with three decimals, then puts in the program's own decimal
// separator: 12.5 gives a space, "12", the separator and "500". Larger numbers grow past seven and
// are not cut here.
std::string Fixed73(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%7.3f", v);
    std::string s = buffer;
    for (char& ch : s)
        if (ch == '.') ch = Engine().DecimalSeparator;
    return s;
}

// Species codes counted as coniferous.
bool Coniferous(int32_t dv) {
    return (dv >= 1 && dv <= 10) || (dv >= 31 && dv <= 54) || dv == 169 || dv == 170 || dv == 173 || dv == 186 ||
           dv == 189 || dv == 231 || dv == 287;
}

// Gives an empty list when there is no database, no species table or no list for the contour, so
// callers can use Count() without a null check.
std::unique_ptr<tdvlist> SpeciesOf(tafile& doc, const tcontour& contour, std::string_view otdelNo) {
    if (!doc.Gs || !doc.Gs->dv) return std::make_unique<tdvlist>();
    auto list = doc.Gs->dv->GetList(otdelNo, contour.Name);
    return list ? std::move(list) : std::make_unique<tdvlist>();
}

// The keys are filled in first and the result of the search is not examined, so a contour with no
// record still yields a row that names it. The search takes contour.Name as stored, while the
// record gets it converted from the OEM code page.
tpodrec FindRecord(tafile& doc, std::string_view otdelNo, const tcontour& contour) {
    tpodrec rec;
    rec.Clear(otdelNo, OemToAnsiStr(contour.Name));
    if (doc.Gs && doc.Gs->po) doc.Gs->po->FindPod(otdelNo, contour.Name, true, rec);
    return rec;
}

} // namespace

// Only entries with Et equal to 2 are summed, and either group needs 8 to name the stand. Sums of
// 8 coniferous and 2 other give coniferous, 6 and 4 mixed, 1 and 9 broadleaved. With no such entry
// both sums are 0 and the answer is mixed; a vp of 7 or more is bare land whatever the species.
std::string StandType(int32_t vp, const std::vector<tspeciesshare>& species) {
    if (vp >= 7) return W1251("гола площ");
    int32_t coniferous = 0, other = 0;
    for (const tspeciesshare& s : species) {
        if (s.Et != 2) continue;
        (Coniferous(s.Dv) ? coniferous : other) += s.U;
    }
    if (coniferous >= 8) return W1251("иглолистна гора");
    if (other < 8) return W1251("смесена гора");
    return W1251("широколистна гора");
}

// Pushes exactly one value for each column of ShpPodFields, in that order. A value that is absent
// must still be pushed as an empty string to hold its place.
std::vector<std::string> tshpo::PodRow(const totdel& otdel, const tcontour& contour) {
    tafile& doc = *document_;
    const tpodrec r = FindRecord(doc, otdel.Number, contour);
    std::vector<std::string> v;
    v.reserve(128);
    auto name = [&](const char* table, int32_t code) { v.push_back(NomName(table, code)); };
    v.push_back(r.otdel);
    v.push_back(OemToCharStr(contour.Name));
    v.push_back(GeneralText(r.xa));
    // Holds the place of TU, which is exported blank.
    v.push_back({});
    std::string eknm, zeml;
    if (doc.Gs && doc.Gs->ze) doc.Gs->ze->GetZeml(r.zeml, eknm, zeml);
    v.push_back(zeml);
    name("tNVT", r.vt), name("tNVG", r.vg), name("tNVP", r.vp), name("tNKLAS", r.klas);
    // The record supplies six values for the ten PRED columns; the last four stay blank.
    for (int i = 0; i < 6; ++i)
        name("tNPRED", r.preds[static_cast<size_t>(i)]);
    for (int i = 6; i < 10; ++i)
        v.push_back({});
    name("tNOBLAST", r.oblast), name("tNPODPOAS", r.podpoas);
    v.push_back(Int(r.wiso));
    name("tNIZL", r.izl), name("tNRELEF", r.relef);
    v.push_back(Int(r.naklon));
    name("tNMESTO", r.mestoraste), name("tNSTROEJ", r.stroej), name("tNSAST", r.status);
    name("tNPOCHVA", r.pochva), name("tNMEHSAST", r.mehs), name("tNKAMEN", r.kamen), name("tNDEPTH", r.depth);
    name("tNVL", r.wlajnost), name("tNOSS", r.osnskala);
    v.push_back(Int(r.neleso));
    name("tNBOG", r.bogat), name("tNPASHA", r.pasha);
    // The same text fills SECH, where the width of 3 cuts it, and SECH1 to SECH5, which have room
    // for 30 characters.
    const std::string sech = NomName("tNSECH", r.sech);
    v.push_back(sech);
    // Read from the table by field name, not from the record found above; without a database the
    // column shows 0.
    int32_t sechgod = 0;
    if (doc.Gs && doc.Gs->po) doc.Gs->po->GetIntField(otdel.Number, contour.Name, true, "SECHGOD", sechgod);
    v.push_back(Int(sechgod));
    for (int i = 0; i < 5; ++i)
        v.push_back(sech);
    v.push_back(Int(r.stalk));
    v.push_back(r.shema);
    name("tNEROZIA", r.erozia);
    name("tNVIDERO", r.erosion1);
    v.push_back(r.explan1);
    name("tNVIDERO", r.erosion2);
    v.push_back(r.explan2);
    name("tNCELZA", r.nasoka);
    name("tNPPOD", r.pcp1);
    v.push_back(Fixed73(r.pcparea1));
    name("tNPPOD", r.pcp2);
    v.push_back(Fixed73(r.pcparea2));
    v.push_back(Int(r.merge));
    v.push_back(r.shemal);
    name("tNCELZA", r.purpos), name("tNVS", r.vs);
    v.push_back(r.naturab ? W1251("Натура 2000 за птици") : std::string());
    v.push_back(r.naturah ? W1251("Натура 2000 за местообитание") : std::string());
    name("tnnatob", r.mestoob);
    const std::unique_ptr<tdvlist> species = SpeciesOf(doc, contour, otdel.Number);
    // Only the first five species are exported. A missing one still pushes 13 blanks, one for each
    // column of its group, which keeps the row at 128 values.
    for (int n = 0; n < 5; ++n) {
        if (n >= species->Count()) {
            for (int i = 0; i < 13; ++i)
                v.push_back({});
            continue;
        }
        const tdvrec& d = *species->Row(n);
        name("tNDV", d.dv), name("tNETAJDV", d.et);
        v.push_back(Int(d.u));
        name("tNPROIZ", d.pr);
        v.push_back(Int(d.w));
        v.push_back(GeneralText(d.h));
        v.push_back(Int(d.b));
        v.push_back(Int(d.d));
        v.push_back(GeneralText(d.hoard));
        v.push_back(GeneralText(d.hoardh));
        v.push_back(GeneralText(d.usage));
        v.push_back(d.damrange);
        name("tNPOVREDI", d.damage);
    }
    return v;
}

std::vector<std::string> tshpo::NasRow(const totdel& otdel, const tcontour& contour) {
    tafile& doc = *document_;
    const tpodrec r = FindRecord(doc, otdel.Number, contour);
    const std::unique_ptr<tdvlist> list = SpeciesOf(doc, contour, otdel.Number);
    // StandType gets every species of the contour, not just the five that a PodRow has columns
    // for.
    std::vector<tspeciesshare> species;
    for (int32_t i = 0; i < list->Count(); ++i)
        species.push_back({list->Row(i)->et, list->Row(i)->dv, list->Row(i)->u});
    return {r.otdel,
            OemToCharStr(contour.Name),
            doc.Gs ? doc.Gs->name : std::string(),
            NomName("tNVG", r.vg),
            NomName("tNVP", r.vp),
            StandType(r.vp, species)};
}

// Only stores the settings. The document is kept as a plain pointer that Run dereferences
// unchecked, so it must not be null and must outlive the run.
void tshpo::InitPod(const std::string& base, bool all, bool geographic, tafile* document) {
    kind_ = tkind::Pod;
    base_ = base;
    all_ = all;
    geographic_ = geographic;
    document_ = document;
    recordCount_ = 0;
}

void tshpo::InitNas(const std::string& base, bool all, bool geographic, tafile* document) {
    InitPod(base, all, geographic, document);
    // Has to follow InitPod, which sets the kind to Pod.
    kind_ = tkind::Nas;
}

Status tshpo::Run(tfeedback* progress) {
    tafile& doc = *document_;
    if (geographic_) {
        Status check = CheckGeographic(doc);
        if (!check.ok()) return check;
    }
    // The rows name the enterprise as the nomenclature holds it now.
    if (doc.Gs) doc.Gs->FollowIdentity();
    const tpodcoords coords(doc, geographic_);
    // Coordinates and holes are prepared once for the whole map and then used for each contour.
    const tpodholes holes(doc);
    const std::vector<DbfFieldDef>& fields = kind_ == tkind::Pod ? ShpPodFields() : ShpNasFields();
    tshpbuilder shapes;
    std::vector<std::vector<std::string>> rows;
    const int32_t total = doc.PodCount();
    if (progress) {
        progress->SetCaption(W1251("Обработка на ") + std::to_string(total) + W1251(" елемента"));
        progress->Reset(total);
    }
    for (const tpodref& ref : PodsToExport(doc, true)) {
        tcontour& contour = *ref.Pod;
        // A contour with an asterisk in its name is left out even when it is selected or all are
        // asked for. It still counts as a progress step.
        const bool wanted = (all_ || contour.Selected) && contour.Name.find('*') == std::string::npos;
        if (wanted) {
            std::vector<tdring> rings;
            bool converted = true;
            // A false result has two meanings, told apart by converted: a point that could not be
            // converted ends the export, otherwise the contour is passed over with neither shape
            // nor row.
            if (PodRings(contour, &holes, coords, rings, converted)) {
                contour.CalcBounds();
                contour.CalcArea();
                shapes.AddPolygon(rings);
                std::vector<std::string> row;
                // The shape is already in the builder at this point, so a failure while reading
                // attributes is shown to the user and must not skip the row.
                try {
                    row = kind_ == tkind::Pod ? PodRow(*ref.Otdel, contour) : NasRow(*ref.Otdel, contour);
                } catch (const std::exception& e) {
                    row.clear();
                    ShowMessageBg(Utf8ToWin1251(e.what()) + "\n" + FindRecord(doc, ref.Otdel->Number, contour).otdel +
                                  "/" + OemToCharStr(contour.Name));
                }
                rows.push_back(std::move(row)); // blank on error: the table stays aligned
            } else if (!converted) {
                return PointNotConverted(ref.Otdel->Number, contour.Name);
            }
        }
        if (progress) progress->StepBy(1);
    }
    // Set only once the walk is complete; a run refused earlier leaves the 0 from InitPod.
    recordCount_ = shapes.Count();
    const std::string shp = shapes.Shp();
    const std::string shx = shapes.Shx();
    // The language byte 0x57 and the .cpg text must agree, as readers may go by either;
    // ShpDbfCodePage takes both as Windows-1251.
    const std::string dbf = BuildCharDbf(fields, rows, 0x57);
    const std::string cpg = "1251";
    const tfilebytes files[] = {
        {base_ + ".shp", shp}, {base_ + ".shx", shx}, {base_ + ".dbf", dbf}, {base_ + ".cpg", cpg}};
    Status written = WriteFilesReplacing(files);
    if (!written.ok()) return Status(written.code(), W1251("Шейпът не е записан: ") + written.message());
    return {};
}

} // namespace qm
