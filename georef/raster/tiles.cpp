// Tiling a raster's image into the pyramid, and the tile file's writing, reading and header
// rewrite.
#include "georef/raster/bit.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"
#include "geo/coordsys.h"
#include "georef/raster/imagecodecs.h"
#include "georef/raster/rasterundo.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace qm {

namespace {

constexpr int32_t TileSize = 256;

int32_t Cells(int32_t pixels, int32_t size) {
    return (pixels + size - 1) / size;
}

// Cuts one level's image into tiles, appending them and their JPEG streams.
Status CutLevel(tbit& raster, tbitrects& list, const trasterimage& image, int32_t level, tfeedback* progress) {
    const tsinglerect& b = raster.Bounds;
    const double tw = double(TileSize) / image.width * (double(b.Right) - b.Left);
    const double th = double(TileSize) / image.height * (double(b.Bottom) - b.Top);
    const int32_t cols = Cells(image.width, TileSize), rows = Cells(image.height, TileSize);
    for (int32_t j = 0; j < rows; ++j) {
        for (int32_t i = 0; i < cols; ++i) {
            tsinglerect r{float(b.Left + i * tw), float(b.Bottom - (j + 1) * th), float(b.Left + (i + 1) * tw),
                          float(b.Bottom - j * th)};
            if (i == cols - 1) r.Right = b.Right;
            if (j == rows - 1) r.Top = b.Top;
            auto part = image.Copy(i * TileSize, j * TileSize, TileSize, TileSize);
            if (!part.ok()) return part.status();
            auto stream = EncodeJpeg(part.value());
            if (!stream.ok()) return stream.status();
            auto tile = std::make_unique<tbitrect>(r, &raster, list.File);
            tile->X0 = i * TileSize;
            tile->Y0 = j * TileSize;
            tile->Level = level;
            tile->Column = i;
            tile->RowIndex = j;
            tile->ScaleRange = raster.ScaleRange;
            list.Items.push_back(std::move(tile));
            list.PendingStreams.push_back(std::move(stream.value()));
            if (progress) progress->StepBy(1);
        }
    }
    return {};
}

// The header in the layout and under the reference point the tile file was read or written
// with; a file not read or written yet takes the newer layout and the document's point.
ttilefile StoredHeaderRecord(const tbit& raster) {
    const tbit::ttilebasis& b = raster.TileBasis;
    if (!b.Known) return raster.HeaderRecord(1);
    return raster.HeaderRecord(b.Version, b.RefX, b.RefY);
}

} // namespace

std::string RasterTileFolder(int32_t system) {
    const std::string name = ValidCoordSys(system) ? CoordSystem(system).shortName : CoordSystem(-1).shortName;
    return Engine().DataFolder + "rasters_" + name + "/";
}

Status tbitrects::Build(tbit& raster) {
    const auto progress = MakeRasterProgress(W1251("Конвертиране на ") + MessageName(raster.ShortName()));
    if (!raster.Image) return Status(1, W1251("Няма изображение за нарязване"));
    if (progress) progress->Reset(Cells(raster.Image->width, TileSize) * 3 * Cells(raster.Image->height, TileSize));
    Items.clear();
    PendingStreams.clear();
    RasterTileCache().Clear();
    File = raster.FileName;
    Kind = 2;
    raster.UpdateMapping();

    // Level 0 from the image itself, each further level from the one before halved, while
    // the image is larger than one tile. A level that fails ends the pyramid.
    std::unique_ptr<trasterimage> current = std::move(raster.Image);
    const trasterimage* level = current.get();
    Status firstError;
    for (int32_t l = 0; level && !level->Empty(); ++l) {
        if (const Status s = CutLevel(raster, *this, *level, l, progress.get()); !s.ok()) {
            firstError = s;
            break;
        }
        if (level->width <= TileSize && level->height <= TileSize) break;
        auto half = level->Halved();
        if (!half.ok() || half.value().Empty()) break;
        current = std::make_unique<trasterimage>(std::move(half.value()));
        level = current.get();
    }
    current.reset();
    RecalcHighestLevel();
    if (Items.empty()) return firstError.ok() ? Status(1, W1251("Няма плочки")) : firstError;

    // The tile file lies in the folder of the raster's system under the data folder.
    const std::string folder = RasterTileFolder(raster.System);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    raster.FileName = folder + raster.ShortName();
    File = raster.FileName;
    raster.TileBasis.Known = false; // a new file: the newer layout under the document's point
    if (progress) progress->SetCaption(W1251("Запазване на ") + MessageName(raster.ShortName()));
    if (raster.Owner) raster.Owner->BeforeTileFileWritten(raster.TileFileName());
    const Status written = raster.WriteTileFile(raster.TileFileName(), progress.get());
    for (auto& t : Items)
        t->InUse = 0;
    // A level that failed ends the pyramid there; the levels made stay and serve.
    return written;
}

