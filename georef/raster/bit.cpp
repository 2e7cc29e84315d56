// The raster object: loading by file type, placement, fitting, resampling, the tile file and
// drawing. Tiling is in tiles.cpp.
#include "georef/raster/bit.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"
#include "core/realcanvas.h"
#include "geo/coordtrans.h"
#include "georef/raster/imagecodecs.h"
#include "georef/raster/worldfile.h"
#include "map/cadastre/drawerrors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace qm {

namespace {

// Built on first use and empty until SetRasterProgressMaker fills it, so a program without
// progress windows needs no setup.
trasterprogressmaker& ProgressMaker() {
    static trasterprogressmaker maker;
    return maker;
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Swaps the extension and keeps folder and name. The new extension has to bring its own dot, as in
// ".tfw".
std::string WithExtension(const std::string& path, std::string_view extension) {
    const tfilenameparts parts = SplitFileName(path);
    return parts.folder + parts.name + std::string(extension);
}

// The name is matched without regard to case, and a folder of that name does not count.
bool Exists(const std::string& path) {
    const auto found = FindFileNoCase(path);
    return found && std::filesystem::is_regular_file(*found);
}

// Falls back to the path as given, so a missing file is reported by the reader that tries to open
// it.
std::string Found(const std::string& path) {
    return FindFileNoCase(path).value_or(path);
}

// The world files an image of that kind may have beside it, in the order they are looked
// for. A PNG comes through the reader of other formats; its world file is named as GDAL and
// the other programs name it.
std::vector<const char*> WorldFileExtensions(trasterkind kind, const std::string& fileName) {
    switch (kind) {
    case trasterkind::Tiff:
        return {".tfw"};
    case trasterkind::Jpeg:
        return {".jpw"};
    case trasterkind::Bmp:
        return {".bmw"};
    case trasterkind::Other:
        // The kind Other covers several formats, so only the extension tells a PNG apart. The rest
        // of them get no world file.
        if (Upper(SplitFileName(fileName).extension) == ".PNG") return {".pgw", ".pngw"};
        return {};
    case trasterkind::None:
        break;
    }
    return {};
}

// The rasters in memory, for RasterFileHeld. Main thread only, as the rasters are.
std::vector<const tbit*>& LiveRasters() {
    static std::vector<const tbit*> rasters;
    return rasters;
}

// Works on the text of the path alone and does not ask the disk. "a/../B.bmp" and "b.BMP" fold to
// the same string, but two links to one file do not.
std::string FoldedPath(const std::string& path) {
    return Upper(std::filesystem::path(path).lexically_normal().string());
}

// Halves to even, as the level of a drawing is rounded.
int32_t RoundEven(double v) {
    // In the default rounding mode 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2.
    return int32_t(std::nearbyint(v));
}

} // namespace

void SetRasterProgressMaker(trasterprogressmaker maker) {
    ProgressMaker() = std::move(maker);
}

// Returns null when no maker is set, so callers must test the pointer before each use.
std::unique_ptr<tfeedback> MakeRasterProgress(std::string_view caption) {
    return ProgressMaker() ? ProgressMaker()(caption) : nullptr;
}

// --- Tile cache ---

trastertilecache::trastertilecache() : Capacity(CapacityForMemory(InstalledMemoryMb())) {}

// The result is a number of tiles, not megabytes: 600 MB of memory allows 40 tiles.
int32_t trastertilecache::CapacityForMemory(int64_t mb) {
    if (mb < 128) return 2;
    if (mb < 256) return 5;
    if (mb < 512) return 10;
    if (mb < 768) return 40;
    if (mb < 1024) return 75;
    return 110;
}

trastertilecache& RasterTileCache() {
    static trastertilecache cache;
    return cache;
}

// The Cached flag mirrors membership in Items. It keeps a tile from being entered twice without a
// search of the list.
void trastertilecache::Add(tbitrect* tile) {
    if (tile->Cached) return;
    Items.push_back(tile);
    tile->Cached = true;
}

void trastertilecache::Remove(tbitrect* tile) {
    if (!tile->Cached) return;
    Items.erase(std::remove(Items.begin(), Items.end(), tile), Items.end());
    tile->Cached = false;
}

// Drops the oldest tiles first, as Add appends at the end. The first pass spares the level being
// loaded, and the second takes that level too if the list is still too long. Tiles in use stay in
// both passes, so the list can remain above Capacity.
void trastertilecache::Trim(int32_t level) {
    for (int pass = 0; pass < 2 && int32_t(Items.size()) > Capacity; ++pass) {
        for (size_t i = 0; i < Items.size() && int32_t(Items.size()) > Capacity;) {
            tbitrect* t = Items[i];
            if (t->InUse || (pass == 0 && t->Level == level)) {
                ++i;
                continue;
            }
            t->FreeImage();
            // The flag is cleared and the entry erased by hand, because calling Remove here would
            // erase from Items under the running index. The index stays put, as the next tile has
            // moved into this place.
            t->Cached = false;
            Items.erase(Items.begin() + std::ptrdiff_t(i));
        }
    }
}

// Runs from the end, so an erase does not shift the tiles still to be visited.
void trastertilecache::Clear() {
    for (size_t i = Items.size(); i-- > 0;) {
        tbitrect* t = Items[i];
        if (t->InUse) continue;
        t->FreeImage();
        t->Cached = false;
        Items.erase(Items.begin() + std::ptrdiff_t(i));
    }
}

// --- Tiles ---

tbitrect::tbitrect(const tsinglerect& bounds, tbit* owner, std::string file) : File(std::move(file)), Owner(owner) {
    Bounds = bounds;
}

tbitrect::~tbitrect() {
    // The cache holds bare pointers, so a tile must leave it before it is destroyed.
    RasterTileCache().Remove(this);
}

void tbitrect::LoadImage() {
    // A negative Position means there is no stored stream to read. On every failure below Image
    // stays null, which is how callers notice it, and the next call tries again.
    if (Image || Position < 0) return;
    // Room is made before decoding. With a capacity of 2 and three tiles listed, one goes here and
    // the new tile brings the list back to three.
    RasterTileCache().Trim(Level);
    auto fail = [&](const std::string& why) {
        if (Owner && Owner->Owner && Owner->Owner->DrawErrors())
            Owner->Owner->DrawErrors()->Record(W1251("Плочка от ") + MessageName(File) + ": " + why);
    };
    // A tile is at most 256 x 256 pixels; its stream cannot sensibly exceed a few MB.
    if (Length == 0 || Length > 16u << 20) return fail(W1251("неправилна дължина"));
    std::ifstream in(File, std::ios::binary);
    std::string bytes(size_t(Length), '\0');
    if (!in || !in.seekg(Position) || !in.read(bytes.data(), std::streamsize(bytes.size())))
        return fail(W1251("не може да бъде прочетена"));
    auto image = Kind == 1 ? DecodeBmp(Bytes(bytes), RasterTileSide) : DecodeJpeg(Bytes(bytes), RasterTileSide);
    if (!image.ok()) return fail(image.status().message());
    Image = std::make_unique<trasterimage>(std::move(image.value()));
    // Entered only after a successful decode, so a tile that failed takes no place in the cache.
    RasterTileCache().Add(this);
}

void tbitrect::DrawColor(bool& stop, trealcanvas& canvas, uint32_t) {
    if (stop || canvas.CheckInter()) return;
    // Tested before LoadImage, so tiles outside the clip area cost no file access.
    if (!Bounds.Overlaps(canvas.ClipRect)) return;
    LoadImage();
    if (!Image) return;
    // Trim and Clear skip a tile with InUse set, so its image cannot be released while the canvas
    // reads it.
    InUse = 1;
    const tdeviceimage view = Image->View();
    if (canvas.ClipRect.ContainsRect(Bounds)) {
        canvas.StretchImage(canvas.RectToDevice(Bounds), view, {0, 0, view.width, view.height});
    } else {
        tsinglerect clipped = Bounds;
        clipped.Intersect(canvas.ClipRect);
        tdevicerect px = Owner->MapRectToImage(clipped);
        const int32_t f = 1 << Level;
        // MapRectToImage answers in full-size pixels, while the tile holds pixels of its level,
        // counted from X0 and Y0. At level 2 f is 4: with X0 = 256, a span from 1030 to 1085
        // becomes 257 - 256 = 1 to 272 - 256 = 16. The right and bottom sides round up so that
        // partly covered pixels are included.
        tdevicerect src{px.Left / f - X0, px.Top / f - Y0, (px.Right + f - 1) / f - X0, (px.Bottom + f - 1) / f - Y0};
        src.Left = std::clamp(src.Left, 0, view.width);
        src.Top = std::clamp(src.Top, 0, view.height);
        // The lower limit is the left side already clamped, so the width can become zero but not
        // negative. An empty source is then not drawn.
        src.Right = std::clamp(src.Right, src.Left, view.width);
        src.Bottom = std::clamp(src.Bottom, src.Top, view.height);
        if (src.Right > src.Left && src.Bottom > src.Top) canvas.StretchImage(canvas.RectToDevice(clipped), view, src);
    }
    InUse = 0;
}

void tbitrects::RecalcHighestLevel() {
    HighestLevel = 0;
    for (const auto& t : Items)
        HighestLevel = std::max(HighestLevel, t->Level);
}

void tbitrects::Draw(bool& stop, trealcanvas& canvas, int32_t level) {
    // A level beyond the highest one built would match no tile and leave the raster blank.
    level = std::min(level, HighestLevel);
    const size_t n = Items.size();
    for (size_t k = 0; k < n; ++k) {
        if (stop || canvas.CheckInter()) return;
        tbitrect& t = *Items[Order ? n - 1 - k : k];
        if (t.Level == level) t.Draw(stop, canvas);
    }
    // The next drawing runs the other way, so it starts with the tiles loaded last, which are the
    // likeliest to be cached still. A drawing that was stopped returns earlier and keeps its
    // direction.
    Order ^= 1;
}

// --- Raster ---

tbit::tbit(const tsinglerect& bounds, std::string path, trasterdoc* owner, bool convert)
    : FileName(std::move(path)), Owner(owner) {
    const tfilenameparts parts = SplitFileName(FileName);
    Name = parts.name + parts.extension;
    Bounds = bounds;
    // Place uses this scale to size an image that has neither a sheet name nor a world file.
    Scale = Engine().CurrentScale;
    System = owner ? owner->CoordSystem() : -1;
    Tiles.File = FileName;
    if (convert && Upper(SplitFileName(FileName).extension) != ".BMPPRYX") {
        // State 1 makes LoadImage decode the source at once instead of trying an existing tile
        // file first.
        LoadState = 1;
        LoadImage(true, true);
    }
    Changed = 0;
    Helmert = 0;
    Fit();
    // Registered as the last step: if anything above throws, the destructor does not run and no
    // dangling pointer is left in the list.
    LiveRasters().push_back(this);
}

tbit::~tbit() {
    auto& live = LiveRasters();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Compares with both the source and the tile file of every live raster. The raster passed as self
// is left out, so it does not block itself, and null leaves none out.
bool RasterFileHeld(const std::string& path, const tbit* self) {
    const std::string wanted = FoldedPath(path);
    return std::any_of(LiveRasters().begin(), LiveRasters().end(), [&](const tbit* raster) {
        return raster != self &&
               (FoldedPath(raster->FileName) == wanted || FoldedPath(raster->TileFileName()) == wanted);
    });
}

std::string tbit::TileFileName() const {
    return WithExtension(FileName, ".BMPPRYX");
}

std::string tbit::BuiltTileFileName() const {
    // The folder depends on System, which Place may set to 9, so the name can differ before and
    // after the source is loaded.
    return WithExtension(RasterTileFolder(System) + ShortName(), ".BMPPRYX");
}

void tbit::Fail(std::string message) {
    LastError = std::move(message);
    // Visible doubles as the success flag: LoadImage and DrawColor test it again after each step
    // that may end here.
    Visible = 0;
    Image.reset();
}

void tbit::LoadImage(bool visible, bool makeTiles) {
    Visible = visible ? 1 : 0;
    // State 0 means nothing is pending, which makes the call from every drawing cheap. State 2
    // tries the tile file first and falls through to state 1, the decoding of the source, when
    // that fails.
    if (LoadState == 0) return;
    if (LoadState == 2) {
        if (ReadTileFile(TileFileName())) {
            LoadState = 0;
            return;
        }
    }
    LoadState = 1;
    if (!Visible) {
        Image.reset();
        LoadState = 0;
        return;
    }
    if (!Image) {
        // Releases the decoded tiles of all rasters that are not in use, as the whole source image
        // is about to take memory.
        RasterTileCache().Clear();
        if (const Status loaded = LoadSource(); !loaded.ok()) Fail(loaded.message());
        if (Visible) Place();
        // Tested a second time because Place can fail too, on a world file it cannot use.
        if (Visible) {
            // Place measured the image before it knew the final Bounds, so the mapping has to be
            // computed again from them.
            UpdateMapping();
            AddCornerPoints();
            if (makeTiles) {
                if (const Status built = Tiles.Build(*this); !built.ok()) LastError = built.message();
            }
        }
    }
    LoadState = 0;
}

// The extension chooses the reader. FileName may change here to the spelling on disk or to another
// file, and Kind later decides which world files Place looks for.
Status tbit::LoadSource() {
    const std::string ext = Upper(SplitFileName(FileName).extension);
    auto take = [&](Result<trasterimage> image, trasterkind kind) -> Status {
        if (!image.ok()) return image.status();
        Image = std::make_unique<trasterimage>(std::move(image.value()));
        Kind = kind;
        return {};
    };
    // The resolution fields lie in the first bytes of the file.
    auto head = [](const std::string& path) {
        std::string bytes(64, '\0');
        std::ifstream in(path, std::ios::binary);
        in.read(bytes.data(), std::streamsize(bytes.size()));
        // A file shorter than 64 bytes leaves only the bytes really read.
        bytes.resize(size_t(in.gcount()));
        return bytes;
    };
    // The result is dropped on purpose: an image without a density field still loads.
    auto jfif = [&](const std::string& path) { (void)ReadJfifDensity(Bytes(head(path)), Dpix, Dpiy); };
    if (ext == ".JPG" || ext == ".JPEG") {
        FileName = Found(FileName);
        const Status s = take(LoadJpegImage(FileName), trasterkind::Jpeg);
        if (s.ok()) jfif(FileName);
        return s;
    }
    if (ext == ".BMP") {
        if (Exists(FileName)) {
            FileName = Found(FileName);
            const Status s = take(LoadBmpImage(FileName), trasterkind::Bmp);
            if (s.ok()) (void)ReadBmpResolution(Bytes(head(FileName)), Dpix, Dpiy);
            return s;
        }
        // A bitmap saved earlier as a JPEG beside it.
        for (const char* other : {".JPG", ".JPEG"}) {
            const std::string path = WithExtension(FileName, other);
            if (!Exists(path)) continue;
            // FileName now names the JPEG and Kind becomes Jpeg, so Place will look for a .jpw
            // file.
            FileName = Found(path);
            const Status s = take(LoadJpegImage(FileName), trasterkind::Jpeg);
            if (s.ok()) jfif(FileName);
            return s;
        }
        return Status(1, W1251("Файлът ") + MessageName(FileName) + W1251(" не е намерен"));
    }
    if (ext == ".TIFF" || ext == ".TIF") {
        if (!Exists(FileName)) return Status(1, W1251("Файлът ") + MessageName(FileName) + W1251(" не е намерен"));
        FileName = Found(FileName);
        return take(LoadTiffImage(FileName), trasterkind::Tiff);
    }
    if (ext == ".BMPPRYX")
        return Status(1, W1251("Файлът ") + MessageName(FileName) + W1251(" не може да бъде прочетен"));
    return take(LoadOtherImage(FileName), trasterkind::Other);
}

void tbit::Place() {
    // Called first for Width and Height, which the world file reader and the size by resolution
    // need.
    UpdateMapping();
    Bounds = {0, 0, float(Width), float(Height)};
    const double rx = Owner ? Owner->RefX() : 0, ry = Owner ? Owner->RefY() : 0;
    auto put = [&](const tdoublerect& r) {
        Bounds = {float(r.Left - rx), float(r.Top - ry), float(r.Right - rx), float(r.Bottom - ry)};
    };
    // A sheet name takes precedence over any world file and also fixes the coordinate system,
    // whatever the owner's is.
    if (const auto sheet = SheetNameBounds(ShortName())) {
        put(*sheet);
        System = 9;
        return;
    }
    for (const char* world : WorldFileExtensions(Kind, FileName)) {
        // An empty result moves on to the next extension. A world file that is there but cannot be
        // used fails the raster instead of placing it by resolution.
        if (auto rect = ReadWorldFile(WithExtension(FileName, world), Width, Height)) {
            if (!rect->ok()) return Fail(rect->status().message());
            return put(rect->value());
        }
    }
    // Pixels over dots per inch, times 25.4, gives millimetres on paper, and Scale / 1000 turns
    // them into map metres. With 3000 pixels at 300 dpi and scale 1000 that is 254 mm, so 254 m.
    Bounds.Right = Bounds.Left + float(Width / double(Dpix) * 25.4 * Scale / 1000);
    Bounds.Bottom = Bounds.Top + float(Height / double(Dpiy) * 25.4 * Scale / 1000);
}

void tbit::AddCornerPoints() {
    // Points that exist already are kept, so loading again does not overwrite the user's control
    // points.
    if (!RefPoints.empty()) return;
    // The image's outer corners, where the placement puts them: pixel positions are the
    // pixels' top-left corners, so the far edges are column Width and row Height. Pairing
    // the last pixel with the far edge instead would stretch the fit by a pixel.
    const int32_t w = Width, h = Height;
    // Top is the smaller y of Bounds and Bottom the larger one. Row 0 therefore pairs with
    // Bounds.Bottom and row Height with Bounds.Top.
    RefPoints.push_back(std::make_unique<trefpoint>(0, h, this, Bounds.Left, Bounds.Top));
    RefPoints.push_back(std::make_unique<trefpoint>(0, 0, this, Bounds.Left, Bounds.Bottom));
    RefPoints.push_back(std::make_unique<trefpoint>(w, 0, this, Bounds.Right, Bounds.Bottom));
    RefPoints.push_back(std::make_unique<trefpoint>(w, h, this, Bounds.Right, Bounds.Top));
}

void tbit::UpdateMapping() {
    // Without an image the last size stays, which a raster held only as tiles relies on. Call this
    // after every change of Bounds or Image, since the conversions between map and image use only
    // these factors.
    if (Image) Width = Image->width, Height = Image->height;
    double dx = double(Bounds.Right) - Bounds.Left, dy = double(Bounds.Bottom) - Bounds.Top;
    // A side of no length counts as 1, which keeps the factors finite.
    if (std::fabs(dx) <= 0.0001) dx = 1;
    if (std::fabs(dy) <= 0.0001) dy = 1;
    const double w = Width ? Width : 1, h = Height ? Height : 1;
    Sx = float(w / dx);
    // Negative because rows grow downwards and y upwards. An image 1000 pixels high over 500 m
    // gives Sy = -2, and Oy places row 0 at Bounds.Bottom.
    Sy = float(-h / dy);
    Ox = -Bounds.Left * Sx;
    Oy = -Bounds.Bottom * Sy;
}

// Least squares over the points in use, for x = A1*u + B1*v + C1 and y = B2*u + A2*v + C2. Here u
// is the column and v the row counted from below. Sums are taken about the mean, so C1 and C2
// follow at the end.
void tbit::Fit() {
    UsedCount = 0;
    double su = 0, sv = 0, sx = 0, sy = 0;
    for (const auto& p : RefPoints) {
        if (!p->InUse) continue;
        ++UsedCount;
        // With Height 100, row 0 gives v = 99 and row 100, the lower edge, gives v = -1.
        su += p->Column, sv += Height - 1 - p->Row, sx += p->X, sy += p->Y;
    }
    // Too few points leave the earlier coefficients and residuals as they were. Callers look at
    // UsedCount to tell.
    if (UsedCount < 2) return;
    const double n = UsedCount, mu = su / n, mv = sv / n, mx = sx / n, my = sy / n;
    double uu = 0, vv = 0, uv = 0, ux = 0, vx = 0, uy = 0, vy = 0;
    for (const auto& p : RefPoints) {
        if (!p->InUse) continue;
        const double u = p->Column - mu, v = Height - 1 - p->Row - mv, x = p->X - mx, y = p->Y - my;
        uu += u * u, vv += v * v, uv += u * v, ux += u * x, vx += v * x, uy += u * y, vy += v * y;
    }
    if (Helmert) {
        // Helmert allows one scale and one rotation, so both axes share the coefficients: A2
        // equals A1 and B2 is the negative of B1.
        double s = uu + vv;
        if (std::fabs(s) < 1e-7) s = 0.1;
        A1 = (ux + vy) / s;
        B1 = (vx - uy) / s;
        A2 = A1;
        B2 = -B1;
    } else {
        double det = uu * vv - uv * uv;
        // Points on one line, or only two of them, give a determinant of 0. The substitute only
        // avoids the division by zero; TransformBitmap decides whether the fit can be used.
        if (std::fabs(det) < 1e-7) det = 0.1;
        A1 = (vv * ux - uv * vx) / det;
        B1 = (uu * vx - uv * ux) / det;
        A2 = (uu * vy - uv * uy) / det;
        B2 = (vv * uy - uv * vy) / det;
    }
    C1 = mx - A1 * mu - B1 * mv;
    C2 = my - A2 * mv - B2 * mu;
    // Residuals are computed for unused points too, so the user can see how far off a point left
    // out lies.
    for (const auto& p : RefPoints) {
        const double u = p->Column, v = Height - 1 - p->Row;
        p->Rx = float(A1 * u + B1 * v + C1 - p->X);
        p->Ry = float(B2 * u + A2 * v + C2 - p->Y);
    }
}

// Expects v counted from below, as in Fit, not an image row.
void tbit::Apply(double u, double v, double& x, double& y) const {
    x = A1 * u + B1 * v + C1;
    y = B2 * u + A2 * v + C2;
}

void tbit::ImageToMap(double column, double row, double& x, double& y) const {
    x = (column - Ox) / Sx;
    y = (row - Oy) / Sy;
}

void tbit::MapToImage(double x, double y, int32_t& column, int32_t& row) const {
    column = int32_t(std::lround(Sx * x + Ox));
    row = int32_t(std::lround(Sy * y + Oy));
}

tdevicerect tbit::MapRectToImage(const tsinglerect& r) const {
    // Rounds outwards, so the result covers every pixel touched. It is not limited to the image;
    // callers clamp it.
    return {int32_t(std::floor(Sx * r.Left + Ox)), int32_t(std::floor(Sy * r.Bottom + Oy)),
            int32_t(std::ceil(Sx * r.Right + Ox)), int32_t(std::ceil(Sy * r.Top + Oy))};
}

// Bounds, reference points and tiles have to move together, or the picture and its points would
// drift apart.
void tbit::Move(float dx, float dy) {
    Bounds.Move(dx, dy);
    for (auto& p : RefPoints)
        p->X += dx, p->Y += dy;
    for (auto& t : Tiles.Items)
        t->Bounds.Move(dx, dy);
    UpdateMapping();
}

// Scales about the fixed point (cx, cy): with cx = 100 and sx = 2, an x of 150 becomes 200.
void tbit::ScaleBy(float sx, float sy, float cx, float cy) {
    auto sc = [&](float& x, float& y) {
        x = cx + (x - cx) * sx;
        y = cy + (y - cy) * sy;
    };
    auto scRect = [&](tsinglerect& r) {
        sc(r.Left, r.Top);
        sc(r.Right, r.Bottom);
    };
    scRect(Bounds);
    for (auto& p : RefPoints)
        sc(p->X, p->Y);
    for (auto& t : Tiles.Items)
        scRect(t->Bounds);
    UpdateMapping();
}

Status tbit::FitToRect(float x0, float y0, float x1, float y1) {
    // The rectangle is the tiles' of the file as it is now.
    if (Visible) {
        if (const Status followed = FollowTileFile(); !followed.ok()) return followed;
    }
    // Moving the corner first makes it the fixed point of the scaling. Bounds from 0 to 10 with a
    // target of 100 to 120 move to 100 to 110 and are then doubled in length.
    Move(x0 - Bounds.Left, y0 - Bounds.Top);
    const float w = Bounds.Right - Bounds.Left, h = Bounds.Bottom - Bounds.Top;
    ScaleBy(w != 0 ? (x1 - x0) / w : 1, h != 0 ? (y1 - y0) / h : 1, Bounds.Left, Bounds.Top);
    UpdateMapping();
    if (Visible) return RewriteTileHeader(TileFileName());
    return {};
}

void tbit::ConvertRefPoints(int32_t from, int32_t to) {
    if (from == to || !ValidCoordSys(from) || !ValidCoordSys(to)) return;
    const tcoordtrans& record = CoordTransform(from, to);
    const double rx = Owner ? Owner->RefX() : 0, ry = Owner ? Owner->RefY() : 0;
    for (auto& p : RefPoints) {
        double n = 0, e = 0;
        // Transform takes and returns the northing first and needs absolute values, hence the
        // reference point added and later subtracted. A point that cannot be converted keeps its
        // old position.
        if (!record.Transform(p->Y + ry, p->X + rx, n, e)) continue;
        p->X = float(e - rx);
        p->Y = float(n - ry);
    }
}

// --- Resampling ---

Status tbit::TransformBitmap(tfeedback* progress, const std::vector<tsinglepoint>* fitTo) {
    if (!Image && !Tiles.Items.empty()) {
        if (const Status s = AssembleFromTiles(progress); !s.ok()) return s;
    }
    RasterTileCache().Clear();
    // The points borrow the target positions only for the fit and get their own back afterwards. A
    // list of another length is ignored and the points' own positions are used.
    if (fitTo && fitTo->size() == RefPoints.size()) {
        std::vector<tsinglepoint> own;
        for (size_t k = 0; k < RefPoints.size(); ++k) {
            own.push_back({RefPoints[k]->X, RefPoints[k]->Y});
            RefPoints[k]->X = (*fitTo)[k].x, RefPoints[k]->Y = (*fitTo)[k].y;
        }
        Fit();
        for (size_t k = 0; k < RefPoints.size(); ++k)
            RefPoints[k]->X = own[k].x, RefPoints[k]->Y = own[k].y;
    } else {
        Fit();
    }
    if (UsedCount < 2 || !Image) return {};
    // A fit the inverse of which does not exist would smear one source row over the image.
    if (UsedCount < (Helmert ? 2 : 3)) return Status(1, W1251("Точките са по-малко от 3"));
    const double detFit = A1 * A2 - B1 * B2;
    if (!std::isfinite(detFit) || std::fabs(detFit) < 1e-12)
        return Status(1, W1251("Опорните точки лежат на една права: трансформацията е невъзможна"));
    const double a1 = A1, b1 = B1, c1 = C1, a2 = A2, b2 = B2, c2 = C2;
    // New pixels per metre: a new pixel as long as the longer side of an old one.
    double k = 1 / std::sqrt(std::max(b1 * b1 + a2 * a2, a1 * a1 + b2 * b2));
    const int32_t w = Image->width, h = Image->height;
    // Pixel positions are corners (column Width is the right edge, row Height the bottom
    // one) and a pixel is sampled at its centre: the new image covers exactly the box of the
    // old one's outer corners, so that the picture and its reference points keep to one
    // grid; the far pixel taken as the edge would stretch the picture by a pixel each time.
    int64_t triedWidth = 0, triedHeight = 0;
    // Memory for the new image may run out: a smaller scale is tried, a bounded number of times.
    for (int attempt = 0; attempt < 40; ++attempt, k /= 1.1) {
        const double ka1 = a1 * k, kb1 = b1 * k, ka2 = a2 * k, kb2 = b2 * k;
        double minx = 1e300, maxx = -1e300, miny = 1e300, maxy = -1e300;
        // In v the upper edge of the image is h - 1 and the lower edge is -1. C1 and C2 are left
        // out here and in the inverse below, and come back when Bounds is set.
        for (const auto& [u, v] : {std::pair<double, double>{0, h - 1}, {w, h - 1}, {w, -1}, {0, -1}}) {
            const double x = ka1 * u + kb1 * v, y = kb2 * u + ka2 * v;
            minx = std::min(minx, x), maxx = std::max(maxx, x), miny = std::min(miny, y), maxy = std::max(maxy, y);
        }
        // A box of whole new pixels; a side a rounding error past a whole number keeps it.
        const int64_t nw = std::max<int64_t>(1, int64_t(std::ceil(maxx - minx - 1e-6)));
        const int64_t nh = std::max<int64_t>(1, int64_t(std::ceil(maxy - miny - 1e-6)));
        triedWidth = nw, triedHeight = nh;
        auto made = trasterimage::Make(nw, nh);
        if (!made.ok()) continue;
        trasterimage& out = made.value();
        const double det = ka1 * ka2 - kb1 * kb2;
        if (progress) progress->Reset(out.height);
        for (int32_t j = 0; j < out.height; ++j) {
            const double y = maxy - j - 0.5;
            uint32_t* line = &out.pixels[size_t(j) * size_t(out.width)];
            for (int32_t i = 0; i < out.width; ++i) {
                const double x = minx + i + 0.5;
                // The inverse of the scaled fit: each new pixel looks up its source pixel, so no
                // gaps appear in the result.
                const double u = (ka2 * x - kb1 * y) / det, v = (-kb2 * x + ka1 * y) / det;
                const double column = std::floor(u), row = std::floor(h - 1 - v);
                // The range is tested on the doubles, before the conversion to int32_t, which
                // would be undefined for values out of range.
                line[i] = column >= 0 && column < w && row >= 0 && row < h ? Image->At(int32_t(column), int32_t(row))
                                                                           : WhitePixel;
            }
            if (progress && j % 10 == 0) progress->SetPos(j);
        }
        *Image = std::move(out);
        A1 = a1, B1 = b1, C1 = c1, A2 = a2, B2 = b2, C2 = c2;
        // The lower edge comes from the whole number of rows, not from miny, so Bounds and the
        // pixel grid agree exactly.
        Bounds = {float(minx / k + c1), float((maxy - double(nh)) / k + c2), float((minx + double(nw)) / k + c1),
                  float(maxy / k + c2)};
        UpdateMapping();
        for (auto& p : RefPoints)
            MapToImage(p->X, p->Y, p->Column, p->Row);
        Fit();
        Changed = 1;
        return Tiles.Build(*this);
    }
    A1 = a1, B1 = b1, C1 = c1, A2 = a2, B2 = b2, C2 = c2;
    // The old image is still intact here, and the size reported is that of the last and smallest
    // attempt.
    return NoMemoryForImage(triedWidth, triedHeight);
}

Status tbit::AssembleFromTiles(tfeedback* progress) {
    if (const Status followed = FollowTileFile(); !followed.ok()) return followed;
    for (tbitrect* t : RasterTileCache().Items)
        if (t->Level > 0 && !t->InUse) t->FreeImage();
    auto made = trasterimage::Make(Width, Height);
    if (!made.ok()) return made.status();
    trasterimage& image = made.value();
    if (progress) progress->Reset(int32_t(Tiles.Items.size()));
    for (auto& t : Tiles.Items) {
        if (progress) progress->StepBy(1);
        if (t->Level != 0) continue;
        // Each load trims the cache, so the decoded tiles do not pile up while the image is
        // assembled. A failure shows only as a missing Image.
        t->LoadImage();
        if (!t->Image)
            return Status(1, W1251("Плочка от ") + MessageName(Tiles.File) + W1251(" не може да бъде прочетена"));
        const trasterimage& tile = *t->Image;
        // A tile may reach past the image. With Width 1000 and X0 = 768, only 232 of 256 columns
        // are copied.
        for (int32_t y = 0; y < tile.height && t->Y0 + y < Height; ++y)
            for (int32_t x = 0; x < tile.width && t->X0 + x < Width; ++x)
                image.At(t->X0 + x, t->Y0 + y) = tile.At(x, y);
    }
    Image = std::make_unique<trasterimage>(std::move(image));
    return {};
}

Status tbit::SaveAssembled(const std::string& path) {
    const auto progress = MakeRasterProgress(W1251("Запазване на ") + MessageName(SplitFileName(path).name));
    if (const Status s = AssembleFromTiles(progress.get()); !s.ok()) return s;
    RasterTileCache().Clear();
    const std::string bytes = EncodeBmp(*Image, Dpix, Dpiy);
    // The encoded bytes are enough from here on, so the assembled image is released before
    // writing.
    Image.reset();
    RemoveStaleTempFiles(path);
    const std::string temp = TempFileName(path);
    std::ofstream out(temp, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    // Tested after close, so errors of the last flush count as well. The target is replaced only
    // by a complete file.
    if (!out || !CommitTempFile(temp, path)) {
        DeleteFileIfExists(temp);
        return Status(1, W1251("Файлът ") + MessageName(path) + W1251(" не може да бъде записан"));
    }
    return {};
}

// --- Drawing ---

void tbit::DrawColor(bool& stop, trealcanvas& canvas, uint32_t) {
    if (stop || canvas.CheckInter()) return;
    if (Visible) LoadImage(Visible, true);
    // Visible is read again because LoadImage clears it when the source cannot be loaded.
    if (Visible) {
        if (const Status followed = FollowTileFile(); !followed.ok()) LastError = followed.message();
    }
    if (Visible && Bounds.Overlaps(canvas.ClipRect)) {
        int32_t level = 0;
        // A plotter gets level 0, the full resolution.
        if (!canvas.Plotter) {
            // The width of the view in metres. A raster 1000 m wide in a view of 4000 m gives
            // level 4, and in one of 2500 m level 2, as 2.5 rounds to even.
            const double view = (canvas.DeviceRect.Right - canvas.DeviceRect.Left) / double(canvas.ScaleX);
            const double width = double(Bounds.Right) - Bounds.Left;
            level = width > 0 ? std::max(0, RoundEven(view / width)) : 0;
            // A raster denser than the screen takes the level that keeps about one tile pixel
            // per screen pixel, so that a large image in full view reads tens of tiles, not
            // hundreds (more than the cache holds).
            const double density = Width / (width * canvas.ScaleX);
            // 10000 pixels over 1000 m at 2 screen pixels per metre give a density of 5, so level
            // 2. One tile pixel then stands for 4 image pixels in each direction.
            if (density >= 2) level = std::max(level, int32_t(std::floor(std::log2(density))));
        }
        Tiles.Draw(stop, canvas, level);
    }
    // Reference points appear on screen even when the raster itself is hidden or outside the view,
    // but not on a plot. Numbers are assigned afresh in list order, so they stay without gaps
    // after a deletion.
    if (!canvas.Plotter) {
        int32_t n = 0;
        for (auto& p : RefPoints) {
            p->Number = ++n;
            p->Draw(stop, canvas, 255);
        }
    }
}

} // namespace qm
