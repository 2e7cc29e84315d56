/*
 * Keeps a map document's rasters sorted by file name and carries them between memory, the settings
 * section, the map file lines and the binary record. The readers of those forms make rasters
 * through NewStored, which reads no image, and hand them to Insert, which keeps the order and
 * turns away a second raster of the same name. AddImage goes the other way round: it loads, names
 * and tiles a picture first and inserts it last. Two adapters let a raster query its forest or
 * cadastral document and lead its drawing failures back to the collection's Errors. SaveIni and
 * Store first flush edited reference points into the tile files through StorePointEdits.
 */
#include "georef/raster/bits.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"
#include "core/inifile.h"
#include "core/realcanvas.h"
#include "geo/coordsys.h"
#include "georef/raster/rastername.h"
#include "map/cadastre/afilec.h"
#include "map/forest/afile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qm {

namespace {

constexpr std::string_view Section = "bitmaps";
// Upper bound, in bytes, that Load accepts for a stored path; a longer length refuses the record
// before the path is copied.
constexpr uint32_t MaxPath = 4096;

// Reads the document's fields at each call, so a changed origin or system is seen at once. It
// holds only a reference: the document must outlive the adapter, which it does when the collection
// hangs on doc.Rasters.
class tforestdoc : public trasterdoc {
public:
    explicit tforestdoc(tafile& doc) : doc_(doc) {}
    double RefX() const override { return doc_.Origin.X; }
    double RefY() const override { return doc_.Origin.Y; }
    int32_t CoordSystem() const override { return doc_.CoordSystem; }
    void MarkChanged() override { doc_.Saved = 0; }
    tdrawerrors* DrawErrors() override {
        // Rasters may be empty or hold another kind of collection; the cast then gives null and
        // the failure goes unrecorded.
        auto* bits = dynamic_cast<tbits*>(doc_.Rasters.get());
        return bits ? &bits->Errors : nullptr;
    }
    void BeforeTileFileWritten(const std::string& path) override {
        auto* bits = dynamic_cast<tbits*>(doc_.Rasters.get());
        if (bits && bits->BeforeTiling) bits->BeforeTiling(path);
    }
    std::string MapFileName() const override { return doc_.FileName; }

private:
    tafile& doc_;
};

// Leaves BeforeTileFileWritten and MapFileName at their defaults, so a cadastral map gets no call
// before tiling and offers no map name for a new raster's name.
class tcadastredoc : public trasterdoc {
public:
    explicit tcadastredoc(tafilec& doc) : doc_(doc) {}
    double RefX() const override { return doc_.OriginX; }
    double RefY() const override { return doc_.OriginY; }
    int32_t CoordSystem() const override { return doc_.CoordSystem; }
    void MarkChanged() override { doc_.Saved = 0; }
    tdrawerrors* DrawErrors() override {
        auto* bits = dynamic_cast<tbits*>(doc_.Rasters.get());
        return bits ? &bits->Errors : nullptr;
    }

private:
    tafilec& doc_;
};

// The raster folders a picture just read is tiled into: its own system's, and the map's when
// the map window resamples it into that (both systems known and different).
std::vector<std::string> NewRasterFolders(const tbit& raster) {
    std::vector<std::string> folders{RasterTileFolder(raster.System)};
    const int32_t system = raster.Owner ? raster.Owner->CoordSystem() : -1;
    // A negative system counts as unknown and adds no folder; equal systems would name the same
    // folder twice.
    if (raster.System >= 0 && system >= 0 && system != raster.System) folders.push_back(RasterTileFolder(system));
    return folders;
}

// Swaps the extension and joins without a separator, so folder must end in one: "maps/" and
// "plan.jpg" give "maps/plan.BMPPRYX".
std::string WithTileExtension(const std::string& folder, const std::string& name) {
    const tfilenameparts parts = SplitFileName(name);
    return folder + parts.name + ".BMPPRYX";
}

// Copies the value out with memcpy because the record's fields are unaligned. Testing pos against
// the size first keeps the subtraction from wrapping; on failure neither pos nor v changes.
template <class T> bool Get(std::string_view b, size_t& pos, T& v) {
    if (pos > b.size() || b.size() - pos < sizeof(T)) return false;
    std::memcpy(&v, b.data() + pos, sizeof(T));
    pos += sizeof(T);
    return true;
}

// Appends the value's bytes in the machine's own byte order, which is what Get reads back. T must
// be trivially copyable, and its width is part of the stored format, so a changed field type
// changes the format.
template <class T> void Put(std::string& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof(T));
}

} // namespace

std::unique_ptr<trasterdoc> RasterDocOf(tafile& doc) {
    return std::make_unique<tforestdoc>(doc);
}

