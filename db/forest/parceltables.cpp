#include "db/forest/parceltables.h"

#include "db/forest/keys.h"
#include "db/tables/dbfields.h"
#include "platform/dbase/dbreport.h"

#include "core/codepage.h"
#include "core/engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace qm {

namespace {

const tcolumn kPoimColumns[] = {
    {"OTDEL", 'C', 8},  {"POD", 'C', 8},    {"nomke", 'N', 10, 0}, {"EKATTE", 'C', 5}, {"AREA", 'N', 10, 0},
    {"VTK", 'N', 2, 0}, {"VTL", 'N', 2, 0}, {"VSK", 'N', 2, 0},    {"VSL", 'N', 2, 0},
};

const tcolumn kPicColumns[] = {
    {"PIC_ID", 'N', 10, 0}, {"OTDEL", 'C', 5},     {"POD", 'C', 8},   {"LAT", 'N', 9, 6},     {"LONG", 'N', 9, 6},
    {"filename", 'C', 127}, {"comment", 'C', 127}, {"Pic_date", 'D'}, {"Pic_typ", 'N', 2, 0},
};

// Day 0 of a date-time: 30.12.1899.
constexpr std::chrono::sys_days kDateTimeEpoch = std::chrono::sys_days{std::chrono::year{1899} / 12 / 30};

double DateTimeOf(std::chrono::year_month_day date) {
    return static_cast<double>((std::chrono::sys_days{date} - kDateTimeEpoch).count());
}

DbfValue DateValueOf(double dateTime) {
    if (!std::isfinite(dateTime) || dateTime < -657434 || dateTime > 2958465) return DbfValue{};
    const std::chrono::year_month_day ymd{kDateTimeEpoch + std::chrono::days{static_cast<int>(std::floor(dateTime))}};
    return DbfDate{int(ymd.year()), static_cast<int>(unsigned(ymd.month())), static_cast<int>(unsigned(ymd.day()))};
}

std::string Cut(std::string_view text, size_t n) {
    return std::string(text.substr(0, n));
}

} // namespace

std::span<const tdefrec> PoimFieldList() {
    return FieldListOnce<kPoimColumns>();
}

std::span<const tdefrec> PicFieldList() {
    return FieldListOnce<kPicColumns>();
}

double TodayDateTime() {
    return DateTimeOf(Engine().Today());
}

// ---- poim ---------------------------------------------------------------------------------------

void tpoimrec::Init(std::string_view ekatteText, int64_t nomkeValue, float areaValue, std::string_view otdelText,
                    std::string_view podText, int32_t vskValue, int32_t vslValue, int32_t vtkValue, int32_t vtlValue) {
    ekatte = std::string(ekatteText);
    nomke = nomkeValue;
    area = areaValue;
    otdel = Cut(otdelText, 10);
    pod = Cut(podText, 10);
    vsk = vskValue;
    vsl = vslValue;
    vtk = vtkValue;
    vtl = vtlValue;
}

const void* tpoimlist::KeyOf(tbaseobject* item) {
    return &static_cast<tpoimrec*>(item)->nomke;
}

int tpoimlist::Compare(const void* key1, const void* key2) {
    const int64_t a = *static_cast<const int64_t*>(key1);
    const int64_t b = *static_cast<const int64_t*>(key2);
    return a < b ? -1 : (a > b ? 1 : 0);
}

void tpoimdbfile::Init(std::string_view prefix, const std::string& path) {
    tgsdbfile::Init(prefix, "poim", path, {"otdel+pod", "otdel", "pod", "nomke"});
}

void tpoimdbfile::BindFields() {
    BindKeyFields();
    const DbfTable& t = Table();
    fNomke_ = BindField(t, "nomke");
    fEkatte_ = BindField(t, "EKATTE");
    fArea_ = BindField(t, "AREA");
    fVsk_ = BindField(t, "VSK");
    fVsl_ = BindField(t, "VSL");
    fVtk_ = BindField(t, "VTK");
    fVtl_ = BindField(t, "VTL");
}

Status tpoimdbfile::WriteRow(const tpoimrec& rec, const std::string& otdelKey, const std::string& podKey) {
    trowwriter w(Table());
    w.Str(fOtdel_, otdelKey).Str(fPod_, podKey).Float(fNomke_, static_cast<double>(rec.nomke));
    w.Str(fEkatte_, rec.ekatte).Float(fArea_, rec.area);
    return w.Int(fVsk_, rec.vsk).Int(fVsl_, rec.vsl).Int(fVtk_, rec.vtk).Int(fVtl_, rec.vtl).Post();
}

