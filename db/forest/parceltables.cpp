/*
 * Stores parcel shares and photos through column maps that tie record fields to table columns.
 * BindFields resolves the maps against the table, and reads and writes then go through the bound
 * columns. PutParcels replaces the whole group of rows under one sub-compartment key, while PutPic
 * inserts or overwrites a single row found by its file name. Both leave the table positioned on a
 * row they touched or beyond, so a caller cannot count on its earlier position. PutParcels returns
 * its failures; PutPic reports a failed write itself.
 */
#include "db/forest/parceltables.h"

#include "db/forest/keys.h"
#include "db/tables/datetext.h"
#include "db/tables/dbfields.h"
#include "platform/dbase/dbreport.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/textutil.h"

#include <algorithm>
#include <chrono>

namespace qm {

namespace {

constexpr tcolumn kPoimColumns[] = {
    {"OTDEL", 'C', 8},  {"POD", 'C', 8},    {"nomke", 'N', 10, 0}, {"EKATTE", 'C', 5}, {"AREA", 'N', 10, 0},
    {"VTK", 'N', 2, 0}, {"VTL", 'N', 2, 0}, {"VSK", 'N', 2, 0},    {"VSL", 'N', 2, 0},
};

constexpr tcolumn kPicColumns[] = {
    {"PIC_ID", 'N', 10, 0}, {"OTDEL", 'C', 5},     {"POD", 'C', 8},   {"LAT", 'N', 9, 6},     {"LONG", 'N', 9, 6},
    {"filename", 'C', 127}, {"comment", 'C', 127}, {"Pic_date", 'D'}, {"Pic_typ", 'N', 2, 0},
};

using enum tcolumnconv;

// A parcel share; its keys are those of the sub-compartment it is written under.
constexpr tcolumnmap<tpoimrec> kPoimMap[] = {
    {"nomke", Int64, Field<&tpoimrec::nomke>}, {"EKATTE", Text, Field<&tpoimrec::ekatte>},
    {"AREA", Number, Field<&tpoimrec::area>},  {"VSK", Int, Field<&tpoimrec::vsk>},
    {"VSL", Int, Field<&tpoimrec::vsl>},       {"VTK", Int, Field<&tpoimrec::vtk>},
    {"VTL", Int, Field<&tpoimrec::vtl>},
};
// Checked at compile time, so a change to the map or the column list has to keep the two in
// agreement.
static_assert(ColumnMapFits(kPoimMap, kPoimColumns));

// A photo; the comment column is neither read nor written.
constexpr tcolumnmap<tpicrec> kPicMap[] = {
    {"PIC_ID", Int, Field<&tpicrec::pic_id>},      {"PIC_TYP", Int, Field<&tpicrec::pic_typ>},
    {"filename", Text, Field<&tpicrec::filename>}, {"Pic_date", DayNumber, Field<&tpicrec::pic_date>},
    {"LAT", Number, Field<&tpicrec::lat>},         {"LONG", Number, Field<&tpicrec::lon>},
    {"OTDEL", Text, Field<&tpicrec::otdel>},       {"POD", Text, Field<&tpicrec::pod>},
};
static_assert(ColumnMapFits(kPicMap, kPicColumns));

} // namespace

std::span<const tdefrec> PoimFieldList() {
    return FieldListOnce<kPoimColumns>();
}

std::span<const tdefrec> PicFieldList() {
    return FieldListOnce<kPicColumns>();
}

double TodayDateTime() {
    const std::chrono::year_month_day today = Engine().Today();
    return DayNumberOf(
        {int(today.year()), static_cast<int>(unsigned(today.month())), static_cast<int>(unsigned(today.day()))});
}

// ---- poim ---------------------------------------------------------------------------------------

void tpoimrec::Init(std::string_view ekatteText, int64_t nomkeValue, float areaValue, std::string_view otdelText,
                    std::string_view podText, int32_t vskValue, int32_t vslValue, int32_t vtkValue, int32_t vtlValue) {
    ekatte = std::string(ekatteText);
    nomke = nomkeValue;
    area = areaValue;
    // These copies are not what reaches the table: WriteRow takes both keys from its arguments.
    otdel = Left(otdelText, 10);
    pod = Left(podText, 10);
    vsk = vskValue;
    vsl = vslValue;
    vtk = vtkValue;
    vtl = vtlValue;
}

// The key is the address of the record's own nomke, so it is valid only while the record lives,
// and nomke must not change while the record is in the sorted list.
const void* tpoimlist::KeyOf(tbaseobject* item) {
    return &static_cast<tpoimrec*>(item)->nomke;
}

// Compares instead of subtracting, because the difference of two 64-bit numbers may not fit the
// int result.
int tpoimlist::Compare(const void* key1, const void* key2) {
    const int64_t a = *static_cast<const int64_t*>(key1);
    const int64_t b = *static_cast<const int64_t*>(key2);
    return a < b ? -1 : (a > b ? 1 : 0);
}

void tpoimdbfile::Init(std::string_view prefix, const std::string& path) {
    tgsdbfile::Init(prefix, "poim", path, {"otdel+pod", "otdel", "pod", "nomke"});
}

void tpoimdbfile::BindFields() {
    // kPoimMap has no OTDEL or POD entry, so WriteRow depends on the key fields bound here as well
    // as on the mapped columns.
    BindKeyFields();
    columns_.Bind(Table(), kPoimMap);
}

Status tpoimdbfile::WriteRow(const tpoimrec& rec, const std::string& otdelKey, const std::string& podKey) {
    trowwriter w(Table());
    w.Str(fOtdel_, otdelKey).Str(fPod_, podKey);
    columns_.Write(w, rec);
    return w.Post();
}

// The rows of the sub-compartment are compared with its keys (not with the texts as they
// were given), so a compartment written "12" still matches its stored "   12" and the old
// rows are replaced rather than kept beside the new ones.
Status tpoimdbfile::PutParcels(std::string_view otdel, std::string_view pod, const tcollection& list) {
    // Only the sub-compartment text is converted from the map's code page; the compartment text
    // goes to OtdelKey as given.
    const std::string otdelKey = OtdelKey(otdel);
    const std::string podKey = PodKey(OemToAnsiStr(pod));
    if (!CheckOpen()) return LastError();
    DbfTable& t = Table();
    int32_t next = 0;
    Status st;
    if (FindKeyRow(otdelKey, podKey)) {
        // next counts the list items already stored and carries on into the append loop. With 3
        // stored rows, a list of 2 overwrites two and deletes the third, a list of 5 overwrites
        // three and appends items 3 and 4, and an empty list deletes all three. Each overwrite
        // repeats the same two keys, so the row keeps its key and Next can go on through the
        // group.
        for (; next < list.Count() && !t.Eof() && RowHasKey(otdelKey, podKey); ++next) {
            st = t.Edit();
            if (st.ok()) st = WriteRow(*static_cast<const tpoimrec*>(list.At(next)), otdelKey, podKey);
            // Stops at once, and rows written before the failure keep their new contents.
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
    // Also does the whole job when the key had no rows, since next is then still 0.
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
    columns_.Bind(Table(), kPicMap);
}

void tpicdbfile::CheckStructure() {
    // Only the number of fields is compared, so a table that already has nine is left as it is,
    // whatever their types or widths. An inactive table is skipped.
    if (Table().Active() && Table().FieldCount() != kColumnCount) (void)Restructure();
}

// The comment column is not mapped, so rec.comment keeps whatever it held before the call.
void tpicdbfile::ReadPic(tpicrec& rec) {
    BindFieldsOnce();
    tfieldreader r(Table());
    columns_.Read(r, rec);
}

int32_t tpicdbfile::MaxPicId() {
    if (!CheckOpen()) return 0;
    DbfTable& t = Table();
    BindFieldsOnce();
    int32_t largest = 0;
    // Walks the table with no index chosen, then puts the caller's index back. The current row is
    // not restored, so callers must position the table again.
    const std::string active = t.IndexName();
    (void)t.SetIndex("");
    const int fId = columns_.Field("PIC_ID");
    for (t.First(); !t.Eof(); t.Next())
        largest = std::max(largest, FieldInt(t, fId));
    (void)t.SetIndex(active);
    return largest;
}

bool tpicdbfile::FindPic(int32_t id, tpicrec& rec) {
    if (!CheckOpen()) return false;
    DbfTable& t = Table();
    if (!DbfSameName(t.IndexName(), "PIC_ID")) (void)t.SetIndex("PIC_ID");
    // PIC_ID is a numeric column, so the number is passed as a double. A search that fails is
    // treated like a number not found.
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
    BindFieldsOnce();
    const int fFile = columns_.Field("filename");
    // The name as its column keeps it: a longer one is stored cut to the width.
    if (fFile >= 0 && rec.filename.size() > t.Field(fFile).width) rec.filename.resize(t.Field(fFile).width);
    // The name now has the same case and length as a stored one: a 130-character name is cut to
    // 127 and so finds its own row on the next save instead of adding another.
    Result<bool> found = t.Locate({fFile}, {rec.filename});
    const bool exists = found.ok() && found.value() && fFile >= 0;
    Status st;
    if (exists) {
        // The stored number is taken into the record before the write, because the map writes
        // PIC_ID too and would otherwise replace it with the caller's value.
        rec.pic_id = FieldInt(t, columns_.Field("PIC_ID"));
        st = t.Edit();
    } else {
        // Has to come before Append, as MaxPicId moves through the table. A largest number of 41
        // gives 42, and an empty table gives 1.
        rec.pic_id = MaxPicId() + 1;
        st = t.Append();
    }
    if (st.ok()) {
        trowwriter w(t);
        columns_.Write(w, rec);
        st = w.Post();
    }
    if (!st.ok()) DbReport(W1251("error  "), st.message());
}

} // namespace qm
