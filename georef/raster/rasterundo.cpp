#include "georef/raster/rasterundo.h"

#include "core/filehelpers.h"
#include "georef/raster/bits.h"
#include "map/forest/afile.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace qm {

namespace fs = std::filesystem;

namespace {

// The backups the sessions of this process keep now, by their full names.
std::multiset<std::string>& LiveBackups() {
    static std::multiset<std::string> live;
    return live;
}

std::string BackupKey(const std::string& backup) {
    std::error_code ec;
    const fs::path full = fs::absolute(backup, ec);
    return (ec ? fs::path(backup) : full).lexically_normal().string();
}

// The session no longer keeps the backup (put back or removed).
void Release(const std::string& backup) {
    if (backup.empty()) return;
    auto& live = LiveBackups();
    if (const auto at = live.find(BackupKey(backup)); at != live.end()) live.erase(at);
}

} // namespace

void trasterundo::RemoveLeftBackup(const std::string& tileFile) {
    const std::string backup = BackupName(tileFile);
    if (LiveBackups().count(BackupKey(backup))) return;
    std::error_code ec;
    if (!fs::exists(backup, ec)) return;
    if (fs::exists(tileFile, ec))
        fs::remove(backup, ec);
    else
        fs::rename(backup, tileFile, ec);
}

trasterundo::trasterundo(tafile& doc) : doc_(doc), rasters_(RastersOf(doc)) {
    edited_ = rasters_.Edited;
    saved_ = doc.Saved;
    rasters_.BeforeTiling = [this](const std::string& path) {
        if (!Kept(path)) replaced_.push_back(KeepAside(path));
    };
    for (int32_t i = 0; i < rasters_.Count(); ++i) {
        tbit& raster = *rasters_.At(i);
        for (const std::string& path : {raster.TileFileName(), raster.BuiltTileFileName()})
            RemoveLeftBackup(path);
        if (raster.LoadState == 2 && raster.ReadTileFile(raster.TileFileName())) raster.LoadState = 0;
        tstate& s = states_.emplace_back();
        Take(s, raster);
    }
}

trasterundo::~trasterundo() {
    if (!ended_) Keep();
}

std::string trasterundo::BackupName(const std::string& tileFile) {
    return tileFile + "~undo";
}

void trasterundo::Take(tstate& s, const tbit& raster) const {
    s.Raster = const_cast<tbit*>(&raster);
    s.FileName = raster.FileName;
    s.Visible = raster.Visible;
    s.Bounds = raster.Bounds;
    for (const auto& p : raster.RefPoints)
        s.Points.push_back({p->Column, p->Row, p->X, p->Y, p->InUse});
    s.Sx = raster.Sx, s.Sy = raster.Sy, s.Ox = raster.Ox, s.Oy = raster.Oy;
    s.UsedCount = raster.UsedCount;
    s.A1 = raster.A1, s.B1 = raster.B1, s.C1 = raster.C1, s.A2 = raster.A2, s.B2 = raster.B2, s.C2 = raster.C2;
    s.Changed = raster.Changed;
    s.LoadState = raster.LoadState;
    s.Width = raster.Width, s.Height = raster.Height;
    s.Helmert = raster.Helmert;
    s.System = raster.System;
    s.PointsEdited = raster.PointsEdited;
    s.TileBasis = raster.TileBasis;
    s.TileLook = raster.TileLook;
    s.TilesFile = raster.Tiles.File;
    s.TilesEnd = raster.Tiles.EndOffset;
    s.TilesKind = raster.Tiles.Kind;
    s.HighestLevel = raster.Tiles.HighestLevel;
    for (const auto& t : raster.Tiles.Items)
        s.Tiles.push_back({t->Bounds, t->ScaleRange, t->File, t->Position, t->Length, t->X0, t->Y0, t->Level, t->Column,
                           t->RowIndex, t->Kind});
}

void trasterundo::PutBack(const tstate& s, tbit& raster) const {
    raster.FileName = s.FileName;
    raster.Visible = s.Visible;
    raster.Bounds = s.Bounds;
    raster.RefPoints.clear();
    for (const tpointstate& p : s.Points) {
        auto point = std::make_unique<trefpoint>(p.Column, p.Row, &raster, p.X, p.Y);
        point->InUse = p.InUse;
        raster.RefPoints.push_back(std::move(point));
    }
    raster.Sx = s.Sx, raster.Sy = s.Sy, raster.Ox = s.Ox, raster.Oy = s.Oy;
    raster.UsedCount = s.UsedCount;
    raster.A1 = s.A1, raster.B1 = s.B1, raster.C1 = s.C1, raster.A2 = s.A2, raster.B2 = s.B2, raster.C2 = s.C2;
    raster.Changed = s.Changed;
    raster.LoadState = s.LoadState;
    raster.Width = s.Width, raster.Height = s.Height;
    raster.Helmert = s.Helmert;
    raster.System = s.System;
    raster.PointsEdited = s.PointsEdited;
    raster.TileBasis = s.TileBasis; // the tile file put back is in its old layout
    if (s.Resampled) {
        // The tiles of the tile file put back.
        raster.Image.reset();
        raster.Tiles.Items.clear();
        raster.Tiles.PendingStreams.clear();
        raster.Tiles.File = s.TilesFile;
        raster.Tiles.EndOffset = s.TilesEnd;
        raster.Tiles.Kind = s.TilesKind;
        for (const ttilestate& t : s.Tiles) {
            auto tile = std::make_unique<tbitrect>(t.Bounds, &raster, t.File);
            tile->ScaleRange = t.Range;
            tile->Position = t.Position;
            tile->Length = t.Length;
            tile->X0 = t.X0, tile->Y0 = t.Y0, tile->Level = t.Level;
            tile->Column = t.Column, tile->RowIndex = t.RowIndex;
            tile->Kind = t.Kind;
            raster.Tiles.Items.push_back(std::move(tile));
        }
        raster.Tiles.HighestLevel = s.HighestLevel;
        // The file put back is the one they were read from (a second link to it keeps its look).
        raster.TileLook = s.TileLook;
    } else if (raster.Tiles.Items.size() == s.Tiles.size()) {
        for (size_t i = 0; i < s.Tiles.size(); ++i)
            raster.Tiles.Items[i]->Bounds = s.Tiles[i].Bounds;
    }
    raster.Fit();
}

