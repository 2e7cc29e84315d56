// The scratch form of a forest map file between parsing and putting it into a document:
// everything the file holds, element objects made but owned here until they are linked.
// Coordinates are already shifted to the document's reference point.
#pragma once

#include "core/geometry.h"
#include "core/recordstore.h"
#include "map/elements/block.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qm {

class tcontour;
class tdrob;
class tline;
class ttext;
class tuz;

namespace forestmap {

struct tparsedline {
    tline* Line = nullptr;   // owned until linked
    int32_t FirstVertex = 0; // record number of its first vertex in tparsedmap::Vertices
    int32_t Count = 0;       // vertices
};

struct tparsedpod {
    tcontour* Pod = nullptr; // owned until linked
    // References: index into tparsedmap::Lines + 1, negative when the line runs backward.
    std::vector<int32_t> Refs;
};

struct tparsedotdel {
    std::string Number;
    float X = 0, Y = 0;
    std::vector<tparsedpod> Pods;
};

struct tparsedmap {
    tparsedmap();
    ~tparsedmap();
    tparsedmap(const tparsedmap&) = delete;
    tparsedmap& operator=(const tparsedmap&) = delete;

    std::string Version;
    std::array<std::string, 4> Titles;

    // Parameter block; empty optionals: the file does not set them.
    std::optional<float> Scale;
    std::optional<uint8_t> SheetKind;        // the document's sheet zone
    std::optional<uint8_t> ProgramSheetKind; // the program-wide one (set by the parameter only)
    bool HasReference = false;
    double FileRefX = 0, FileRefY = 0;
    std::optional<std::string> EnterpriseCode;
    std::array<std::optional<std::string>, 4> Zem; // file, firm, date, program
    std::optional<int32_t> CoordSystem;
    std::vector<std::string> Bitmaps;
    std::vector<std::pair<std::string, bool>> CadFiles; // path relative to the data folder, visible
    std::optional<tsinglerect> LastBox;

    tsinglerect Extent{0, 0, 0, 0};
    std::array<tsinglepoint, 4> Corners{};
    double DocRefX = 0, DocRefY = 0; // the reference point the document takes
    double ShiftX = 0, ShiftY = 0;

    std::vector<tparsedline> Lines;
    // The vertices of the lines in file order, as the points store keeps them ({x, y, -1, 0}
    // in pages of PointPageSize), so that they join the document without a copy.
    std::unique_ptr<trecordstore> Vertices;
    std::vector<tparsedotdel> Otdels;
    std::vector<ttext*> Texts; // file order; owned until linked
    std::vector<tuz*> Uzs;
    std::vector<tdrob*> Drobs;
    std::unique_ptr<tblockdefs> Defs; // block lines live in its registry
    std::unique_ptr<tblockmembers> Blocks;

    std::vector<std::string> Warnings;
};

// The position corrections of files up to V5.57 (older label and text anchors), applied to
// the file's own elements.
void ConvertOldPositions(tparsedmap& map);

} // namespace forestmap
} // namespace qm
