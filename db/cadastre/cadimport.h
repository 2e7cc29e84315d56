// The scratch tables and code maps of the cadastral exchange import: the documents and
// the addresses of one exchange file, kept in two tables in the import's temporary folder
// while the file is read; sorted maps from old to new codes; and three fixed code tables.
//
// Texts are Windows-1251. Main thread only.
#pragma once

#include "db/tables/columnmap.h"
#include "db/tables/dbfile.h"

#include "core/collection.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// The texts of a document row, by column.
struct tdocfields {
    std::string f2, f3, f4, f5, f6, f7, f8, f10, f11, f13, f14, f15, f16, f17;
};

// Documents of an exchange file: folder + "T" + name + "_0.DBF", keyed by the id "F1".
class tdocdbfile : public tdbfile {
public:
    // folder with its trailing separator; flag is kept for the import.
    void Init(const std::string& folder, const std::string& name, uint8_t flag);
    void BindFields() override;
    bool CreateFile() override;
    void CheckStructure() override;

    uint8_t Flag() const { return flag_; }

    // Appends the document when its id is new (true); an existing id is left unchanged. A
    // two-character "F8" starting with "0" is stored with "1" in front ("05" -> "105").
    bool PutDoc(int32_t id, const tdocfields& texts);
    // The document of the id: its kind (the number of "F2") and texts; a year alone in
    // "F4" or "F14" gets "01.01." in front.
    bool GetDoc(int32_t id, int32_t& kind, tdocfields& texts);

private:
    uint8_t flag_ = 0;
    tboundcolumns<tdocfields> columns_;
};

// The texts of an address row, by column.
struct taddrfields {
    std::string f2, f3, f4, f5, f6, f7, f10;
};

// Addresses of an exchange file: folder + "T" + name + "_.DBF", keyed by the id "F1".
class taddrdbfile : public tdbfile {
public:
    void Init(const std::string& folder, const std::string& name);
    void BindFields() override;
    bool CreateFile() override;

    // Appends the address when its id is new (true): "F2" padded to 4 characters, "F3" to
    // 5, "F4" to "F7" to 4, "F8" today's date.
    bool PutAddr(int32_t id, const taddrfields& texts);
    // The address of the id; "F3" right-aligned in 5 characters.
    bool GetAddr(int32_t id, taddrfields& texts);

private:
    tboundcolumns<taddrfields> columns_;
};

// A map from old to new code texts (at most 10 characters each), ordered by the old code.
class tstrcodemap : public tsortedcollection {
public:
    tstrcodemap() : tsortedcollection(100, 100) {}
    ~tstrcodemap() override { FreeAll(); }
    // Adds the pair unless the old code is present.
    void AddPair(std::string_view oldCode, std::string_view newCode);
    // The new code of an old one.
    bool Find(std::string_view oldCode, std::string& newCode);

    int Compare(const void* key1, const void* key2) override;
    const void* KeyOf(tbaseobject* item) override;
};

// A map from old to new integer codes, ordered by the old code.
class tintcodemap : public tsortedcollection {
public:
    tintcodemap() : tsortedcollection(100, 100) {}
    ~tintcodemap() override { FreeAll(); }
    void AddPair(int32_t oldCode, int32_t newCode);
    bool Find(int32_t oldCode, int32_t& newCode);

    int Compare(const void* key1, const void* key2) override;
    const void* KeyOf(tbaseobject* item) override;
};

// Fixed code tables of the import (any code outside the table gives its last value).
int32_t MapImotiKindCode(int32_t code); // 0..9 -> 0 3 4 1 5 7 2 7 7 7; other 5
int32_t MapImotiUseCode(int32_t code);  // 0..7 -> 7 3 6 1 2 4 7 7; other 1
// An ownership kind to the old codes: 0..11 -> 5 9 1 0 4 2 7 7 5 5 3 6; 99 -> 8; other 2.
int32_t MapOldCadKind(int32_t code);

} // namespace qm