std::unique_ptr<trasterdoc> RasterDocOf(tafilec& doc) {
    return std::make_unique<tcadastredoc>(doc);
}

// A collection of another type in doc.Rasters is replaced as well, since the cast fails for it
// just as for null.
tbits& RastersOf(tafile& doc) {
    if (auto* bits = dynamic_cast<tbits*>(doc.Rasters.get())) return *bits;
    doc.Rasters = std::make_unique<tbits>(RasterDocOf(doc));
    return static_cast<tbits&>(*doc.Rasters);
}

// Splits at the first comma: "plan.jpg,1" is visible, while "plan.jpg, 1" is hidden because the
// rest is " 1". Without a comma the whole value is the name and the raster is hidden.
void SplitBitmapValue(std::string_view value, std::string& name, bool& visible, bool& hadComma) {
    const size_t comma = value.find(',');
    hadComma = comma != std::string_view::npos;
    name = std::string(value.substr(0, comma));
    // hadComma has to be tested first: without a comma, comma + 1 wraps to 0 and a value of just
    // "1" would count as visible.
    visible = hadComma && value.substr(comma + 1) == "1";
}

tbits::tbits(std::unique_ptr<trasterdoc> owner) : Owner(std::move(owner)) {}

tbits::~tbits() = default;

int32_t tbits::IndexOf(const tbit* raster) const {
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i].get() == raster) return int32_t(i);
    return -1;
}

bool tbits::Holds(std::string_view shortName) const {
    return std::any_of(Items.begin(), Items.end(), [&](const auto& r) { return r->ShortName() == shortName; });
}

// The binary search relies on Items being sorted by ShortName, so a raster already held must not
// be renamed in place. A null return means the raster was taken; otherwise the caller gets it back
// and decides its fate.
std::unique_ptr<tbit> tbits::Insert(std::unique_ptr<tbit> raster) {
    const std::string name = raster->ShortName();
    const auto at = std::lower_bound(Items.begin(), Items.end(), name,
                                     [](const auto& r, const std::string& n) { return r->ShortName() < n; });
    if (at != Items.end() && (*at)->ShortName() == name) return raster;
    Items.insert(at, std::move(raster));
    return nullptr;
}

// Compares by address, then destroys the raster, so the caller's pointer is dead afterwards.
// Edited is set even if the raster was not held.
void tbits::Remove(tbit* raster) {
    const int32_t i = IndexOf(raster);
    if (i >= 0) Items.erase(Items.begin() + i);
    Edited = true;
}

Result<tbit*> tbits::AddImage(const std::string& path) {
    const tfilenameparts parts = SplitFileName(path);
    // Checked before anything is read: tiling it would write over the held raster's tile file.
    if (Holds(parts.name + parts.extension))
        return Status(1, W1251("Растер с име ") + MessageName(parts.name + parts.extension) + W1251(" вече е зареден"));
    // The bounds are a placeholder, and convert is false so that the constructor does not tile the
    // picture before its final name is chosen.
    auto raster = std::make_unique<tbit>(tsinglerect{0, 0, 1000, 1000}, path, Owner.get(), false);
    if (AnsiUpperCase(parts.extension) != ".BMPPRYX") {
        // Read and placed under the picture's own name (a sheet name places it), then tiled
        // under a name no other map's raster has: the raster folders are shared by every map
        // of a system, and a tile file written over another map's puts this picture there.
        raster->LoadState = 1;
        // The second argument keeps LoadImage from tiling; Build does it below, once Name is
        // settled.
        raster->LoadImage(true, false);
        if (raster->Visible) {
            const std::string map = Owner ? Owner->MapFileName() : std::string();
            raster->Name =
                NewRasterName(*raster, map, NewRasterFolders(*raster), RasterNamesOfMaps(Engine().DataFolder, map));
            if (const Status built = raster->Tiles.Build(*raster); !built.ok()) raster->LastError = built.message();
        }
        raster->Changed = 0;
        raster->Fit();
    }
    // Hidden for a bad image or world file, or tiled without its tile file: refused.
    if (!raster->LastError.empty()) return Status(1, raster->LastError);
    tbit* made = raster.get();
    if (Insert(std::move(raster)))
        return Status(1, W1251("Растер с име ") + MessageName(made->ShortName()) + W1251(" вече е зареден"));
    Owner->MarkChanged();
    Edited = true;
    return made;
}

