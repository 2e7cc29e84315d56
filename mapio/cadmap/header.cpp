// The head of the cadastral map file: the header line with the version and the date, the
// fixed header, the header block (settings, rasters, coordinate system, sheet items) and
// the document fields (four texts, extent, sheet corners, reference point).
#include "mapio/cadmap/cadmap.h"
#include "mapio/cadmap/cadmapio.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/pointregistry.h"
#include "core/shortdate.h"
#include "geo/coordsys.h"
#include "georef/raster/bits.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/caditems.h"
#include "map/nomenclature/nomenclature.h"

#include <chrono>
#include <cmath>

namespace qm::cadmap {

namespace {

// The fixed header: the byte 4 and the string "KMH".
constexpr std::string_view FixedMagic = "\x04"
                                        "\x03"
                                        "KMH";
constexpr size_t FixedSize = 16;
// The smallest raster record: bounds and scale range, the path's length, the visible flag
// and the count of reference points.
constexpr size_t MinRasterRecord = 18 + 4 + 1 + 4;
constexpr size_t RefPointRecord = 17;

// The raster collection as stored, checked record by record and kept as its bytes.
std::string ReadRasters(tin& in) {
    const size_t start = in.Pos();
    in.Byte(); // stored flag
    const int32_t count = in.Count("брой растери", MinRasterRecord);
    for (int32_t i = 0; i < count; ++i) {
        in.Skip(18);
        in.Skip(static_cast<size_t>(in.Count("дължина на пътя на растер", 1)));
        in.Byte(); // visible
        in.Skip(RefPointRecord * static_cast<size_t>(in.Count("брой опорни точки", RefPointRecord)));
    }
    return std::string(in.Data().substr(start, in.Pos() - start));
}

std::string TextName(int i) {
    return W1251("Текст ") + std::string(1, static_cast<char>('A' + i)) + W1251(" на картата");
}

} // namespace

// The settings, rasters, coordinate system and sheet items, led by the offset of the
// block's end.
void WriteHeaderBlock(twriter& w) {
    tafilec& doc = w.Doc;
    tout& o = w.Out;
    const size_t blockAt = o.Bytes.size();
    o.Int32(0); // the end of the block, patched below
    o.Single(Nom().Dopusk);
    o.Single(Engine().CurrentScale);
    o.Byte(0);
    o.Single(doc.Points->Index().Tolerance);
    o.Byte(doc.HeaderBytes[0]);
    o.Byte(doc.HeaderBytes[1]);
    o.Single(doc.ItemScale);
    if (doc.Rasters) {
        std::string rasters;
        doc.Rasters->Store(rasters);
        o.Raw(rasters);
    } else if (doc.RasterBytes.empty()) {
        o.Byte(1); // stored flag
        o.Int32(0);
    } else {
        o.Raw(doc.RasterBytes);
    }
    o.Int32(doc.CoordSystem);
    doc.Items->Store(o.Bytes);
    o.Patch32(blockAt, o.Offset());
}

void WriteHeader(twriter& w) {
    tafilec& doc = w.Doc;
    tout& o = w.Out;
    const std::chrono::year_month_day today = Engine().Today ? Engine().Today() : std::chrono::year_month_day{};
    o.Raw("PRYX ");
    o.Raw(CadMapVersion);
    o.Raw(" ");
    o.Raw(FormatDateG(today));
    o.Raw("\r\n");

    o.Raw(FixedMagic);
    o.Raw(std::string_view("\0\0\0\0\0\0\0", 7));
    o.Int32(doc.HeaderValue);

    WriteHeaderBlock(w);

    for (int i = 0; i < 4; ++i)
        o.Str(doc.HeaderTexts[i], w.Warn, [i] { return TextName(i); });
    o.Point({doc.Bounds.Left, doc.Bounds.Top});
    o.Point({doc.Bounds.Right, doc.Bounds.Bottom});
    for (int i = 0; i < 4; ++i)
        o.Point({doc.CornerX[i], doc.CornerY[i]});
    o.Double(doc.OriginX);
    o.Double(doc.OriginY);
}

// Each field is read while the block lasts: a shorter block from an older writer leaves
// the others as they are. Reading goes on at the block's end whatever it held.
void ReadHeaderBlock(treader& r) {
    tafilec& doc = r.Doc;
    tin& in = r.In;
    const size_t at = in.Pos();
    const int32_t end = in.Int32();
    if (end < 0 || static_cast<size_t>(end) < in.Pos() || static_cast<size_t>(end) > in.Size())
        tin::Fail(at, W1251("краят на заглавния блок ") + std::to_string(end) + W1251(" е извън блока или файла"));
    tin block(in.Data().substr(0, static_cast<size_t>(end)), in.Pos());
    auto more = [&] { return block.Left() > 0; };
    if (more()) {
        const float dopusk = block.Single();
        if (std::isfinite(dopusk) && dopusk >= 0)
            Nom().Dopusk = dopusk;
        else
            r.Warn.Add(W1251("Допускът от файла не е число и не е взет"));
    }
    if (more()) doc.Scale = block.Single();
    if (more()) block.Byte();
    if (more()) doc.Points->Index().Tolerance = block.Single();
    if (more()) doc.HeaderBytes[0] = block.Byte();
    if (more()) doc.HeaderBytes[1] = block.Byte();
    if (more()) doc.ItemScale = block.Single();
    if (more()) {
        doc.RasterBytes = ReadRasters(block);
        auto rasters = std::make_unique<tbits>(RasterDocOf(doc));
        size_t pos = 0;
        if (rasters->Load(doc.RasterBytes, pos, doc.FileName).ok() && rasters->Count() > 0)
            doc.Rasters = std::move(rasters);
    }
    if (more()) {
        const int32_t system = block.Int32();
        if (ValidCoordSys(system))
            doc.CoordSystem = system;
        else
            r.Warn.Add(W1251("Непозната координатна система ") + std::to_string(system) + W1251(" не е взета"));
    }
    if (more()) {
        size_t pos = block.Pos();
        if (const Status items = doc.Items->Load(block.Data(), pos); !items.ok())
            tin::Fail(pos, W1251("обекти на листа: ") + items.message());
        block.Seek(pos);
    }
    in.Seek(static_cast<size_t>(end));
}

void ReadHeader(treader& r) {
    tafilec& doc = r.Doc;
    tin& in = r.In;
    const size_t cr = in.Data().find('\r');
    if (cr == std::string_view::npos) tin::Fail(0, W1251("първият ред няма край"));
    in.Seek(cr + 1);
    in.Skip(1); // LF

    const size_t fixedAt = in.Pos();
    if (in.Left() < FixedSize) in.Fail(W1251("няма заглавие"));
    const std::string_view fixed = in.Data().substr(fixedAt, FixedSize);
    // Refused only when neither the first byte nor the string is right.
    if (fixed[0] != FixedMagic[0] && fixed.substr(1, 4) != FixedMagic.substr(1))
        tin::Fail(fixedAt, W1251("непознато заглавие"));
    in.Skip(12);
    doc.HeaderValue = in.Int32();

    if (r.Layout.HeaderBlock) ReadHeaderBlock(r);

    for (int i = 0; i < 4; ++i)
        doc.HeaderTexts[i] = in.Str();
    const tsinglepoint a = in.Point(), b = in.Point();
    doc.Bounds = {a.x, a.y, b.x, b.y};
    for (int i = 0; i < 4; ++i) {
        const tsinglepoint c = in.Point();
        doc.CornerX[i] = c.x;
        doc.CornerY[i] = c.y;
    }
    const size_t originAt = in.Pos();
    const double x = in.Double(), y = in.Double();
    if (!std::isfinite(x) || !std::isfinite(y)) tin::Fail(originAt, W1251("координатното начало не е число"));
    // A document with a reference point of its own keeps it: what the file holds is moved
    // onto it.
    if (r.KeepOrigin || doc.OriginX != 0 || doc.OriginY != 0) {
        r.Dx = x - doc.OriginX;
        r.Dy = y - doc.OriginY;
        const auto dx = [&](float v) { return static_cast<float>(v + r.Dx); };
        const auto dy = [&](float v) { return static_cast<float>(v + r.Dy); };
        doc.Bounds = {dx(doc.Bounds.Left), dy(doc.Bounds.Top), dx(doc.Bounds.Right), dy(doc.Bounds.Bottom)};
        for (int i = 0; i < 4; ++i) {
            doc.CornerX[i] = dx(doc.CornerX[i]);
            doc.CornerY[i] = dy(doc.CornerY[i]);
        }
    } else {
        doc.OriginX = x;
        doc.OriginY = y;
    }
    doc.ShiftX = r.Dx;
    doc.ShiftY = r.Dy;
}

} // namespace qm::cadmap
