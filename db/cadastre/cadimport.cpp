#include "db/cadastre/cadimport.h"

#include "db/cadastre/cadbase.h"
#include "db/cadastre/cadfields.h"
#include "platform/dbase/dbreport.h"

#include "core/textutil.h"

#include <array>

namespace qm {

namespace {

// Searches the id on the tag "F1", which stays active.
bool SeekId(tdbfile& table, int32_t id) {
    DbfTable& t = table.Table();
    if (!t.SetIndex("F1").ok()) return false;
    Result<bool> r = t.FindKey({static_cast<double>(id)});
    return r.ok() && r.value();
}

std::string Cut(std::string text, size_t length) {
    if (text.size() > length) text.resize(length);
    return text;
}

} // namespace

// ---- documents --------------------------------------------------------------------------------

void tdocdbfile::Init(const std::string& folder, const std::string& name, uint8_t flag) {
    flag_ = flag;
    tdbfile::Init(folder + "T" + name + "_0", {"F1", "F2", "F3", "F12"});
}

bool tdocdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), DocFields());
    return true;
}

void tdocdbfile::CheckStructure() {
    if (Table().Active() && Table().FieldCount() <= 16) (void)Restructure();
}

bool tdocdbfile::PutDoc(int32_t id, const tdocfields& d) {
    if (!CheckOpen() || SeekId(*this, id)) return false;
    DbfTable& t = Table();
    if (!t.Append().ok()) return false;
    const std::string f8 = d.f8.size() == 2 && d.f8[0] == '0' ? "1" + d.f8 : d.f8;
    tcadwriter w(t);
    w.Number(t.FieldIndex("F1"), id);
    const std::array<std::pair<const char*, const std::string*>, 14> texts = {{{"F2", &d.f2},
                                                                               {"F3", &d.f3},
                                                                               {"F4", &d.f4},
                                                                               {"F5", &d.f5},
                                                                               {"F6", &d.f6},
                                                                               {"F7", &d.f7},
                                                                               {"F8", &f8},
                                                                               {"F10", &d.f10},
                                                                               {"F11", &d.f11},
                                                                               {"F13", &d.f13},
                                                                               {"F14", &d.f14},
                                                                               {"F15", &d.f15},
                                                                               {"F16", &d.f16},
                                                                               {"F17", &d.f17}}};
    for (const auto& [column, text] : texts)
        w.Text(t.FieldIndex(column), *text);
    if (!w.Finish().ok()) {
        DbReport("", w.status().message());
        return false;
    }
    return true;
}

bool tdocdbfile::GetDoc(int32_t id, int32_t& kind, tdocfields& d) {
    if (!CheckOpen() || !SeekId(*this, id)) return false;
    const DbfTable& t = Table();
    tcadreader r(t);
    r.TextInt(t.FieldIndex("F2"), kind);
    std::string* const out[] = {&d.f2,  &d.f3,  &d.f4,  &d.f5,  &d.f6,  &d.f7,  &d.f8,
                                &d.f10, &d.f11, &d.f13, &d.f14, &d.f15, &d.f16, &d.f17};
    const char* const columns[] = {"F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",
                                   "F10", "F11", "F13", "F14", "F15", "F16", "F17"};
    for (size_t i = 0; i < std::size(columns); ++i)
        r.Text(t.FieldIndex(columns[i]), *out[i]);
    for (std::string* date : {&d.f4, &d.f14})
        if (!date->empty() && date->find('.') == std::string::npos) *date = "01.01." + *date;
    return true;
}

// ---- addresses --------------------------------------------------------------------------------

void taddrdbfile::Init(const std::string& folder, const std::string& name) {
    tdbfile::Init(folder + "T" + name + "_", {"F1", "F11"});
}

bool taddrdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), AddrFields());
    return true;
}

bool taddrdbfile::PutAddr(int32_t id, const taddrfields& a) {
    if (!CheckOpen()) return false;
    bool appended = false;
    if (!SeekId(*this, id) && Table().Append().ok()) {
        DbfTable& t = Table();
        tcadwriter w(t);
        w.Number(t.FieldIndex("F1"), id);
        w.Text(t.FieldIndex("F2"), PadRightSpaces(a.f2, 4));
        w.Text(t.FieldIndex("F3"), PadRightSpaces(a.f3, 5));
        w.Text(t.FieldIndex("F4"), PadRightSpaces(a.f4, 4));
        w.Text(t.FieldIndex("F5"), PadRightSpaces(a.f5, 4));
        w.Text(t.FieldIndex("F6"), PadRightSpaces(a.f6, 4));
        w.Text(t.FieldIndex("F7"), PadRightSpaces(a.f7, 4));
        w.Text(t.FieldIndex("F10"), a.f10);
        w.Date(t.FieldIndex("F8"), TodayDateText());
        appended = w.Finish().ok();
        if (!appended) DbReport("", w.status().message());
    }
    (void)Table().SetIndex("F11");
    return appended;
}

bool taddrdbfile::GetAddr(int32_t id, taddrfields& a) {
    if (!CheckOpen()) return false;
    const bool found = SeekId(*this, id);
    if (found) {
        const DbfTable& t = Table();
        tcadreader r(t);
        r.Text(t.FieldIndex("F2"), a.f2);
        r.Text(t.FieldIndex("F3"), a.f3);
        a.f3 = PadLeftSpaces(TrimSpaces(a.f3), 5);
        r.Text(t.FieldIndex("F4"), a.f4);
        r.Text(t.FieldIndex("F5"), a.f5);
        r.Text(t.FieldIndex("F6"), a.f6);
        r.Text(t.FieldIndex("F7"), a.f7);
        r.Text(t.FieldIndex("F10"), a.f10);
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
    item->oldCode = Cut(std::string(oldCode), 10);
    item->newCode = Cut(std::string(newCode), 10);
    if (Insert(item.get()) >= 0) (void)item.release();
}

bool tstrcodemap::Find(std::string_view oldCode, std::string& newCode) {
    const std::string key = Cut(std::string(oldCode), 10);
    int32_t index = 0;
    if (!Search(&key, index)) return false;
    newCode = static_cast<tstrpair*>(At(index))->newCode;
    return true;
}

int tstrcodemap::Compare(const void* key1, const void* key2) {
    return static_cast<const std::string*>(key1)->compare(*static_cast<const std::string*>(key2));
}

const void* tstrcodemap::KeyOf(tbaseobject* item) {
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
    return a < b ? -1 : (a > b ? 1 : 0);
}

const void* tintcodemap::KeyOf(tbaseobject* item) {
    return &static_cast<tintpair*>(item)->oldCode;
}

// ---- fixed code tables ------------------------------------------------------------------------

int32_t MapImotiKindCode(int32_t code) {
    static constexpr std::array<int32_t, 10> k = {0, 3, 4, 1, 5, 7, 2, 7, 7, 7};
    return code >= 0 && code < 10 ? k[static_cast<size_t>(code)] : 5;
}

int32_t MapImotiUseCode(int32_t code) {
    static constexpr std::array<int32_t, 8> k = {7, 3, 6, 1, 2, 4, 7, 7};
    return code >= 0 && code < 8 ? k[static_cast<size_t>(code)] : 1;
}

int32_t MapOldCadKind(int32_t code) {
    static constexpr std::array<int32_t, 12> k = {5, 9, 1, 0, 4, 2, 7, 7, 5, 5, 3, 6};
    if (code == 99) return 8;
    return code >= 0 && code < 12 ? k[static_cast<size_t>(code)] : 2;
}

} // namespace qm
