// Two more tables of a project, named like the inventory tables (folder of the map,
// enterprise code, table code): poim, the cadastral parcels that each sub-compartment
// covers with the covered area and the kinds of property and territory, and pic, the
// photos of the map with their position and date. Texts are Windows-1251.
#pragma once

#include "db/forest/gsdbfile.h"
#include "db/tables/columnmap.h"

#include "core/baseobject.h"
#include "core/collection.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qm {

std::span<const tdefrec> PoimFieldList(); // 9 columns
std::span<const tdefrec> PicFieldList();  // 9 columns

// One parcel share of a sub-compartment.
class tpoimrec : public tbaseobject {
public:
    int64_t nomke = 0; // the parcel's number in its land territory
    std::string otdel;
    std::string pod;
    double area = 0; // square metres of the parcel inside the sub-compartment
    std::string ekatte;
    int32_t vsk = 0, vsl = 0, vtk = 0, vtl = 0;

    // Copies the arguments; the texts as they are, cut to 10 characters.
    void Init(std::string_view ekatteText, int64_t nomkeValue, float areaValue, std::string_view otdelText,
              std::string_view podText, int32_t vskValue, int32_t vslValue, int32_t vtkValue, int32_t vtlValue);
};

// Parcel shares ordered by nomke; a share whose nomke is already held is refused (Insert
// answers -1 and the caller keeps it). Owns its records.
class tpoimlist : public tsortedcollection {
public:
    tpoimlist() : tsortedcollection(10, 10) {}
    ~tpoimlist() override { FreeAll(); }
    tpoimrec* Row(int32_t index) const { return static_cast<tpoimrec*>(At(index)); }
    const void* KeyOf(tbaseobject* item) override;
    int Compare(const void* key1, const void* key2) override;
};

class tpoimdbfile : public tgsdbfile {
public:
    void Init(std::string_view prefix, const std::string& path);

    // Makes the rows of the sub-compartment equal to the list: its rows are overwritten in
    // order, surplus rows deleted, missing ones appended. The sub-compartment text comes
    // from a map. Not guarded: the first failure is returned.
    [[nodiscard]] Status PutParcels(std::string_view otdel, std::string_view pod, const tcollection& list);

    void BindFields() override;

protected:
    std::span<const tdefrec> FieldList() const override { return PoimFieldList(); }

private:
    Status WriteRow(const tpoimrec& rec, const std::string& otdelKey, const std::string& podKey);
    tboundcolumns<tpoimrec> columns_;
};

// One photo of the map. pic_date is a date-time as days since 30.12.1899 (the whole part
// is the day; the table keeps only the day).
class tpicrec : public tbaseobject {
public:
    int32_t pic_id = 0;
    std::string filename;
    std::string comment;
    double lat = 0;
    double lon = 0; // the column LONG
    double pic_date = 0;
    int32_t pic_typ = 0;
    std::string otdel;
    std::string pod;

    // Copies the arguments; pic_date := today.
    void Init(int32_t id, std::string_view fileName, std::string_view commentText, std::string_view otdelText,
              std::string_view podText, double latitude, double longitude, int32_t kind);
};

// Today (Engine().Today) as days since 30.12.1899.
double TodayDateTime();

class tpicdbfile : public tgsdbfile {
public:
    static constexpr int kColumnCount = 9;

    void Init(std::string_view prefix, const std::string& path);

    // Stores the photo: the row of its file name (compared in upper case) is overwritten
    // and keeps its number; a new photo gets the largest number + 1. The record's filename
    // becomes upper case and its pic_id is set.
    void PutPic(tpicrec& rec);
    // The photo of that number; not found: the record holds the number, empty texts, zero
    // coordinates, kind 1 and today's date. When the table cannot be opened: false and the
    // record is left alone.
    bool FindPic(int32_t id, tpicrec& rec);
    // The current row into the record.
    void ReadPic(tpicrec& rec);
    // The largest PIC_ID; 0 for an empty table.
    int32_t MaxPicId();

    void BindFields() override;
    void CheckStructure() override;

protected:
    std::span<const tdefrec> FieldList() const override { return PicFieldList(); }

private:
    tboundcolumns<tpicrec> columns_;
};

} // namespace qm
