// What the raster dialog changes in a map's rasters, kept from the moment it opens so that
// Cancel puts everything back: each raster's placement, reference points, fit mode and
// visibility, the rasters added or removed, a resampled raster's tiles and tile file, the
// collection's edited flag and the document's saved flag. OK keeps the changes.
//
// A resampling writes a new tile file in place of the old one: the old file is kept beside
// it under a backup name (a second link to it, or a copy) until the session ends. A removed
// raster is held here, not freed, until the session ends, and its tile file is kept aside
// alike: a picture of its name added in the session is tiled over it. So is the tile file of
// another map's raster that a raster added in the session tiles over. Main thread only.
#pragma once

#include "georef/raster/bit.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class tafile;
class tbits;

class trasterundo {
public:
    // Takes the state of the document's rasters; a raster not yet read from its tile file
    // is read first (header and tile table only), so that what the dialog shows and
    // changes is the raster as it lies on disk.
    explicit trasterundo(tafile& doc);
    // Ends the session as Keep does when neither was called.
    ~trasterundo();
    trasterundo(const trasterundo&) = delete;
    trasterundo& operator=(const trasterundo&) = delete;

    // Before the raster is resampled: the first time in the session, the tile files the
    // resampling may replace (the raster's own and the one tiling writes) are kept aside.
    void BeforeResample(const tbit& raster);
    // Before the raster is placed into a rectangle, which rewrites its tile file's header:
    // Restore writes the header back.
    void BeforePlace(const tbit& raster);
    // Takes the raster out of the collection and holds it until the session ends; its tile
    // files are kept aside as for a resampling.
    void Remove(tbit& raster);

    // Puts every raster back as it was when the session began.
    void Restore();
    // Keeps what was changed: frees the removed rasters and deletes the kept tile files.
    void Keep();

    // The backup name of a tile file while a session keeps it.
    static std::string BackupName(const std::string& tileFile);
    // A backup of the tile file that no session of this process keeps was left by a session
    // cut short (the program killed): the tile file is what that session wrote, so the
    // backup goes; with no tile file beside it, it is the only copy and goes back in place.
    static void RemoveLeftBackup(const std::string& tileFile);

private:
    struct tpointstate {
        int32_t Column, Row;
        float X, Y;
        uint8_t InUse;
    };
    struct ttilestate {
        tsinglerect Bounds;
        tscalerange Range;
        std::string File;
        int64_t Position;
        uint64_t Length;
        int32_t X0, Y0, Level, Column, RowIndex;
        uint8_t Kind;
    };
    // A tile file the session may replace, kept under Backup.
    struct tfilestate {
        std::string Path;
        bool Existed = false;
        std::string Backup; // empty when it did not exist or could not be kept
    };
    struct tstate {
        tbit* Raster = nullptr; // not owned (the collection's, or removed_)
        std::string FileName;
        uint8_t Visible = 1;
        tsinglerect Bounds;
        std::vector<tpointstate> Points;
        float Sx = 1, Sy = -1, Ox = 0, Oy = 0;
        int32_t UsedCount = 0;
        double A1 = 1, B1 = 0, C1 = 0, A2 = 1, B2 = 0, C2 = 0;
        uint8_t Changed = 0;
        int32_t LoadState = 0;
        int32_t Width = 0, Height = 0;
        uint8_t Helmert = 0;
        int32_t System = -1;
        bool PointsEdited = false;
        tbit::ttilebasis TileBasis;
        std::optional<DbfDiskLook> TileLook;
        std::string TilesFile;
        int64_t TilesEnd = 0;
        uint8_t TilesKind = 2;
        int32_t HighestLevel = 0;
        std::vector<ttilestate> Tiles;
        std::vector<tfilestate> Files; // set by the first resampling in the session
        bool Resampled = false;
        bool Placed = false;
    };

    tstate* StateOf(const tbit& raster);
    // Keeps aside, once, the tile files a new tiling of the raster's name would replace.
    void KeepFiles(tstate& state, const tbit& raster);
    // Whether the session keeps the file at path already.
    bool Kept(const std::string& path) const;
    // The file at path kept aside under its backup name.
    static tfilestate KeepAside(const std::string& path);
    // Renames a kept file back; with removeMade, a file made in the session goes.
    static void PutBackFile(const tfilestate& f, bool removeMade);
    // Ends the session: no more tiling is reported to it.
    void End();
    void Take(tstate& s, const tbit& raster) const;
    void PutBack(const tstate& s, tbit& raster) const;

    tafile& doc_;
    tbits& rasters_;
    std::vector<tstate> states_;
    std::vector<std::unique_ptr<tbit>> removed_;
    // Tile files of other maps' rasters that a raster added in the session tiled over.
    std::vector<tfilestate> replaced_;
    bool edited_ = false;
    uint8_t saved_ = 1;
    bool ended_ = false;
};

} // namespace qm
