/*
 * Stores the documents and addresses of an exchange in two dBase tables and translates codes
 * through sorted maps and constant arrays. A Put searches the id first, appends a row only when
 * the search finds none, binds the column map and writes through a tcadwriter whose Finish decides
 * success. A Get runs the same search, binds and reads the row the cursor stands on. Both
 * therefore depend on the cursor that SeekId leaves behind. The two code maps share one pattern:
 * KeyOf hands out a pointer to the old code, and Compare must read that same type.
 */
#include "db/cadastre/cadimport.h"

#include "db/cadastre/cadbase.h"
#include "db/cadastre/cadcolumns.h"
#include "db/cadastre/cadfields.h"
#include "platform/dbase/dbreport.h"

#include "core/textutil.h"

#include <array>

namespace qm {

namespace {

using enum tcolumnconv;

// The texts of a document; its id "F1" is written on its own.
constexpr tcolumnmap<tdocfields> kDocMap[] = {
    {"F2", Text, Field<&tdocfields::f2>},   {"F3", Text, Field<&tdocfields::f3>},
    {"F4", Text, Field<&tdocfields::f4>},   {"F5", Text, Field<&tdocfields::f5>},
    {"F6", Text, Field<&tdocfields::f6>},   {"F7", Text, Field<&tdocfields::f7>},
    {"F8", Text, Field<&tdocfields::f8>},   {"F10", Text, Field<&tdocfields::f10>},
    {"F11", Text, Field<&tdocfields::f11>}, {"F13", Text, Field<&tdocfields::f13>},
    {"F14", Text, Field<&tdocfields::f14>}, {"F15", Text, Field<&tdocfields::f15>},
    {"F16", Text, Field<&tdocfields::f16>}, {"F17", Text, Field<&tdocfields::f17>},
};
// The build stops here when the map does not fit the column list, so change the two together.
static_assert(ColumnMapFits(kDocMap, cadcolumns::kDoc));

// The texts of an address; its id "F1" and the date "F8" are written on their own.
constexpr tcolumnmap<taddrfields> kAddrMap[] = {
    {"F2", Text, Field<&taddrfields::f2>},   {"F3", Text, Field<&taddrfields::f3>},
    {"F4", Text, Field<&taddrfields::f4>},   {"F5", Text, Field<&taddrfields::f5>},
    {"F6", Text, Field<&taddrfields::f6>},   {"F7", Text, Field<&taddrfields::f7>},
    {"F10", Text, Field<&taddrfields::f10>},
};
static_assert(ColumnMapFits(kAddrMap, cadcolumns::kAddr));

// Searches the id on the tag "F1", which stays active.
bool SeekId(tdbfile& table, int32_t id) {
    DbfTable& t = table.Table();
    if (!t.SetIndex("F1").ok()) return false;
    // The key is passed as a double. A failed search gives false, just as an absent id does.
    Result<bool> r = t.FindKey({static_cast<double>(id)});
    return r.ok() && r.value();
}

} // namespace

// ---- documents --------------------------------------------------------------------------------

void tdocdbfile::Init(const std::string& folder, const std::string& name, uint8_t flag) {
    flag_ = flag;
    // The ending "_0" keeps this table apart from the address table, which ends in "_", when both
    // get the same folder and name.
    tdbfile::Init(folder + "T" + name + "_0", {"F1", "F2", "F3", "F12"});
}

void tdocdbfile::BindFields() {
    columns_.Bind(Table(), kDocMap);
}

bool tdocdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), DocFields());
    return true;
}

void tdocdbfile::CheckStructure() {
    // 17 columns or more count as the current layout; an inactive table is left alone.
    if (Table().Active() && Table().FieldCount() <= 16) (void)Restructure();
}

bool tdocdbfile::PutDoc(int32_t id, const tdocfields& d) {
    // The table must be open before SeekId touches its tags, so the order of the two tests
    // matters.
    if (!CheckOpen() || SeekId(*this, id)) return false;
    DbfTable& t = Table();
    if (!t.Append().ok()) return false;
    BindFields();
    // The texts arrive const, so the change to F8 is made on a copy and the caller's record stays
    // as it was.
    tdocfields row = d;
    // Only the two-character form is changed: "05" becomes "105", while "12", "5" and "005" are
    // stored as they come.
    if (row.f8.size() == 2 && row.f8[0] == '0') row.f8 = "1" + row.f8;
    tcadwriter w(t);
    w.Number(t.FieldIndex("F1"), id);
    columns_.Write(w, row);
    if (!w.Finish().ok()) {
        DbReport("", w.status().message());
        return false;
    }
    return true;
}

bool tdocdbfile::GetDoc(int32_t id, int32_t& kind, tdocfields& d) {
    if (!CheckOpen() || !SeekId(*this, id)) return false;
    BindFields();
    tcadreader r(Table());
    // F2 is read twice, here as a number for kind and below as text into f2. When the id is not
    // found, neither output is touched.
    r.TextInt(columns_.Field("F2"), kind);
    columns_.Read(r, d);
    // A text without a dot counts as a bare year: "1998" becomes "01.01.1998", "05.1998" stays and
    // an empty text stays empty.
    for (std::string* date : {&d.f4, &d.f14})
        if (!date->empty() && date->find('.') == std::string::npos) *date = "01.01." + *date;
    return true;
}

// ---- addresses --------------------------------------------------------------------------------

