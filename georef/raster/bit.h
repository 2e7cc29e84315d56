// A geo-referenced raster image under a map (`tbit`), its reference points (`trefpoint`), its
// tiles (`tbitrect`, `tbitrects`) and the program's tile cache.
//
// A raster is placed by an axis-parallel rectangle (Bounds, document offsets in metres; Top
// the southern edge, Bottom the northern) and carries reference points pairing a pixel with a
// map position, from which an image-to-map fit is computed (affine or Helmert). It is kept on
// disk as a tile file (georef/raster/tilefile.h): a pyramid of 256 x 256 JPEG tiles, level L
// reduced by 2^L, so that only the tiles of one level that overlap the view are ever read.
// Pixels are (column, row) with row 0 at the top; the fit uses u = column, v = height - 1 - row.
//
// Ownership: a raster owns its reference points, its tiles and, while loaded, its image;
// the document's collection (georef/raster/bits.h) owns the rasters. The tile cache holds
// tiles whose image is decoded and never owns them; a tile leaves it when freed.
// Main thread only: drawing runs on the main thread, so the cache needs no lock; the in-use
// flag keeps a tile's image while the event pump runs inside its drawing.
#pragma once

#include "core/feedback.h"
#include "core/geometry.h"
#include "core/mapobject.h"
#include "core/result.h"
#include "georef/raster/rasterimage.h"
#include "georef/raster/tilefile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class tbit;
class tdrawerrors;
class trealcanvas;

// What a raster asks of the document it lies under.
class trasterdoc {
public:
    virtual ~trasterdoc() = default;
    virtual double RefX() const = 0; // reference point, absolute metres
    virtual double RefY() const = 0;
    virtual int32_t CoordSystem() const = 0;
    // Clears the document's saved flag.
    virtual void MarkChanged() = 0;
    // Where failures met while drawing are recorded for the window; none: not recorded.
    virtual tdrawerrors* DrawErrors() { return nullptr; }
    // Called before a tiling writes a tile file at path, in place of any file there.
    virtual void BeforeTileFileWritten(const std::string& path) {}
    // The document's file (its bare name goes in front of a new raster's name that another
    // map takes); empty: none.
    virtual std::string MapFileName() const { return {}; }
};

// Makes the progress window of a long raster operation with its caption (Windows-1251);
// none: the operation runs without one. The window side installs it.
using trasterprogressmaker = std::function<std::unique_ptr<tfeedback>(std::string_view caption)>;
void SetRasterProgressMaker(trasterprogressmaker maker);
std::unique_ptr<tfeedback> MakeRasterProgress(std::string_view caption);

class trefpoint {
public:
    trefpoint(int32_t column, int32_t row, tbit* owner, float x, float y)
        : Column(column), Row(row), X(x), Y(y), Owner(owner) {}
    int32_t Column = 0;
    int32_t Row = 0;
    float X = 0; // map position, document offsets
    float Y = 0;
    uint8_t InUse = 1;
    float Rx = 0; // residuals of the last fit (fitted minus given), not stored
    float Ry = 0;
    tbit* Owner = nullptr; // not owned
    int32_t Number = 0;    // position + 1, set when the raster is drawn

    // Reference points are not shown on the map: both draw nothing.
    void Draw(bool& stop, trealcanvas& canvas, uint32_t colour) {}
    void DrawRed(bool& stop, trealcanvas& canvas) {}
};
using trefpoints = std::vector<std::unique_ptr<trefpoint>>;