// Successive passes run in opposite directions: with three rasters, 0, 1, 2 and then 2, 1, 0. A
// pass that returns early on stop leaves Order as it was, so the next one starts from the same
// end.
void tbits::Draw(bool& stop, trealcanvas& canvas) {
    if (stop) return;
    const size_t n = Items.size();
    for (size_t k = 0; k < n; ++k) {
        if (stop) return;
        tbit& raster = *Items[Order ? n - 1 - k : k];
        raster.Draw(stop, canvas);
        // The message moves to the collection and is cleared here; otherwise each later pass would
        // record it again.
        if (!raster.LastError.empty()) {
            Errors.Record(raster.LastError);
            raster.LastError.clear();
        }
    }
    Order ^= 1;
}

void tbits::StorePointEdits() {
    for (auto& r : Items) {
        // Only a loaded raster with tiles has a header to rewrite from; one skipped here keeps its
        // flag and stays pending.
        if (!r->PointsEdited || r->LoadState != 0 || r->Tiles.Items.empty()) continue;
        if (const Status s = r->RewriteTileHeader(r->TileFileName()); !s.ok()) Errors.Record(s.message());
        r->PointsEdited = false;
    }
}

void tbits::SaveIni(MemIniFile& ini) {
    StorePointEdits();
    // Erasing first removes leftover keys: after going from five rasters to three, bitmap3 and
    // bitmap4 would otherwise come back at the next LoadIni.
    ini.EraseSection(Section);
    for (size_t i = 0; i < Items.size(); ++i)
        ini.WriteString(Section, "bitmap" + std::to_string(i),
                        Items[i]->ShortName() + (Items[i]->Visible ? ",1" : ",0"));
}

// Reads nothing from disk. The inverted bounds stand until Load sets the stored ones or the tile
// file is read, which load state 2 asks for first.
std::unique_ptr<tbit> tbits::NewStored(const std::string& path, bool visible) {
    auto raster = std::make_unique<tbit>(tsinglerect{0, 0, -1, -1}, path, Owner.get(), false);
    raster->Visible = visible ? 1 : 0;
    raster->LoadState = 2;
    return raster;
}

void tbits::LoadIni(const MemIniFile& ini) {
    const std::vector<std::string> keys = ini.ReadSection(Section);
    // A section without keys leaves the present rasters alone; from the next line on they are
    // destroyed, and pointers to them with them.
    if (keys.empty()) return;
    Items.clear();
    Edited = true;
    const int32_t system = Owner ? Owner->CoordSystem() : -1;
    // An unknown system falls back to the folder of system -1.
    const std::string folder = Engine().DataFolder + "rasters_" +
                               (ValidCoordSys(system) ? CoordSystem(system) : CoordSystem(-1)).shortName + "/";
    for (const std::string& key : keys) {
        std::string name;
        bool visible = false, comma = false;
        SplitBitmapValue(ini.ReadString(Section, key, ""), name, visible, comma);
        // Drops any folder in the stored value, so the tile file is looked for only in the raster
        // folder.
        name = SplitFileName(name).name + SplitFileName(name).extension;
        if (name.empty()) continue;
        auto raster = NewStored(WithTileExtension(folder, name), visible);
        raster->Name = name;
        if (!comma)
            Errors.Record(MessageName(ini.FileName()) + W1251(": растерът ") + name + W1251(" е скрит (няма запетая)"));
        (void)Insert(std::move(raster));
    }
}

// Adds to the rasters already held, unlike LoadIni, and does not set Edited. For "plan.jpg,1" the
// tile file is plan.BMPPRYX beside the map, while Name stays "plan.jpg". A repeated name is
// dropped and the first one stays.
void tbits::AddMapLine(std::string_view value, const std::string& mapFileName) {
    std::string name;
    bool visible = false, comma = false;
    SplitBitmapValue(value, name, visible, comma);
    const tfilenameparts part = SplitFileName(name);
    if (part.name.empty()) return;
    if (!comma)
        Errors.Record(MessageName(mapFileName) + W1251(": растерът ") + name + W1251(" е скрит (няма запетая)"));
    auto raster = NewStored(WithTileExtension(SplitFileName(mapFileName).folder, part.name), visible);
    raster->Name = part.name + part.extension;
    (void)Insert(std::move(raster));
}

// Gives only the values, without the "BITMAP=" key. Unlike SaveIni and Store it does not flush
// edited reference points; that takes a separate StorePointEdits call.
std::vector<std::string> tbits::MapLines() const {
    std::vector<std::string> lines;
    for (const auto& r : Items)
        lines.push_back(r->ShortName() + (r->Visible ? ",1" : ",0"));
    return lines;
}