ttilefile tbit::HeaderRecord(int32_t version) const {
    return HeaderRecord(version, Owner ? Owner->RefX() : 0, Owner ? Owner->RefY() : 0);
}

ttilefile tbit::HeaderRecord(int32_t version, double refX, double refY) const {
    // Offsets from the document's reference point become offsets from (refX, refY); the
    // older layout has no point of its own and keeps the document's offsets.
    const double dx = version >= 1 && Owner ? Owner->RefX() - refX : 0;
    const double dy = version >= 1 && Owner ? Owner->RefY() - refY : 0;
    auto moved = [&](const tsinglerect& r) {
        return tsinglerect{float(r.Left + dx), float(r.Top + dy), float(r.Right + dx), float(r.Bottom + dy)};
    };
    ttilefile f;
    f.Bounds = moved(Bounds);
    f.Range = ScaleRange;
    f.Version = version;
    f.RefX = refX;
    f.RefY = refY;
    f.Path = FileName;
    f.Visible = Visible;
    for (const auto& p : RefPoints)
        f.RefPoints.push_back({p->Column, p->Row, float(p->X + dx), float(p->Y + dy), p->InUse});
    f.Width = Width;
    f.Height = Height;
    f.Kind = Tiles.Kind; // BMP streams of an older file stay BMP streams
    f.TilePath = TileFileName();
    f.EndOffset = Tiles.EndOffset;
    for (const auto& t : Tiles.Items)
        f.Tiles.push_back({moved(t->Bounds), t->ScaleRange, t->Position, t->X0, t->Y0, t->Level});
    return f;
}

Status tbit::WriteTileFile(const std::string& path, tfeedback* progress) {
    const Status failed(1, W1251("Файлът ") + MessageName(path) + W1251(" не може да бъде записан"));
    // Every tile's stream: just made, or read from the tile file that holds it now.
    std::vector<std::string> streams(Tiles.Items.size());
    for (size_t i = 0; i < Tiles.Items.size(); ++i) {
        const tbitrect& t = *Tiles.Items[i];
        if (i < Tiles.PendingStreams.size() && !Tiles.PendingStreams[i].empty()) {
            streams[i] = std::move(Tiles.PendingStreams[i]);
        } else if (t.Position >= 0) {
            std::ifstream in(t.File, std::ios::binary);
            streams[i].resize(size_t(t.Length));
            if (!in || !in.seekg(t.Position) || !in.read(streams[i].data(), std::streamsize(t.Length)))
                return Status(1, W1251("Плочка от ") + MessageName(t.File) + W1251(" не може да бъде прочетена"));
        }
    }
    Tiles.PendingStreams.clear();
    ttilefile record = StoredHeaderRecord(*this);
    record.TilePath = path;
    int64_t at = int64_t(TileHeaderSize(record));
    for (size_t i = 0; i < streams.size(); ++i) {
        record.Tiles[i].Offset = streams[i].empty() ? -1 : at;
        at += int64_t(streams[i].size());
    }
    record.EndOffset = at;

    // A write cut short (the program killed) left its temporary, as large as the file; a
    // raster dialog cut short, its backup of the file.
    RemoveStaleTempFiles(path);
    trasterundo::RemoveLeftBackup(path);
    const std::string temp = TempFileName(path);
    if (temp.empty()) return failed;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        const std::string header = TileHeaderBytes(record);
        out.write(header.data(), std::streamsize(header.size()));
        if (progress) progress->Reset(int32_t(streams.size()));
        for (const std::string& s : streams) {
            out.write(s.data(), std::streamsize(s.size()));
            if (progress) progress->StepBy(1);
        }
        out.close();
        if (!out) {
            DeleteFileIfExists(temp);
            return failed;
        }
    }
    if (!CommitTempFile(temp, path)) {
        DeleteFileIfExists(temp);
        return failed;
    }
    Tiles.EndOffset = record.EndOffset;
    Tiles.File = path;
    TileBasis = {true, record.Version, record.RefX, record.RefY};
    TileLook = TileFileLook(path);
    PointsEdited = false;
    for (size_t i = 0; i < Tiles.Items.size(); ++i) {
        tbitrect& t = *Tiles.Items[i];
        t.Position = record.Tiles[i].Offset;
        t.Length = streams[i].size();
        t.File = path;
    }
    return {};
}