trasterundo::tstate* trasterundo::StateOf(const tbit& raster) {
    for (tstate& s : states_)
        if (s.Raster == &raster) return &s;
    return nullptr;
}

void trasterundo::BeforeResample(const tbit& raster) {
    tstate* s = StateOf(raster);
    if (!s || s->Resampled) return;
    s->Resampled = true;
    KeepFiles(*s, raster);
}

void trasterundo::KeepFiles(tstate& s, const tbit& raster) {
    for (const std::string& path : {raster.TileFileName(), raster.BuiltTileFileName()})
        if (!Kept(path)) s.Files.push_back(KeepAside(path));
}

bool trasterundo::Kept(const std::string& path) const {
    auto in = [&](const std::vector<tfilestate>& files) {
        return std::any_of(files.begin(), files.end(), [&](const tfilestate& f) { return f.Path == path; });
    };
    return in(replaced_) || std::any_of(states_.begin(), states_.end(), [&](const tstate& s) { return in(s.Files); });
}

trasterundo::tfilestate trasterundo::KeepAside(const std::string& path) {
    // A new tile file is written beside its target and renamed over it: a second link keeps
    // the old file whole; where the file system has none, a copy does.
    tfilestate f;
    f.Path = path;
    std::error_code ec;
    f.Existed = fs::exists(path, ec);
    if (!f.Existed) return f;
    const std::string backup = BackupName(path);
    fs::remove(backup, ec);
    fs::create_hard_link(path, backup, ec);
    if (ec) fs::copy_file(path, backup, fs::copy_options::overwrite_existing, ec);
    if (!ec) {
        f.Backup = backup;
        LiveBackups().insert(BackupKey(backup));
    }
    return f;
}

void trasterundo::BeforePlace(const tbit& raster) {
    if (tstate* s = StateOf(raster)) s->Placed = true;
}

void trasterundo::Remove(tbit& raster) {
    const int32_t i = rasters_.IndexOf(&raster);
    if (i < 0) return;
    // A raster of its name added in the session tiles over its tile file: Cancel brings
    // back the raster and the file it was read from.
    if (tstate* s = StateOf(raster)) KeepFiles(*s, raster);
    removed_.push_back(std::move(rasters_.Items[size_t(i)]));
    rasters_.Items.erase(rasters_.Items.begin() + i);
    rasters_.Edited = true;
}

void trasterundo::PutBackFile(const tfilestate& f, bool removeMade) {
    std::error_code ec;
    Release(f.Backup);
    if (!f.Backup.empty()) {
        fs::rename(f.Backup, f.Path, ec);
        // A second link to the file still in place is not renamed over it: it goes.
        fs::remove(f.Backup, ec);
    } else if (!f.Existed && removeMade) {
        fs::remove(f.Path, ec); // made in the session
    }
}

void trasterundo::End() {
    ended_ = true;
    rasters_.BeforeTiling = nullptr;
}

void trasterundo::Restore() {
    if (ended_) return;
    End();
    // Rasters added in the session leave (their files stay on disk, but for those that took
    // another map's file: it is put back); removed ones come back.
    std::erase_if(rasters_.Items, [this](const std::unique_ptr<tbit>& r) { return StateOf(*r) == nullptr; });
    for (auto& r : removed_)
        if (StateOf(*r)) (void)rasters_.Insert(std::move(r));
    removed_.clear();
    for (const tfilestate& f : replaced_)
        PutBackFile(f, false);
    for (tstate& s : states_) {
        tbit& raster = *s.Raster;
        for (const tfilestate& f : s.Files)
            PutBackFile(f, true);
        PutBack(s, raster);
        // A placement the session wrote into the tile file's header is written back.
        if (s.Placed && !raster.Tiles.Items.empty()) {
            if (const Status written = raster.RewriteTileHeader(raster.TileFileName()); !written.ok())
                rasters_.Errors.Record(written.message());
        }
    }
    rasters_.Edited = edited_;
    doc_.Saved = saved_;
}

void trasterundo::Keep() {
    if (ended_) return;
    End();
    removed_.clear();
    std::error_code ec;
    auto drop = [&](const tfilestate& f) {
        Release(f.Backup);
        if (!f.Backup.empty()) fs::remove(f.Backup, ec);
    };
    for (const tfilestate& f : replaced_)
        drop(f);
    for (const tstate& s : states_)
        for (const tfilestate& f : s.Files)
            drop(f);
}

} // namespace qm