// Field order and widths must match Load exactly, as the record carries no tags or version. The
// path length counts UTF-8 bytes, not characters.
void tbits::Store(std::string& out) {
    StorePointEdits();
    Put<uint8_t>(out, StoredFlag);
    Put<int32_t>(out, int32_t(Items.size()));
    for (const auto& r : Items) {
        Put(out, r->Bounds.Left), Put(out, r->Bounds.Top), Put(out, r->Bounds.Right), Put(out, r->Bounds.Bottom);
        Put(out, r->ScaleRange.Low), Put(out, r->ScaleRange.High);
        Put<int32_t>(out, int32_t(r->FileName.size()));
        out += r->FileName;
        Put<uint8_t>(out, r->Visible);
        Put<int32_t>(out, int32_t(r->RefPoints.size()));
        for (const auto& p : r->RefPoints) {
            Put(out, p->Column), Put(out, p->Row), Put(out, p->X), Put(out, p->Y), Put(out, p->InUse);
        }
    }
}

// Parses everything into a local list and touches the collection and pos only once the whole
// record has proved readable.
Status tbits::Load(std::string_view b, size_t& pos, const std::string& mapFileName) {
    const Status bad(1, W1251("Повреден запис на растерите в ") + MessageName(mapFileName));
    size_t at = pos;
    uint8_t flag = 0;
    int32_t count = 0;
    // 27 bytes is the smallest raster: 16 for bounds, 2 for scale range, 4 for path length, 1 for
    // visible and 4 for the point count. A count of 1000 thus needs 27000 bytes left, and is
    // refused before the loop otherwise; the 64-bit product cannot overflow.
    if (!Get(b, at, flag) || !Get(b, at, count) || count < 0 || uint64_t(count) * 27 > b.size() - at) return bad;
    std::vector<std::unique_ptr<tbit>> read;
    const std::string folder = SplitFileName(mapFileName).folder;
    for (int32_t i = 0; i < count; ++i) {
        tsinglerect r;
        tscalerange range;
        int32_t n = 0, m = 0;
        uint8_t visible = 0;
        if (!Get(b, at, r.Left) || !Get(b, at, r.Top) || !Get(b, at, r.Right) || !Get(b, at, r.Bottom) ||
            !Get(b, at, range.Low) || !Get(b, at, range.High) || !Get(b, at, n) || n < 0 || uint32_t(n) > MaxPath ||
            b.size() - at < size_t(n))
            return bad;
        std::string path(b.substr(at, size_t(n)));
        at += size_t(n);
        // A point takes 17 bytes, four 4-byte values and one flag. This check covers all m points,
        // so the reads in the loop below cannot fail and their result is dropped.
        if (!Get(b, at, visible) || !Get(b, at, m) || m < 0 || uint64_t(m) * 17 > b.size() - at) return bad;
        // Re-rooted to the folder of the map being read.
        const tfilenameparts parts = SplitFileName(path);
        // Keeps the stored extension, where the text forms force the tile extension.
        auto raster = NewStored(folder + parts.name + parts.extension, visible != 0);
        raster->Bounds = r;
        raster->ScaleRange = range;
        for (int32_t k = 0; k < m; ++k) {
            int32_t col = 0, row = 0;
            float x = 0, y = 0;
            uint8_t use = 0;
            (void)(Get(b, at, col) && Get(b, at, row) && Get(b, at, x) && Get(b, at, y) && Get(b, at, use));
            // The owner pointer stays valid when the raster moves through read into Items, because
            // only the unique_ptr moves and not the raster.
            auto p = std::make_unique<trefpoint>(col, row, raster.get(), x, y);
            p->InUse = use;
            raster->RefPoints.push_back(std::move(p));
        }
        read.push_back(std::move(raster));
    }
    StoredFlag = flag;
    // Insert sorts the rasters again whatever their stored order, and of two with the same name
    // keeps the first.
    Items.clear();
    for (auto& r : read)
        (void)Insert(std::move(r));
    pos = at;
    return {};
}

// Points not in use count too. With distances 5, 3 and 3 the second point wins, since a tie does
// not replace. When nothing is found the three outputs are left untouched.
bool tbits::NearestRefPoint(float x, float y, float& distance, trefpoint*& point, tbit*& raster) const {
    double best = 1e38;
    bool found = false;
    for (const auto& r : Items) {
        if (!r->Visible) continue;
        for (const auto& p : r->RefPoints) {
            double px = 0, py = 0;
            // Measures from where the placement puts the pixel, not from the point's own X and Y,
            // which differ from it by the residual of the fit.
            r->ImageToMap(p->Column, p->Row, px, py);
            const double d = std::hypot(px - x, py - y);
            if (d < best) {
                best = d;
                point = p.get();
                raster = r.get();
                found = true;
            }
        }
    }
    if (found) distance = float(best);
    return found;
}

void tbits::ReloadImages() {
    for (auto& r : Items)
        r->LoadImage(r->Visible, true);
}

} // namespace qm