class tbitrect : public tmapobject {
public:
    tbitrect(const tsinglerect& bounds, tbit* owner, std::string file);
    ~tbitrect() override; // leaves the cache
    void Draw(bool& stop, trealcanvas& canvas) override { DrawColor(stop, canvas, 0); }
    void DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour) override;
    void CalcBounds() override {}

    // Decodes the tile's image from the tile file unless it is loaded or has none; trims
    // the cache for its level first and enters it afterwards. A failure is recorded with
    // the document and leaves the tile without image.
    void LoadImage();
    void FreeImage() { Image.reset(); }

    std::string File;                    // the tile file (UTF-8)
    std::unique_ptr<trasterimage> Image; // decoded on demand
    int64_t Position = -1;               // offset of its JPEG stream; -1 none
    uint64_t Length = 0;                 // bytes of that stream
    tbit* Owner = nullptr;               // not owned
    int32_t X0 = 0;                      // top-left pixel in its level's image
    int32_t Y0 = 0;
    int32_t Level = 0;
    uint8_t InUse = 0;
    int32_t Column = 0;
    int32_t RowIndex = 0;
    uint8_t Kind = 2; // 1 BMP stream, 2 JPEG stream
    bool Cached = false;
};

class tbitrects {
public:
    std::string File; // the tile file (UTF-8)
    uint8_t Order = 0;
    int32_t HighestLevel = 0;
    int64_t EndOffset = 0;
    uint8_t Kind = 2;
    std::vector<std::unique_ptr<tbitrect>> Items;
    // The JPEG streams of tiles just made, one per item, until the tile file holds them.
    std::vector<std::string> PendingStreams;

    // Cuts the raster's loaded image into the tile pyramid and writes the tile file; the
    // image is freed afterwards. A level that cannot be made ends the pyramid there.
    Status Build(tbit& raster);
    void Draw(bool& stop, trealcanvas& canvas, int32_t level);
    void RecalcHighestLevel();
};

// The program's cache of decoded tile images. Its capacity (2 to 110 tiles) follows the
// installed memory.
class trastertilecache {
public:
    trastertilecache();
    int32_t Capacity = 2;
    std::vector<tbitrect*> Items; // not owned

    void Add(tbitrect* tile);
    void Remove(tbitrect* tile);
    // Over capacity: frees tiles of other levels not in use, from the first; then any tile
    // not in use.
    void Trim(int32_t level);
    // Frees every tile not in use, from the last.
    void Clear();
    static int32_t CapacityForMemory(int64_t megabytes);
};
trastertilecache& RasterTileCache();

// The folder of the tile files of a coordinate system: DataFolder + "rasters_" + its short name.
std::string RasterTileFolder(int32_t system);

// Whether a raster in memory other than self (of any map open in the program) reads its
// image or its tiles from the file at path; names compared without regard to case, as the
// rasters find their files.
bool RasterFileHeld(const std::string& path, const tbit* self = nullptr);

enum class trasterkind : uint8_t { None, Jpeg, Bmp, Tiff, Other };

class tbit : public tmapobject {
public:
    // Creates the raster at bounds for the file; with convert and a path that is no tile
    // file, loads, places and tiles the image at once (a failure hides the raster and is in
    // LastError). Its system and scale are the document's and the current scale.
    tbit(const tsinglerect& bounds, std::string path, trasterdoc* owner, bool convert);
    ~tbit() override;