void taddrdbfile::Init(const std::string& folder, const std::string& name) {
    tdbfile::Init(folder + "T" + name + "_", {"F1", "F11"});
}

void taddrdbfile::BindFields() {
    columns_.Bind(Table(), kAddrMap);
}

bool taddrdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), AddrFields());
    return true;
}

bool taddrdbfile::PutAddr(int32_t id, const taddrfields& a) {
    if (!CheckOpen()) return false;
    bool appended = false;
    // An id already present short-circuits the append, so its row is not rewritten and the result
    // is false.
    if (!SeekId(*this, id) && Table().Append().ok()) {
        DbfTable& t = Table();
        BindFields();
        // The character columns pad the texts with blanks to their widths.
        tcadwriter w(t);
        w.Number(t.FieldIndex("F1"), id);
        columns_.Write(w, a);
        w.Date(t.FieldIndex("F8"), TodayDateText());
        appended = w.Finish().ok();
        if (!appended) DbReport("", w.status().message());
    }
    (void)Table().SetIndex("F11");
    // Once the table is open, F11 is selected again on both outcomes, because SeekId has switched
    // to F1.
    return appended;
}

bool taddrdbfile::GetAddr(int32_t id, taddrfields& a) {
    if (!CheckOpen()) return false;
    const bool found = SeekId(*this, id);
    if (found) {
        BindFields();
        tcadreader r(Table());
        columns_.Read(r, a);
        // The blanks around the text go first, so "12" comes back as three blanks and "12".
        a.f3 = PadLeftSpaces(TrimSpaces(a.f3), 5);
    }
    (void)Table().SetIndex("F11");
    return found;
}

// ---- code maps --------------------------------------------------------------------------------

namespace {

struct tstrpair : tbaseobject {
    std::string oldCode, newCode;
};

struct tintpair : tbaseobject {
    int32_t oldCode = 0, newCode = 0;
};

} // namespace

void tstrcodemap::AddPair(std::string_view oldCode, std::string_view newCode) {
    auto item = std::make_unique<tstrpair>();
    // Codes are cut to their first 10 characters here and in Find, so two old codes that differ
    // only from the 11th on are one key.
    item->oldCode = Left(oldCode, 10);
    item->newCode = Left(newCode, 10);
    // The collection owns the item once Insert gives an index; on a negative result the unique_ptr
    // still holds it and frees it.
    if (Insert(item.get()) >= 0) (void)item.release();
}

bool tstrcodemap::Find(std::string_view oldCode, std::string& newCode) {
    const std::string key = Left(oldCode, 10);
    int32_t index = 0;
    // Search hands this pointer to Compare, so it must point to a std::string. On a miss newCode
    // keeps its value.
    if (!Search(&key, index)) return false;
    newCode = static_cast<tstrpair*>(At(index))->newCode;
    return true;
}

int tstrcodemap::Compare(const void* key1, const void* key2) {
    return static_cast<const std::string*>(key1)->compare(*static_cast<const std::string*>(key2));
}

const void* tstrcodemap::KeyOf(tbaseobject* item) {
    // The pointer leads into the item itself, so it holds only as long as the item does.
    return &static_cast<tstrpair*>(item)->oldCode;
}

void tintcodemap::AddPair(int32_t oldCode, int32_t newCode) {
    auto item = std::make_unique<tintpair>();
    item->oldCode = oldCode;
    item->newCode = newCode;
    if (Insert(item.get()) >= 0) (void)item.release();
}

bool tintcodemap::Find(int32_t oldCode, int32_t& newCode) {
    int32_t index = 0;
    if (!Search(&oldCode, index)) return false;
    newCode = static_cast<tintpair*>(At(index))->newCode;
    return true;
}

int tintcodemap::Compare(const void* key1, const void* key2) {
    const int32_t a = *static_cast<const int32_t*>(key1);
    const int32_t b = *static_cast<const int32_t*>(key2);
    // Comparing instead of subtracting avoids overflow, for example with -2147483648 against 1.
    return a < b ? -1 : (a > b ? 1 : 0);
}

const void* tintcodemap::KeyOf(tbaseobject* item) {
    return &static_cast<tintpair*>(item)->oldCode;
}

// ---- fixed code tables ------------------------------------------------------------------------

int32_t MapImotiKindCode(int32_t code) {
    static constexpr std::array<int32_t, 10> k = {0, 3, 4, 1, 5, 7, 2, 7, 7, 7};
    // The fallback is separate from the last array entry: 6 gives 2, 9 gives 7, but 10 and -1 give
    // 5.
    return code >= 0 && code < 10 ? k[static_cast<size_t>(code)] : 5;
}

int32_t MapImotiUseCode(int32_t code) {
    static constexpr std::array<int32_t, 8> k = {7, 3, 6, 1, 2, 4, 7, 7};
    // Code 7 still reads the array and gives 7; 8 and negative codes give 1.
    return code >= 0 && code < 8 ? k[static_cast<size_t>(code)] : 1;
}

int32_t MapOldCadKind(int32_t code) {
    static constexpr std::array<int32_t, 12> k = {5, 9, 1, 0, 4, 2, 7, 7, 5, 5, 3, 6};
    // 99 lies outside the array, so it must be tested before the range check, which would turn it
    // into 2.
    if (code == 99) return 8;
    return code >= 0 && code < 12 ? k[static_cast<size_t>(code)] : 2;
}

} // namespace qm
