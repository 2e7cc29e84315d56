// `tmifwriter`: the sub-compartments of a forest map as a MapInfo interchange pair: the
// ".mif" with its header and one REGION per sub-compartment (outer ring and holes, each
// closed), the ".mid" with one row of 19 attribute values per region, the codes of the
// inventory record turned into names. Texts are Windows-1251 ("WindowsCyrillic"); lines
// end CR LF. Every value of the ".mid" is quoted (inner quotes doubled), so a ";" or a
// quote inside a name cannot shift the columns.
//
// Both files are built in memory and written together through temporary files at the end;
// a geographic export of a map whose system has no conversion to WGS84 is refused first.
#pragma once

#include "core/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace qm {

class tafile;
class tcontour;
class tfeedback;
class totdel;

// The 19 columns: name and width.
struct tmifcolumn {
    const char* Name;
    int Width;
};
const std::vector<tmifcolumn>& MifColumns();

// A value of the ".mid": between double quotes, an inner quote doubled.
std::string MidQuote(std::string_view value);

class tmifwriter {
public:
    void Init(const std::string& base, bool all, bool geographic, tafile* document);
    // Writes base + ".mif" and base + ".mid"; progress (or none) shows "Обработка на N елемента".
    Status Run(tfeedback* progress = nullptr);

    // The header lines up to and including "DATA".
    std::string Header() const;
    // The values of one ".mid" row (unquoted, Windows-1251).
    std::vector<std::string> MidValues(const totdel& otdel, const tcontour& contour) const;

    int32_t RegionCount() const { return regions_; }

private:
    std::string base_;
    bool all_ = true;
    bool geographic_ = false;
    tafile* document_ = nullptr;
    int32_t regions_ = 0;
};

} // namespace qm
