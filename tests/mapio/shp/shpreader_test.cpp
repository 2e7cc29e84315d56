#include "mapio/shp/shpreader.h"

#include "tests/mapio/shp/exporttools.h"

#include "core/pointregistry.h"
#include "geo/coordsys.h"
#include "map/elements/line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <sstream>

namespace qm::test {
namespace {

namespace fs = std::filesystem;

class ShpReaderTest : public ZemTest {
protected:
    // A shapefile made by ogr2ogr from WKT rows; empty when GDAL is missing.
    std::string Make(const std::string& name, const std::vector<std::string>& wkt, const std::string& type) {
        std::string csv = "id,wkt\n";
        for (size_t i = 0; i < wkt.size(); ++i)
            csv += std::to_string(i + 1) + ",\"" + wkt[i] + "\"\n";
        const fs::path in = dir.path / (name + ".csv");
        WriteBytes(in, csv);
        const std::string shp = (dir.path / (name + ".shp")).string();
        const ToolRun run = RunTool("ogr2ogr -f 'ESRI Shapefile' " + Quote(shp) + " " + Quote(in.string()) +
                                    " -oo GEOM_POSSIBLE_NAMES=wkt -oo KEEP_GEOM_COLUMNS=NO -nlt " + type);
        EXPECT_EQ(run.status, 0) << run.output;
        return shp;
    }
    static std::string Shx(const std::string& shp) { return shp.substr(0, shp.size() - 4) + ".shx"; }

    // The document's stored points from index first on lie where PROJ puts the WGS84
    // longitudes and latitudes (one "lon lat" a line) in the projection given.
    void ExpectAsProj(const tafile& doc, int32_t first, const std::string& degrees, const std::string& projection,
                      double tolerance) {
        WriteBytes(dir.path / "in.txt", degrees);
        const ToolRun proj = RunTool("cs2cs -f %.4f +proj=longlat +datum=WGS84 +to " + projection + " +datum=WGS84 < " +
                                     Quote((dir.path / "in.txt").string()));
        std::istringstream out(proj.output);
        double e = 0, n = 0, h = 0;
        for (int32_t i = first; out >> e >> n >> h; ++i) {
            ASSERT_LT(i, doc.Points->Count());
            float x = 0, y = 0;
            doc.Points->GetPoint(i, x, y);
            EXPECT_NEAR(x + doc.Origin.X, e, tolerance);
            EXPECT_NEAR(y + doc.Origin.Y, n, tolerance);
        }
        EXPECT_EQ(doc.Points->Count() - first, int32_t(std::count(degrees.begin(), degrees.end(), '\n')));
    }