// The rows of the sub-compartment are compared with its keys (not with the texts as they
// were given), so a compartment written "12" still matches its stored "   12" and the old
// rows are replaced rather than kept beside the new ones.
Status tpoimdbfile::PutParcels(std::string_view otdel, std::string_view pod, const tcollection& list) {
    const std::string otdelKey = OtdelKey(otdel);
    const std::string podKey = PodKey(OemToAnsiStr(pod));
    if (!CheckOpen()) return LastError();
    DbfTable& t = Table();
    int32_t next = 0;
    Status st;
    if (FindKeyRow(otdelKey, podKey)) {
        for (; next < list.Count() && !t.Eof() && RowHasKey(otdelKey, podKey); ++next) {
            st = t.Edit();
            if (st.ok()) st = WriteRow(*static_cast<const tpoimrec*>(list.At(next)), otdelKey, podKey);
            if (!st.ok()) return st;
            t.Next();
        }
        // Surplus rows of the key. Delete moves to the next row; deleting the last row of
        // the order sets Eof.
        while (!t.Eof() && t.HasRecord() && RowHasKey(otdelKey, podKey)) {
            st = t.Delete();
            if (!st.ok()) return st;
        }
    }
    for (; next < list.Count(); ++next) {
        st = t.Append();
        if (st.ok()) st = WriteRow(*static_cast<const tpoimrec*>(list.At(next)), otdelKey, podKey);
        if (!st.ok()) return st;
    }
    return {};
}

// ---- pic ----------------------------------------------------------------------------------------

void tpicrec::Init(int32_t id, std::string_view fileName, std::string_view commentText, std::string_view otdelText,
                   std::string_view podText, double latitude, double longitude, int32_t kind) {
    pic_id = id;
    filename = std::string(fileName);
    comment = std::string(commentText);
    otdel = std::string(otdelText);
    pod = std::string(podText);
    lat = latitude;
    lon = longitude;
    pic_typ = kind;
    pic_date = TodayDateTime();
}

void tpicdbfile::Init(std::string_view prefix, const std::string& path) {
    tgsdbfile::Init(prefix, "pic", path, {"PIC_ID", "otdel+pod", "otdel", "pod"});
}

void tpicdbfile::BindFields() {
    BindKeyFields();
    const DbfTable& t = Table();
    fId_ = BindField(t, "PIC_ID");
    fTyp_ = BindField(t, "PIC_TYP");
    fFile_ = BindField(t, "filename");
    fDate_ = BindField(t, "Pic_date");
    fLat_ = BindField(t, "LAT");
    fLong_ = BindField(t, "LONG");
}

void tpicdbfile::CheckStructure() {
    if (Table().Active() && Table().FieldCount() != kColumnCount) (void)Restructure();
}

void tpicdbfile::ReadPic(tpicrec& rec) {
    BindFields();
    const DbfTable& t = Table();
    rec.pic_id = FieldInt(t, fId_);
    rec.pic_typ = FieldInt(t, fTyp_);
    rec.filename = FieldStr(t, fFile_);
    const DbfDateRead date = fDate_ >= 0 && t.HasRecord() ? t.GetDate(fDate_) : DbfDateRead{};
    if (date.state == DbfRead::Ok) {
        const std::chrono::year_month_day ymd{std::chrono::year{date.date.year},
                                              std::chrono::month{static_cast<unsigned>(date.date.month)},
                                              std::chrono::day{static_cast<unsigned>(date.date.day)}};
        rec.pic_date = DateTimeOf(ymd);
    } else {
        rec.pic_date = 0;
    }
    rec.lat = FieldFloat(t, fLat_);
    rec.lon = FieldFloat(t, fLong_);
    rec.otdel = FieldStr(t, fOtdel_);
    rec.pod = FieldStr(t, fPod_);
}

int32_t tpicdbfile::MaxPicId() {
    if (!CheckOpen()) return 0;
    DbfTable& t = Table();
    BindFields();
    int32_t largest = 0;
    const std::string active = t.IndexName();
    (void)t.SetIndex("");
    for (t.First(); !t.Eof(); t.Next())
        largest = std::max(largest, FieldInt(t, fId_));
    (void)t.SetIndex(active);
    return largest;
}

bool tpicdbfile::FindPic(int32_t id, tpicrec& rec) {
    if (!CheckOpen()) return false;
    DbfTable& t = Table();
    if (!DbfSameName(t.IndexName(), "PIC_ID")) (void)t.SetIndex("PIC_ID");
    Result<bool> found = t.FindKey({static_cast<double>(id)});
    if (found.ok() && found.value()) {
        ReadPic(rec);
        return true;
    }
    rec.Init(id, "", "", "", "", 0, 0, 1);
    return false;
}

void tpicdbfile::PutPic(tpicrec& rec) {
    if (!CheckOpen()) return;
    rec.filename = AnsiUpperCase(rec.filename);
    DbfTable& t = Table();
    BindFields();
    // The name as its column keeps it: a longer one is stored cut to the width.
    if (fFile_ >= 0 && rec.filename.size() > t.Field(fFile_).width) rec.filename.resize(t.Field(fFile_).width);
    Result<bool> found = t.Locate({fFile_}, {rec.filename});
    const bool exists = found.ok() && found.value() && fFile_ >= 0;
    Status st;
    if (exists) {
        rec.pic_id = FieldInt(t, fId_);
        st = t.Edit();
    } else {
        rec.pic_id = MaxPicId() + 1;
        st = t.Append();
    }
    if (st.ok()) {
        trowwriter w(t);
        w.Int(fId_, rec.pic_id)
            .Int(fTyp_, rec.pic_typ)
            .Str(fFile_, rec.filename)
            .Set(fDate_, DateValueOf(rec.pic_date));
        st = w.Float(fLat_, rec.lat).Float(fLong_, rec.lon).Str(fOtdel_, rec.otdel).Str(fPod_, rec.pod).Post();
    }
    if (!st.ok()) DbReport(W1251("error  "), st.message());
}

} // namespace qm
