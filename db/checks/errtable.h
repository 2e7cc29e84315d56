// The check errors of a map: the record `terrrec` that the map checks and the exchange-file
// import fill for every problem they find, with the texts the error list shows, and the
// table `Terrdbfile` beside the map that holds them (for the map /p/north.A the table
// /p/norther.DBF).
//
// Texts are Windows-1251. Main thread only.
#pragma once

#include "core/baseobject.h"
#include "db/tables/columnmap.h"
#include "db/tables/dbfile.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace qm {

class terrrec : public tbaseobject {
public:
    terrrec() = default;
    // Stores the fields; the texts are cut to their widths (5 and 8), not normalised.
    terrrec(int32_t code, std::string_view otdel, std::string_view pod, int32_t line, int32_t table, int32_t ipara,
            double rpara, int32_t nom, std::string_view otdel1, std::string_view pod1);

    int32_t code = 0;   // under 100 the file header, 100..199 the graphics, 200 and above the tables
    std::string otdel;  // compartment, at most 5 characters
    std::string pod;    // sub-compartment, at most 8 characters
    int32_t line = 0;   // line of the input file
    int32_t table = 0;  // exchange-file table: 1 IMOTI .. 6 COMPOSITE, 7 CONTROL
    int32_t ipara = 0;  // integer parameter (contour number, type code, version x 100, ...)
    double rpara = 0;   // real parameter (an area)
    int32_t nom = 0;    // field number within the exchange-file table, from 1
    std::string otdel1; // the other party of an intersection or a split, at most 5
    std::string pod1;   // at most 8; code 110 carries the control-block area text here

    // The caption of the error's group: the file header, the graphics or the table's name.
    std::string GroupText() const;
    // The short title of the code; "Грешка код " and the code for an unknown code.
    std::string TitleText() const;
    // The full message with its parameters; the title for a code without a message.
    std::string MessageText() const;
};

class Terrdbfile : public tdbfile {
public:
    // The table of the map path: its folder and bare name followed by "er"; no tag.
    void Init(const std::string& path);

    // Appends a row holding the record; nothing when the table cannot be opened.
    void Add(const terrrec& rec);
    // The current row into the record (texts cut to 5 and 8).
    void ReadRec(terrrec& rec);
    // Deletes every row whose COD is the code and, when a test is given, that the test
    // accepts; nothing when the table cannot be opened.
    void DeleteCode(int32_t code, const std::function<bool(const terrrec&)>& only = {});

    void BindFields() override;
    bool CreateFile() override;

    // The columns, in order.
    static std::span<const tdefrec> FieldList();

private:
    tboundcolumns<terrrec> columns_;
};

} // namespace qm
