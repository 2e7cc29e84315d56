// The raster images of one map document (`tbits`): a collection ordered by the rasters'
// file names (without folder, compared byte by byte; a second raster of a name is refused),
// drawn under the document's elements, and its stored forms:
//   1. the forest map file's "BITMAP=<file name>,<0|1>" lines;
//   2. the section "bitmaps" of the map's settings file: "bitmap<i>=<file name>,<0|1>";
//   3. the binary record of the cadastral map file: byte stored flag, int32 count, then per
//      raster bounds (4 singles), scale range (2 bytes), int32 length and path, byte visible,
//      int32 m and m reference points of 17 bytes.
// A raster read from any of them starts unloaded; its first drawing reads its tile file.
// Owns its rasters. Main thread only.
#pragma once

#include "core/result.h"
#include "georef/raster/bit.h"
#include "map/afilelinks.h"
#include "map/cadastre/drawerrors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class tafile;
class tafilec;

class tbits : public tmaprasters {
public:
    explicit tbits(std::unique_ptr<trasterdoc> owner);
    ~tbits() override;

    uint8_t StoredFlag = 1;
    uint8_t Order = 0;
    std::unique_ptr<trasterdoc> Owner;
    std::vector<std::unique_ptr<tbit>> Items; // ordered by ShortName
    tdrawerrors Errors;
    // Set when the rasters were read from the settings section or were added, removed or
    // shown and hidden since (the dialog sets it too); the section is written then.
    bool Edited = false;
    // Called (forest maps) before a raster tiles into a tile file, which may be another
    // map's of the same name: the raster dialog keeps that file so that Cancel puts it back.
    std::function<void(const std::string& tileFile)> BeforeTiling;

    int32_t Count() const { return int32_t(Items.size()); }
    tbit* At(int32_t i) const { return Items[size_t(i)].get(); }
    int32_t IndexOf(const tbit* raster) const;
    // Whether a raster of that file name (without folder) is held.
    bool Holds(std::string_view shortName) const;
    // Inserts in name order; refused (handed back) when the name is held.
    std::unique_ptr<tbit> Insert(std::unique_ptr<tbit> raster);
    // Frees the raster (its files stay on disk).
    void Remove(tbit* raster);

    // A raster of an image file added by the user: loaded, placed and tiled, under a name no
    // other map's raster has (NewRasterName; the map's settings record it). Refused, with
    // nothing made, when a raster of that file name is held; an image that cannot be read
    // is refused with its message.
    Result<tbit*> AddImage(const std::string& path);

    void Draw(bool& stop, trealcanvas& canvas) override;
    std::vector<std::string> TakeDrawErrors() override { return Errors.Take(); }
    void SaveIni(MemIniFile& ini) override;
    bool NeedsSaveIni() const override { return Edited; }
    // Replaces the rasters by those of the section when it has at least one key; their
    // tile files lie in the raster folder of the document's system under the data folder.
    void LoadIni(const MemIniFile& ini);

    // Stored form 1: a raster from a "BITMAP" value, its tile file beside the map file.
    void AddMapLine(std::string_view value, const std::string& mapFileName);
    std::vector<std::string> MapLines() const;

    // Stored form 3.
    void Store(std::string& out) override;
    // Reads stored form 3 at pos (advanced past it); a record that runs past the bytes or
    // holds an impossible count refuses the whole collection and leaves this one as it was.
    Status Load(std::string_view bytes, size_t& pos, const std::string& mapFileName);

    // Over the visible rasters, the reference point whose pixel, taken to the map through
    // its raster's placement, lies nearest to (x, y) (strictly nearer replaces).
    bool NearestRefPoint(float x, float y, float& distance, trefpoint*& point, tbit*& raster) const;
    void ReloadImages();
    // Rewrites the tile-file header of every raster whose reference points were edited.
    void StorePointEdits();

private:
    std::unique_ptr<tbit> NewStored(const std::string& path, bool visible);
};

// The owner adapters of the two kinds of documents.
std::unique_ptr<trasterdoc> RasterDocOf(tafile& doc);
std::unique_ptr<trasterdoc> RasterDocOf(tafilec& doc);

// The document's collection, made when it has none (and then empty).
tbits& RastersOf(tafile& doc);

// "<name>,<rest>": the name and whether the rest is exactly "1".
void SplitBitmapValue(std::string_view value, std::string& name, bool& visible, bool& hadComma);

} // namespace qm
