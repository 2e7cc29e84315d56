/*
 * Names shape type numbers and assembles the fixed header that starts both the main and the index
 * file.
 */
#include "mapio/shp/shpformat.h"

namespace qm {

std::string ShapeTypeName(int32_t type) {
    switch (type) {
    case 0:
        return "Null Shape";
    case 1:
        return "Point";
    case 3:
        return "PolyLine";
    case 5:
        return "Polygon";
    case 8:
        return "MultiPoint";
    case 11:
        return "PointZ";
    case 13:
        return "PolyLineZ";
    case 15:
        return "PolygonZ";
    case 18:
        return "MultiPointZ";
    case 21:
        return "PointM";
    case 23:
        return "PolyLineM";
    case 25:
        return "PolygonM";
    case 28:
        return "MultiPointM";
    case 31:
        return "MultiPatch";
    default:
        return {};
    }
}

// The caller supplies the total length, header included: a file without records has 100 bytes, so
// 50 words.
std::string ShpHeader(int32_t lengthWords, int32_t shapeType, const tshpbox& box) {
    std::string h;
    h.reserve(kShpHeaderSize);
    PutBigInt(h, kShpFileCode);
    // These 20 bytes bring the length to offset 24, where the dump reads it.
    for (int i = 0; i < 5; ++i)
        PutBigInt(h, 0);
    PutBigInt(h, lengthWords);
    PutLittleInt(h, kShpVersion);
    PutLittleInt(h, shapeType);
    PutDouble(h, box.Xmin);
    PutDouble(h, box.Ymin);
    PutDouble(h, box.Xmax);
    PutDouble(h, box.Ymax);
    // The last four doubles fill bytes 68 to 99, completing the fixed size.
    PutDouble(h, 0.0);
    PutDouble(h, 100.0);
    PutDouble(h, 0.0);
    PutDouble(h, 100.0);
    return h;
}

} // namespace qm