Status tbit::RewriteTileHeader(const std::string& path) {
    if (const Status followed = FollowTileFile(); !followed.ok()) return followed;
    const ttilefile record = StoredHeaderRecord(*this);
    const std::string header = TileHeaderBytes(record);
    int64_t firstImage = Tiles.EndOffset;
    for (const auto& t : Tiles.Items)
        if (t->Position >= 0) firstImage = std::min(firstImage, t->Position);
    // A header grown past the first tile image would overwrite it: then the file is written anew.
    if (!Tiles.Items.empty() && int64_t(header.size()) <= firstImage) {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        if (out) {
            out.write(header.data(), std::streamsize(header.size()));
            out.close();
            if (out) {
                TileLook = TileFileLook(path);
                PointsEdited = false;
                return {};
            }
        }
        return Status(1, W1251("Файлът ") + MessageName(path) + W1251(" не може да бъде записан"));
    }
    return WriteTileFile(path, nullptr);
}

bool tbit::ReadTileFile(const std::string& path) {
    const std::string found = FindFileNoCase(path).value_or(path);
    // Taken before the read: a file written while it is read looks changed afterwards.
    const std::optional<DbfDiskLook> look = TileFileLook(found);
    auto read = ReadTileHeader(found);
    if (!read.ok()) return false;
    const ttilefile& f = read.value();
    const std::vector<uint64_t> lengths = TileImageLengths(f);
    Bounds = f.Bounds;
    ScaleRange = f.Range;
    RefPoints.clear();
    for (const trefpointrecord& r : f.RefPoints) {
        auto p = std::make_unique<trefpoint>(r.Column, r.Row, this, r.X, r.Y);
        p->InUse = r.InUse;
        RefPoints.push_back(std::move(p));
    }
    Width = f.Width;
    Height = f.Height;
    TileBasis = {true, f.Version, f.RefX, f.RefY};
    TileLook = look;
    Tiles.Items.clear();
    Tiles.PendingStreams.clear();
    Tiles.Kind = f.Kind;
    Tiles.File = TileFileName();
    Tiles.EndOffset = f.EndOffset;
    for (size_t i = 0; i < f.Tiles.size(); ++i) {
        const ttilerecord& r = f.Tiles[i];
        auto t = std::make_unique<tbitrect>(r.Bounds, this, found);
        t->ScaleRange = r.Range;
        t->Position = r.Offset;
        t->Length = lengths[i];
        t->X0 = r.X0, t->Y0 = r.Y0, t->Level = r.Level;
        t->Column = r.X0 / 256, t->RowIndex = r.Y0 / 256;
        t->Kind = f.Kind;
        Tiles.Items.push_back(std::move(t));
    }
    Tiles.RecalcHighestLevel();
    // Written under another reference point: the raster keeps its ground position, so its
    // reference points, bounds and tiles all move by the difference.
    if (f.Version >= 1 && Owner) {
        const float dx = float(f.RefX - Owner->RefX()), dy = float(f.RefY - Owner->RefY());
        if (dx != 0 || dy != 0) Move(dx, dy);
    }
    UpdateMapping();
    return true;
}

Status tbit::FollowTileFile() {
    if (LoadState != 0 || !TileLook) return {};
    const std::string path = FindFileNoCase(TileFileName()).value_or(TileFileName());
    const std::optional<DbfDiskLook> now = TileFileLook(path);
    // A file gone away is no other file: the tiles held stay and fail as they are read.
    if (!now || *now == *TileLook) return {};
    trefpoints edited;
    if (PointsEdited) edited = std::move(RefPoints);
    const bool read = ReadTileFile(path);
    if (PointsEdited) RefPoints = std::move(edited);
    if (!read)
        return Status(1, W1251("Файлът ") + MessageName(path) +
                             W1251(" е променен от друга карта или програма и не може да бъде прочетен"));
    Fit();
    return {};
}

} // namespace qm