    void Draw(bool& stop, trealcanvas& canvas) override { DrawColor(stop, canvas, 0); }
    void DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour) override;
    void SetPos(float x, float y) override { Bounds.Left = x, Bounds.Top = y; }
    void GetPos(float& x, float& y) const override { x = Bounds.Left, y = Bounds.Top; }
    void GetAngle(float& angle) const override { angle = 0; }
    void CalcBounds() override {}

    std::string FileName; // UTF-8 path: the source image, after tiling in the tile folder
    // The file name (without folder) the map files and the list show: the source image's,
    // or for a raster read from a map the name as it stood there.
    std::string Name;
    uint8_t Visible = 1;
    trefpoints RefPoints;
    std::unique_ptr<trasterimage> Image;
    float Sx = 1, Sy = -1, Ox = 0, Oy = 0;
    int32_t UsedCount = 0;
    double A1 = 1, B1 = 0, C1 = 0, A2 = 1, B2 = 0, C2 = 0;
    uint8_t Changed = 0;
    tbitrects Tiles;
    int32_t LoadState = 2; // 2 read the tile file first, 1 load the source image, 0 done
    int32_t Width = 0, Height = 0;
    uint8_t Helmert = 0;
    trasterdoc* Owner = nullptr; // not owned
    int32_t Dpix = 300, Dpiy = 300;
    float Scale = 10000;
    int32_t System = -1;
    trasterkind Kind = trasterkind::None;
    std::string LastError; // Windows-1251: why the raster was hidden, for the caller to show
    // Reference points edited (dialog, map window) since the tile file was written; the
    // collection rewrites the tile file's header when the map is saved or freed, so that the
    // edits are not lost with a map whose points live only in the tile file.
    bool PointsEdited = false;
    // The layout (0 the older one, 1 with the reference point) and the reference point the
    // tile file was last read or written with. A rewrite of its header keeps both: the file
    // is shared by name with every map of the system, and one with another reference point
    // places the raster by them.
    struct ttilebasis {
        bool Known = false; // false: a file not read or written yet, the document's point
        int32_t Version = 1;
        double RefX = 0, RefY = 0;
    } TileBasis;
    // How the tile file looked when this raster last read or wrote it.
    std::optional<DbfDiskLook> TileLook;

    // The tile file's path: FileName with the extension ".BMPPRYX".
    std::string TileFileName() const;
    // Where tiling writes the tile file: the raster folder of its system under the data folder.
    std::string BuiltTileFileName() const;
    // Name.
    const std::string& ShortName() const { return Name; }

    // Brings the raster from its load state to loaded (see the .cpp).
    void LoadImage(bool visible, bool makeTiles);
    void Fit();
    void Apply(double u, double v, double& x, double& y) const;
    void ImageToMap(double column, double row, double& x, double& y) const;
    void MapToImage(double x, double y, int32_t& column, int32_t& row) const;
    tdevicerect MapRectToImage(const tsinglerect& r) const;
    void UpdateMapping();
    void Move(float dx, float dy);
    void ScaleBy(float sx, float sy, float cx, float cy);
    // Places the raster into (x0, y0)-(x1, y1) and, when visible, rewrites the tile file's
    // header.
    Status FitToRect(float x0, float y0, float x1, float y1);
    void ConvertRefPoints(int32_t from, int32_t to);
    // Resamples the image into a north-up image through the fit. Refused with a message for
    // a fit that cannot be inverted (fewer than three points in use for an affine fit, two
    // for Helmert, or points in a line). fitTo (one position per reference point): the
    // positions the fit takes in place of the points' own, which the points keep.
    Status TransformBitmap(tfeedback* progress, const std::vector<tsinglepoint>* fitTo = nullptr);
    Status AssembleFromTiles(tfeedback* progress);
    Status SaveAssembled(const std::string& path);

    Status WriteTileFile(const std::string& path, tfeedback* progress);
    Status RewriteTileHeader(const std::string& path);
    bool ReadTileFile(const std::string& path);
    // A loaded raster whose tile file was written since it read or wrote it (by another map
    // of the system or another program) reads it again, before its tiles are drawn or its
    // header is written: the tiles held would be read from offsets of the file that was
    // replaced, and a header written over the new file would name them. Reference points
    // edited here and not yet stored stay. A changed file that cannot be read is refused
    // with a message and leaves the raster as it was.
    Status FollowTileFile();

    // The header (and tile table) of the raster as the tile file stores it: in the layout
    // of version, under the document's reference point, or under (refX, refY), to which
    // bounds, reference points and tiles are then moved.
    ttilefile HeaderRecord(int32_t version) const;
    ttilefile HeaderRecord(int32_t version, double refX, double refY) const;

    // Builds the four corner reference points when the raster has none.
    void AddCornerPoints();

private:
    Status LoadSource();
    void Place();
    void Fail(std::string message);
};

} // namespace qm