    static int32_t Count(const std::string& shp) {
        Result<int32_t> n = ShxRecordCount(ReadBytes(Shx(shp)), Shx(shp));
        EXPECT_TRUE(n.ok());
        return n.ok() ? n.value() : 0;
    }
};

TEST_F(ShpReaderTest, EveryReadableTypeMadeByGdalImports) {
    if (!HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    struct Case {
        const char* name;
        std::vector<std::string> wkt;
        const char* type;
        int32_t shapeType;
        int points; // stored points
        int lines;  // new lines
    } cases[] = {
        {"point", {"POINT (100 200)", "POINT (110 210)"}, "POINT", 1, 2, 0},
        {"pointz", {"POINT Z (100 200 5)"}, "POINT25D", 11, 1, 0},
        {"line", {"LINESTRING (0 0,10 0,10 10)"}, "LINESTRING", 3, 3, 1},
        {"linez", {"LINESTRING Z (0 0 1,10 0 2)"}, "LINESTRING25D", 13, 2, 1},
        {"linezm",
         {"LINESTRING ZM (0 0 1 7,10 0 2 8)", "LINESTRING ZM (5 5 1 1,6 6 1 1,7 7 1 1)"},
         "LINESTRINGZM",
         13,
         5,
         2},
        {"polygon", {"POLYGON ((0 0,10 0,10 10,0 10,0 0),(2 2,2 4,4 4,4 2,2 2))"}, "POLYGON", 5, 10, 2},
        {"polygonz", {"POLYGON Z ((0 0 1,10 0 1,10 10 1,0 0 1))"}, "POLYGON25D", 15, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shp = Make(c.name, c.wkt, c.type);
        Result<tshpheader> header = ParseShpHeader(ReadBytes(shp), shp);
        ASSERT_TRUE(header.ok());
        EXPECT_EQ(header.value().ShapeType, c.shapeType);
        tafile doc(nullptr);
        doc.CoordSystem = 9;
        doc.Origin.X = -100;
        doc.Origin.Y = 0;
        const int32_t before = doc.Points->Count();
        tshpimport options;
        options.ShpSystem = 9;
        options.LineType = 5;
        options.ContourLineType = 7;
        Result<tshpimportresult> r = ImportShapefile(doc, shp, Count(shp), options);
        ASSERT_TRUE(r.ok()) << Win1251ToUtf8(r.status().message());
        EXPECT_FALSE(r.value().Unsupported);
        EXPECT_EQ(doc.Points->Count() - before, c.points);
        EXPECT_EQ(doc.LineCount(), c.lines);
        // Points of their own are the point shapes' (the vertex dots show them).
        EXPECT_EQ(doc.FreePoints.size(), c.lines ? 0u : size_t(c.points));
        EXPECT_EQ(doc.Saved, 0);
        // Stored coordinates are offsets from the reference point.
        float x = 0, y = 0;
        doc.Points->GetPoint(before, x, y);
        const std::string first = c.wkt[0];
        EXPECT_EQ(x, first.find("(100 200") != std::string::npos ? 200.0f : 100.0f);
        if (c.lines) {
            const uint8_t type = c.shapeType == 5 || c.shapeType == 15 ? 7 : 5;
            EXPECT_NE(doc.LineChains[type].Head, nullptr);
        }
    }
}

// What the import made of the records: every part a line of its type, the lines listed
// last record first (each new line heads its chain), a vertex per point of the file in file
// order, and every vertex linked to the first point at its exact position (one vertex shared
// by every line ending there), as adding the points one by one links them; the index finds
// each shared position. Into an empty map (the index made once) and into a map that already
// holds many points, one of them where the file's lines meet (the new points indexed one by
// one).
TEST_F(ShpReaderTest, CoincidentVerticesAreSharedAsAddedOneByOne) {
    if (!HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    using tpart = std::vector<tsinglepoint>;
    struct File {
        const char* name;
        std::vector<std::string> wkt;
        const char* type;
        uint8_t lineType;
        std::vector<tpart> parts; // in file order
    } files[] = {
        {"lines",
         {"LINESTRING (0 0,10 0,10 0,10 10)", "LINESTRING (10 10,20 10,0 0)",
          "MULTILINESTRING ((20 10,30 10),(30 10,30 20))", "LINESTRING (5 5,5 5)"},
         "MULTILINESTRING",
         5,
         {{{0, 0}, {10, 0}, {10, 0}, {10, 10}},
          {{10, 10}, {20, 10}, {0, 0}},
          {{20, 10}, {30, 10}},
          {{30, 10}, {30, 20}},
          {{5, 5}, {5, 5}}}},
        {"polygons",
         {"POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))", "POLYGON ((10 0,10 10,20 10,20 0,10 0))"},
         "POLYGON",
         7,
         {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}},
          {{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}},
          {{10, 0}, {10, 10}, {20, 10}, {20, 0}, {10, 0}}}},
    };
    for (const File& f : files) {
        const std::string shp = Make(f.name, f.wkt, f.type);
        for (const int already : {0, 3000}) {
            SCOPED_TRACE(std::string(f.name) + (already ? " into a full map" : " into an empty map"));
            tafile doc(nullptr);
            doc.CoordSystem = 9;
            doc.Origin.X = -100;
            doc.Origin.Y = -100;
            for (int i = 0; i < already; ++i)
                doc.Points->AddPoint(float(1000 + i % 60), float(1000 + i / 60));
            if (already) doc.Points->AddPoint(110, 110); // (10 10) of the file
            const int32_t before = doc.Points->Count();
            if (already) { // a line of the map beyond the file's box, to the right and above
                auto line = std::make_unique<tline>(doc.Points.get(), uint8_t(3));
                line->First = 0;
                line->Last = 59;
                line->CalcBounds();
                ASSERT_TRUE(doc.InsertLine(line.release(), 3));
            }
            tshpimport options;
            options.ShpSystem = 9;
            options.LineType = 5;
            options.ContourLineType = 7;
            Result<tshpimportresult> r = ImportShapefile(doc, shp, Count(shp), options);
            ASSERT_TRUE(r.ok()) << Win1251ToUtf8(r.status().message());
            EXPECT_EQ(r.value().Records, int32_t(f.wkt.size()));
            EXPECT_EQ(r.value().Lines, int32_t(f.parts.size()));

            std::vector<const tline*> lines;
            for (const tline* line = doc.LineChains[f.lineType].Head; line; line = line->Next)
                lines.insert(lines.begin(), line);
            ASSERT_EQ(lines.size(), f.parts.size());
            EXPECT_EQ(doc.LineCount(), int32_t(f.parts.size()) + (already ? 1 : 0));
            std::map<std::pair<float, float>, int32_t> first; // position -> its first point
            for (int32_t n = 0; n < before; ++n)
                first.emplace(std::pair(doc.Points->Rec(n).x, doc.Points->Rec(n).y), doc.Points->OwnPoint(n));
            int32_t next = before;
            for (size_t i = 0; i < lines.size(); ++i) {
                SCOPED_TRACE(i);
                const tpart& part = f.parts[i];
                ASSERT_EQ(lines[i]->First, next);
                ASSERT_EQ(lines[i]->PointCount(), int32_t(part.size()));
                tsinglerect lineBox{part[0].x + 100, part[0].y + 100, part[0].x + 100, part[0].y + 100};
                for (const tsinglepoint& p : part)
                    lineBox.IncludePoint(p.x + 100, p.y + 100);
                EXPECT_TRUE(lines[i]->Bounds.Equals(lineBox));
                for (const tsinglepoint& p : part) {
                    const tpointrec& rec = doc.Points->Rec(next);
                    EXPECT_EQ(rec.x, p.x + 100);
                    EXPECT_EQ(rec.y, p.y + 100);
                    const int32_t shared = first.emplace(std::pair(rec.x, rec.y), next).first->second;
                    EXPECT_EQ(rec.link, shared == next ? -1 : shared) << "vertex " << next;
                    ++next;
                }
            }
            EXPECT_EQ(doc.Points->Count(), next);
            for (const auto& [position, n] : first) {
                float distance = 0.001f, x = 0, y = 0;
                int32_t found = -1;
                EXPECT_TRUE(doc.Points->FindNearest(position.first, position.second, distance, found, x, y));
                EXPECT_EQ(found, n);
            }
            // The point already at (10 10) is the vertex of every line passing there.
            if (already) {
                int sharing = 0;
                for (int32_t n = before; n < next; ++n)
                    sharing += doc.Points->Rec(n).link == before - 1;
                EXPECT_EQ(sharing, 2);
            }
            // The bounds are those of the map's lines, the new and those it held.
            tsinglerect box{1e30f, 1e30f, -1e30f, -1e30f};
            for (const tpart& part : f.parts)
                for (const tsinglepoint& p : part) {
                    box.Left = std::min(box.Left, p.x + 100);
                    box.Top = std::min(box.Top, p.y + 100);
                    box.Right = std::max(box.Right, p.x + 100);
                    box.Bottom = std::max(box.Bottom, p.y + 100);
                }
            if (already) { // and the map's line
                box.Right = 1059;
                box.Bottom = 1000;
            }
            EXPECT_EQ(doc.Bounds.Left, box.Left);
            EXPECT_EQ(doc.Bounds.Top, box.Top);
            EXPECT_EQ(doc.Bounds.Right, box.Right);
            EXPECT_EQ(doc.Bounds.Bottom, box.Bottom);
        }
    }
}

// The counts GDAL's own reader gives for a file of every kind of part: features, parts and
// vertices as ogrinfo lists them are the records, lines and points the import adds.
TEST_F(ShpReaderTest, CountsAgreeWithOgrinfo) {
    if (!HaveTool("ogr2ogr") || !HaveTool("ogrinfo")) GTEST_SKIP() << "ogr2ogr or ogrinfo (gdal-bin) is not installed";
    const std::string shp = Make("mixed",
                                 {"POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))",
                                  "MULTIPOLYGON (((20 0,20 5,25 5,20 0)),((30 0,30 5,35 5,30 0)))",
                                  "POLYGON ((10 0,10 10,20 10,20 0,10 0))", "POLYGON ((0 0,0 1,1 1,1 1,0 0))"},
                                 "MULTIPOLYGON");
    const ToolRun info = RunTool("ogrinfo -ro -al -q " + Quote(shp));
    ASSERT_EQ(info.status, 0) << info.output;
    // Every innermost "(...)" of the geometries is a part; its commas part its vertices.
    int features = 0, parts = 0, vertices = 0;
    std::istringstream lines(info.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("POLYGON") == std::string::npos) continue;
        ++features;
        for (size_t open = line.find('('); open != std::string::npos; open = line.find('(', open + 1)) {
            if (line[open + 1] == '(') continue;
            ++parts;
            const size_t close = line.find(')', open);
            vertices += 1 + int(std::count(line.begin() + long(open), line.begin() + long(close), ','));
        }
    }
    ASSERT_EQ(features, 4) << info.output;
    tafile doc(nullptr);
    doc.CoordSystem = 9;
    tshpimport options;
    options.ShpSystem = 9;
    const int32_t before = doc.Points->Count();
    Result<tshpimportresult> r = ImportShapefile(doc, shp, Count(shp), options);
    ASSERT_TRUE(r.ok()) << Win1251ToUtf8(r.status().message());
    EXPECT_EQ(r.value().Records, features);
    EXPECT_EQ(r.value().Lines, parts);
    EXPECT_EQ(doc.Points->Count() - before, vertices);
}

TEST_F(ShpReaderTest, MultiPointIsRefusedAndNothingIsAdded) {
    if (!HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    const std::string shp = Make("multi", {"MULTIPOINT ((1 2),(3 4))"}, "MULTIPOINT");
    tafile doc(nullptr);
    const int32_t before = doc.Points->Count();
    Result<tshpimportresult> r = ImportShapefile(doc, shp, Count(shp), {});
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.value().Unsupported);
    EXPECT_EQ(doc.Points->Count(), before);
}

TEST_F(ShpReaderTest, DamagedFilesStopWithAMessageNamingFileAndRecord) {
    if (!HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    const std::string shp = Make(
        "good", {"POLYGON ((0 0,10 0,10 10,0 0))", "POLYGON ((0 0,10 0,10 10,0 10,0 0),(2 2,2 4,4 4,2 2))"}, "POLYGON");
    const std::string good = ReadBytes(shp);
    ASSERT_GT(good.size(), 200u);
    // Offsets in the first record: its header at 100, content at 108 (type, box at +4,
    // parts at +36, points at +40, part starts at +44, points after them).
    auto putInt = [](std::string& b, size_t at, int32_t v, bool big) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<size_t>(i)] =
                static_cast<char>(big ? (uint32_t(v) >> (24 - 8 * i)) : (uint32_t(v) >> (8 * i)));
    };
    const size_t second = 100 + 8 + 44 + 4 + 16 * 4; // the second record's header
    struct Damage {
        const char* name;
        std::function<void(std::string&)> apply;
        const char* expected; // in the message (UTF-8); empty: read fully
    } damages[] = {
        {"truncated", [](std::string& b) { b.resize(150); }, "запис 1"},
        {"wrong file code", [&](std::string& b) { putInt(b, 0, 9993, true); }, "код на файла"},
        {"short header", [](std::string& b) { b.resize(60); }, "заглавието"},
        {"record type", [&](std::string& b) { putInt(b, 108, 3, false); }, "типът на записа"},
        {"parts out of order", [&](std::string& b) { putInt(b, second + 8 + 48, 0, false); }, "запис 2"},
        {"huge counts", [&](std::string& b) { putInt(b, 108 + 40, 0x7fffffff, false); }, "запис 1"},
        {"negative parts", [&](std::string& b) { putInt(b, 108 + 36, -1, false); }, "запис 1"},
        {"content past the end", [&](std::string& b) { putInt(b, second + 4, 0x7fffffff, true); }, "запис 2"},
        {"NaN coordinate",
         [&](std::string& b) {
             const double nan = std::numeric_limits<double>::quiet_NaN();
             std::memcpy(&b[108 + 48], &nan, 8);
         },
         "запис 1"},
        {"huge coordinate",
         [&](std::string& b) {
             const double huge = 1e300;
             std::memcpy(&b[108 + 48 + 8], &huge, 8);
         },
         "запис 1"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::string bytes = good;
        d.apply(bytes);
        const std::string path = (dir.path / "bad.shp").string();
        WriteBytes(path, bytes);
        tafile doc(nullptr);
        Result<tshpimportresult> r = ImportShapefile(doc, path, 2, {});
        ASSERT_FALSE(r.ok());
        const std::string message = Win1251ToUtf8(r.status().message());
        EXPECT_NE(message.find("bad.shp"), std::string::npos) << message;
        EXPECT_NE(message.find(d.expected), std::string::npos) << message;
        // The same bytes from memory stop at the same record with the same words.
        tafile inMemory(nullptr);
        Result<tshpimportresult> m = ImportShapeBytes(inMemory, bytes, path, 2, {});
        ASSERT_FALSE(m.ok());
        EXPECT_EQ(m.status().message(), r.status().message());
        EXPECT_EQ(inMemory.Points->Count(), doc.Points->Count());
    }
    // A short or missing index.
    const std::string shx = ReadBytes(Shx(shp));
    EXPECT_FALSE(ShxRecordCount(shx.substr(0, 108), "a.shx").ok());
    EXPECT_FALSE(ShxRecordCount("", "a.shx").ok());
    EXPECT_EQ(ShxRecordCount(shx, "a.shx").value(), 2);
    tafile doc(nullptr);
    EXPECT_FALSE(ImportShapefile(doc, (dir.path / "missing.shp").string(), 1, {}).ok());
}

// An index cut short lists fewer shapes than the main file holds: every shape of the main
// file is read (as many as ogrinfo counts in the file with its whole index); bytes past
// the listed records that are no record end the reading as the index did.
TEST_F(ShpReaderTest, AnIndexShorterThanItsFileDropsNoShape) {
    if (!HaveTool("ogr2ogr") || !HaveTool("ogrinfo")) GTEST_SKIP() << "ogr2ogr or ogrinfo (gdal-bin) is not installed";
    const std::string shp = Make("six",
                                 {"POLYGON ((0 0,10 0,10 10,0 0))", "POLYGON ((20 0,30 0,30 10,20 0))",
                                  "POLYGON ((40 0,50 0,50 10,40 0))", "POLYGON ((60 0,70 0,70 10,60 0))",
                                  "POLYGON ((80 0,90 0,90 10,80 0))", "POLYGON ((100 0,110 0,110 10,100 0))"},
                                 "POLYGON");
    const ToolRun info = RunTool("ogrinfo -ro -so -al " + Quote(shp));
    ASSERT_NE(info.output.find("Feature Count: 6"), std::string::npos) << info.output;
    // The index of the first three records only, its length word (big-endian, 16-bit words) to match.
    std::string shx = ReadBytes(Shx(shp)).substr(0, 100 + 3 * 8);
    const uint32_t words = uint32_t(shx.size() / 2);
    for (int i = 0; i < 4; ++i)
        shx[size_t(24 + i)] = char((words >> (8 * (3 - i))) & 0xFF);
    WriteBytes(Shx(shp), shx);
    ASSERT_EQ(Count(shp), 3);

    const std::string whole = ReadBytes(shp);
    const struct {
        const char* name;
        std::string bytes;
        int32_t records;
    } cases[] = {
        {"six records", whole, 6},
        {"six records and a tail that is no record", whole + std::string(12, '\x7F'), 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir.path / "cut.shp").string();
        WriteBytes(path, c.bytes);
        tshpimport options;
        options.ContourLineType = 7;
        tafile doc(nullptr);
        doc.CoordSystem = 9;
        Result<tshpimportresult> r = ImportShapefile(doc, path, 3, options);
        ASSERT_TRUE(r.ok()) << Win1251ToUtf8(r.status().message());
        EXPECT_EQ(r.value().Records, c.records);
        EXPECT_EQ(doc.LineCount(), c.records);
        tafile inMemory(nullptr);
        inMemory.CoordSystem = 9;
        r = ImportShapeBytes(inMemory, c.bytes, path, 3, options);
        ASSERT_TRUE(r.ok()) << Win1251ToUtf8(r.status().message());
        EXPECT_EQ(r.value().Records, c.records);
    }
}

TEST_F(ShpReaderTest, GeographicPointsGoThroughUtmAsProjDoes) {
    if (!HaveTool("ogr2ogr") || !HaveTool("cs2cs")) GTEST_SKIP() << "GDAL or PROJ missing";
    const std::string shp = Make("deg", {"POINT (23.5 42.5)", "POINT (24.7 42.1)"}, "POINT");
    tafile doc(nullptr);
    doc.CoordSystem = 9; // UTM 35: the first point lies in zone 34 and is converted into 35
    doc.Origin.X = 200000;
    doc.Origin.Y = 4600000;
    tshpimport options;
    options.Geographic = true;
    const int32_t before = doc.Points->Count();
    ASSERT_TRUE(ImportShapefile(doc, shp, 2, options).ok());
    ExpectAsProj(doc, before, "23.5 42.5\n24.7 42.1\n", "+proj=utm +zone=35", 0.02);
}

TEST_F(ShpReaderTest, DegreesGoIntoAMetricMapConvertedOrNotAtAll) {
    if (!HaveTool("ogr2ogr") || !HaveTool("cs2cs")) GTEST_SKIP() << "GDAL or PROJ missing";
    // Two points of UTM zone 35 (the second one near the place the map's system was asked
    // for), and one of the western hemisphere.
    const std::string east = Make("east", {"POINT (24.9 41.62)", "POINT (25.3 42.1)"}, "POINT");
    const std::string west = Make("west", {"POINT (-5.2 40.3)"}, "POINT");
    const std::string utm35 = Win1251ToUtf8(CoordSystem(9).longName);
    struct Case {
        const char* name;
        std::string shp;
        int32_t system;
        const char* proj;    // the map's system for cs2cs when the points are converted
        std::string refusal; // in the message when they are not (UTF-8)
    } cases[] = {
        {"into UTM 34 through the conversion from zone 35", east, 8, "+proj=utm +zone=34", ""},
        {"into 1930 zone 9, which has no conversion from UTM", east, 7, nullptr,
         "Няма преобразуване от " + utm35 + " в " + Win1251ToUtf8(CoordSystem(7).longName)},
        {"into a map without a system", east, -1, nullptr, "Моля въведете координатна система на *.а файла."},
        {"from the western hemisphere", west, 9, nullptr, "Няма преобразуване от UTM зона 30 в " + utm35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tafile doc(nullptr);
        doc.CoordSystem = c.system;
        doc.Origin.X = 200000;
        doc.Origin.Y = 4600000;
        tshpimport options;
        options.Geographic = true;
        const int32_t before = doc.Points->Count();
        Result<tshpimportresult> r = ImportShapefile(doc, c.shp, Count(c.shp), options);
        if (!c.proj) {
            ASSERT_FALSE(r.ok());
            EXPECT_NE(Win1251ToUtf8(r.status().message()).find(c.refusal), std::string::npos)
                << Win1251ToUtf8(r.status().message());
            EXPECT_EQ(doc.Points->Count(), before) << "nothing is read";
            continue;
        }
        ASSERT_TRUE(r.ok()) << Win1251ToUtf8(r.status().message());
        ExpectAsProj(doc, before, "24.9 41.62\n25.3 42.1\n", c.proj, 0.05);
    }

    // The system the import dialog proposes for these degrees, 1970 K9: converted when the
    // program has the conversion, refused naming it when not; never kept in degrees.
    tafile k9(nullptr);
    k9.CoordSystem = 3;
    tshpimport options;
    options.Geographic = true;
    const int32_t before = k9.Points->Count();
    Result<tshpimportresult> r = ImportShapefile(k9, east, 2, options);
    if (r.ok()) {
        float x = 0, y = 0;
        k9.Points->GetPoint(before, x, y);
        EXPECT_GT(std::fabs(x + k9.Origin.X), 1000);
        EXPECT_GT(std::fabs(y + k9.Origin.Y), 1000);
    } else {
        EXPECT_NE(Win1251ToUtf8(r.status().message()).find("в " + Win1251ToUtf8(CoordSystem(3).longName)),
                  std::string::npos);
        EXPECT_EQ(k9.Points->Count(), before);
    }

    // A record outside the header's box: the records before it stay, none is in degrees.
    std::string lying = ReadBytes(Make("lying", {"POINT (24.9 41.62)", "POINT (-5.2 40.3)"}, "POINT"));
    const double xmin = 24.9;
    std::memcpy(&lying[36], &xmin, 8);
    tafile doc(nullptr);
    doc.CoordSystem = 9;
    const int32_t first = doc.Points->Count();
    r = ImportShapeBytes(doc, lying, "lying.shp", 2, options);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(Win1251ToUtf8(r.status().message()).find("-5.200000 40.300000"), std::string::npos)
        << Win1251ToUtf8(r.status().message());
    EXPECT_EQ(doc.Points->Count(), first + 1);
}

TEST(BoxLooksGeographic, LongitudesAndLatitudesOfEitherSign) {
    const struct {
        tshpbox box;
        bool degrees;
    } cases[] = {
        {{22.4, 41.3, 24.9, 42.5}, true},
        {{-9.5, 36.9, -6.2, 42.2}, true},
        {{-180, -90, 180, 90}, true},
        {{-181, 10, 20, 30}, false},
        {{10, -91, 20, 30}, false},
        {{20, 100, 25, 150}, false},
        {{8412345, 4598765, 8413000, 4599000}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoxLooksGeographic(c.box), c.degrees) << c.box.Xmin << " " << c.box.Ymin;
}

TEST(GuessZone1970, FirstMatchingRuleWins) {
    struct Case {
        double xmin, ymin, xmax, ymax;
        int32_t zone;
    } cases[] = {
        {22.4, 41.3, 24.9, 42.5, 3},  {22.5, 42.0, 23.9, 42.9, 3},  {25.3, 41.8, 26.5, 42.5, 1},
        {25.7, 42.0, 27.0, 42.8, 1},  {25.3, 43.1, 27.0, 44.0, 2},  {25.8, 42.95, 27.0, 43.5, 2},
        {23.0, 43.1, 24.9, 44.0, 0},  {24.2, 42.8, 25.5, 42.95, 0}, {22.0, 42.0, 28.0, 44.0, -1},
        {24.5, 42.0, 25.1, 42.5, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GuessZone1970(c.xmin, c.ymin, c.xmax, c.ymax), c.zone) << c.xmin << " " << c.ymin;
}

TEST(ShapeTypeName, NamesTheKnownTypes) {
    EXPECT_EQ(ShapeTypeName(5), "Polygon");
    EXPECT_EQ(ShapeTypeName(13), "PolyLineZ");
    EXPECT_EQ(ShapeTypeName(31), "MultiPatch");
    EXPECT_EQ(ShapeTypeName(2), "");
}

} // namespace
} // namespace qm::test
