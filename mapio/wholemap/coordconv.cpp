#include "mapio/wholemap/coordconv.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/feedback.h"
#include "core/filehelpers.h"
#include "core/geometry.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "db/forest/gs.h"
#include "db/projects/projects.h"
#include "geo/coordsys.h"
#include "geo/coordtrans.h"
#include "georef/raster/bits.h"
#include "georef/raster/rastername.h"
#include "georef/transform/maptrans.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/cadastre/zeml.h"
#include "map/forest/afile.h"
#include "mapio/cadmap/cadmap.h"
#include "mapio/forestmap/forestmap.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <tuple>
#include <vector>

namespace qm {

namespace {

std::string BareName(const std::string& path) {
    const tfilenameparts parts = SplitFileName(path);
    return MessageName(parts.name + parts.extension);
}

std::string CoordSystemName(int system) {
    return ValidCoordSys(system) ? CoordSystem(system).longName : std::to_string(system);
}

void Caption(tfeedback* progress, std::string_view text) {
    if (progress) progress->SetCaption(text);
}

} // namespace

double RoundShift100km(double difference) {
    return std::nearbyint(difference / 100000) * 100000;
}

std::pair<double, double> ConvertedReferencePoint(const tcoordtrans& record, double easting, double northing) {
    double n = 0, e = 0;
    if (record.Transform(northing, easting, n, e) && std::isfinite(n) && std::isfinite(e))
        return {std::nearbyint(e / 1000) * 1000, std::nearbyint(n / 1000) * 1000};
    return {easting + RoundShift100km(static_cast<double>(record.Y0 - record.y0)),
            northing + RoundShift100km(static_cast<double>(record.X0 - record.x0))};
}

namespace {

// Coordinates between two looks at the stop request (and two gauge steps).
constexpr int32_t StopCheckEvery = 1024;

// The forest part's new coordinates, worked out apart from the document in the order of
// ForEachDocumentCoord, so that a stop leaves the document as it was. False when stopped.
bool ConvertedCoords(tafile& doc, const tcoordtrans& record, double e1, double n1, tfeedback* progress,
                     std::vector<tsinglepoint>& out) {
    int32_t total = 0;
    ForEachDocumentCoord(doc, [&](float&, float&) { ++total; });
    if (progress) progress->Reset(total);
    out.clear();
    out.reserve(size_t(total));
    const double e0 = doc.Origin.X, n0 = doc.Origin.Y;
    bool stopped = false;
    ForEachDocumentCoord(doc, [&](float& x, float& y) {
        if (stopped) return;
        if (progress && out.size() % StopCheckEvery == 0) {
            progress->SetPos(int32_t(out.size()));
            if (progress->Stopped()) {
                stopped = true;
                return;
            }
        }
        double n = y + n0, e = x + e0;
        // A point the record cannot convert keeps its absolute position.
        if (!record.Transform(y + n0, x + e0, n, e)) {
            n = y + n0;
            e = x + e0;
        }
        out.push_back({static_cast<float>(e - e1), static_cast<float>(n - n1)});
    });
    return !stopped;
}

// The box around the four corners of a rectangle of the document converted, at the new
// reference point; fallback when a corner does not convert.
tsinglerect ConvertedBox(const tsinglerect& box, const tcoordtrans& record, double e0, double n0, double e1, double n1,
                         const tsinglerect& fallback) {
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (float x : {box.Left, box.Right})
        for (float y : {box.Top, box.Bottom}) {
            double n = 0, e = 0;
            if (!record.Transform(y + n0, x + e0, n, e) || !std::isfinite(n) || !std::isfinite(e)) return fallback;
            left = std::min(left, e - e1), right = std::max(right, e - e1);
            top = std::min(top, n - n1), bottom = std::max(bottom, n - n1);
        }
    return {static_cast<float>(left), static_cast<float>(top), static_cast<float>(right), static_cast<float>(bottom)};
}

// A raster under the forest part, and what becomes of it. A raster is an image placed on
// the map by the affine fit of its reference points; the conversion between two systems is
// no affine map, so its converted reference points give a placement that follows the map
// only approximately. It is carried over, as a raster added in another system is (its
// reference points converted exactly, the image resampled through their fit), only where
// that placement stays within one of its pixels of the map's own conversion all over the
// image; otherwise, or when its tile file cannot be read, it is left out with a note: a
// picture off by more than it shows would mislead under the converted map.
struct trasterplan {
    tbit* raster = nullptr;
    std::vector<tsinglepoint> points; // its reference points converted; empty: left out
    // What the resampling fits the points' pixels to: where the raster draws them, converted,
    // when every point lies within a pixel of where it is drawn (a raster resampled before
    // keeps its points on whole pixels, up to half a pixel off their positions: a fit of
    // the positions would move the picture by that, once more with each conversion);
    // otherwise the converted points.
    std::vector<tsinglepoint> fitted;
    std::string note; // why it is left out, Windows-1251
};

std::string Metres(double value) {
    std::string text = DoubleToStrW(value, 1, 2);
    std::replace(text.begin(), text.end(), '.', Engine().DecimalSeparator);
    return text;
}

trasterplan PlanRaster(tbit& raster, const tcoordtrans& record, double e0, double n0, double e1, double n1,
                       const std::string& newName) {
    trasterplan plan{&raster, {}, {}, {}};
    const std::string left = W1251("Растерът ") + MessageName(raster.ShortName()) + W1251(" не е пренесен в ") +
                             BareName(newName) + W1251(": ");
    raster.LoadImage(raster.Visible, true);
    if (raster.LoadState != 0 || raster.Tiles.Items.empty() || raster.Width <= 0 || raster.Height <= 0) {
        plan.note = left + W1251("файлът му не може да бъде прочетен.");
        return plan;
    }
    raster.Fit();
    if (raster.UsedCount < (raster.Helmert ? 2 : 3)) {
        plan.note = left + W1251("опорните му точки са по-малко от 3.");
        return plan;
    }
    // Where the map's conversion takes a point of the document.
    auto convert = [&](double x, double y, tsinglepoint& to) {
        double n = 0, e = 0;
        if (!record.Transform(y + n0, x + e0, n, e)) return false;
        to = {static_cast<float>(e - e1), static_cast<float>(n - n1)};
        return true;
    };
    // The grid of the image, its outer corners included (the fit takes a corner's column
    // and Height - 1 - its row), through the old fit and the conversion.
    constexpr int Steps = 8;
    std::vector<std::pair<double, double>> pixels;
    std::vector<tsinglepoint> wanted;
    for (int i = 0; i <= Steps; ++i)
        for (int j = 0; j <= Steps; ++j) {
            const double u = double(raster.Width) * i / Steps, v = double(raster.Height) * j / Steps - 1;
            double x = 0, y = 0;
            raster.Apply(u, v, x, y);
            tsinglepoint to{};
            if (!convert(x, y, to)) {
                plan.note = left + W1251("преобразуването не го обхваща.");
                return plan;
            }
            pixels.emplace_back(u, v);
            wanted.push_back(to);
        }
    const double pixel = std::sqrt(std::fabs(raster.A1 * raster.A2 - raster.B1 * raster.B2));
    std::vector<tsinglepoint> before;
    bool drawnAtPoints = true;
    for (const auto& p : raster.RefPoints) {
        before.push_back({p->X, p->Y});
        tsinglepoint to{}, drawn{};
        double x = 0, y = 0;
        raster.ImageToMap(p->Column, p->Row, x, y);
        drawnAtPoints = drawnAtPoints && (!p->InUse || std::hypot(x - p->X, y - p->Y) <= pixel);
        if (!convert(p->X, p->Y, to) || !convert(x, y, drawn)) {
            plan.note = left + W1251("преобразуването не го обхваща.");
            return plan;
        }
        plan.points.push_back(to);
        plan.fitted.push_back(drawn);
    }
    if (!drawnAtPoints) plan.fitted = plan.points;
    // The fit of the converted points, against the conversion of the grid; the raster is
    // given back its own points and fit.
    for (size_t k = 0; k < plan.points.size(); ++k)
        raster.RefPoints[k]->X = plan.points[k].x, raster.RefPoints[k]->Y = plan.points[k].y;
    raster.Fit();
    double off = 0;
    for (size_t k = 0; k < pixels.size(); ++k) {
        double x = 0, y = 0;
        raster.Apply(pixels[k].first, pixels[k].second, x, y);
        off = std::max(off, std::hypot(x - wanted[k].x, y - wanted[k].y));
    }
    for (size_t k = 0; k < before.size(); ++k)
        raster.RefPoints[k]->X = before[k].x, raster.RefPoints[k]->Y = before[k].y;
    raster.Fit();
    if (!(off <= pixel)) {
        plan.points.clear();
        plan.note = left + W1251("положението му в новата система се отклонява до ") + Metres(off) +
                    W1251(" м от преобразуването на картата, повече от пиксела му (") + Metres(pixel) + W1251(" м).");
    }
    return plan;
}

// Carries the planned rasters over into the converted document (in system t, at its new
// reference point, under names of its own: see ConvertedRasterName) or takes them out; the
// notes of those left out. previous: the document's file before the conversion.
void ApplyRasterPlans(tafile& doc, tbits& rasters, std::vector<trasterplan>& plans, int t, const std::string& previous,
                      tfeedback* progress, std::vector<std::string>& notes) {
    std::vector<std::string> taken;
    if (std::any_of(plans.begin(), plans.end(), [](const trasterplan& plan) { return !plan.points.empty(); }))
        taken = RasterNamesOfMaps(Engine().DataFolder, doc.FileName);
    for (trasterplan& plan : plans) {
        tbit& raster = *plan.raster;
        if (!plan.points.empty()) {
            for (size_t k = 0; k < plan.points.size(); ++k)
                raster.RefPoints[k]->X = plan.points[k].x, raster.RefPoints[k]->Y = plan.points[k].y;
            raster.System = t;
            const std::string own = raster.ShortName();
            raster.Name = ConvertedRasterName(raster, previous, doc.FileName, RasterTileFolder(t), taken);
            taken.push_back(RasterNameKey(raster.Name));
            const Status resampled = raster.TransformBitmap(progress, &plan.fitted);
            if (resampled.ok()) continue;
            plan.note = W1251("Растерът ") + MessageName(own) + W1251(" не е пренесен в ") + BareName(doc.FileName) +
                        W1251(": ") + resampled.message();
        }
        notes.push_back(plan.note);
        rasters.Remove(&raster);
    }
    // The collection keeps its rasters in the order of their names.
    std::sort(rasters.Items.begin(), rasters.Items.end(),
              [](const auto& a, const auto& b) { return a->ShortName() < b->ShortName(); });
    if (!plans.empty()) rasters.Edited = true;
}

// Converts an attached cadastral map into system t and saves it under the new system's name.
// What is saved is the map read again from its file onto its own reference point and
// converted onto that point converted: the attached copy holds its points as offsets from
// the forest map's reference point, which step by half a metre 8 000 km from it. The
// attached copy is converted too, onto the forest map's reference point (e1, n1), for the
// window to draw; it keeps what it held, and the coordinates it lists come from the file.
Status ConvertCadMap(tafilec& map, const tcoordtrans& record, int t, double e1, double n1, tfeedback* progress) {
    if (const Status loaded = tafilecs::LoadOnFirstUse(map); !loaded.ok()) return loaded;
    std::string name = map.FileName;
    if (!SetFileNameCoordSys(name, map.CoordSystem, t)) return {1, W1251("Невалидна координатна система")};
    std::unique_ptr<tafilec> own;
    if (IsCadMapFileName(map.FileName)) {
        own = std::make_unique<tafilec>(nullptr, tsinglerect{0, 0, 1000, 1000});
        const tcadmapresult read = ReadCadMapAlone(*own, map.FileName);
        if (!read.Ok) return {1, read.Message};
        const auto [x, y] = ConvertedReferencePoint(record, own->OriginX, own->OriginY);
        own->TransformCoords(record, false, x, y);
        own->CoordSystem = t;
        if (map.CurZeml) own->SelectZeml(map.CurZeml->Code);
        own->SetFileName(name);     // its territories' tables, beside it
        own->SettingsKnown = false; // the attached map writes its settings when it closes
    }
    map.TransformCoords(record, false, e1, n1);
    map.FileName = name;
    map.CoordSystem = t;
    Caption(progress, W1251("Запазване на ") + BareName(name));
    const tcadmapresult saved = SaveCadMap(own ? *own : map, name);
    if (!saved.Ok) return {1, saved.Message};
    map.Saved = 1;
    // The attached copy holds what was just written under its new name.
    map.NoteFileLook();
    return {};
}

// Whether a conversion of the pair (s, ...) takes the attached map along: a map in s, in the
// forest map's system when the forest part goes too, in another one when it does not.
bool ConvertsCadMap(const tafile& doc, const tafilec& map, int s, const tconvertparts& parts) {
    if (map.CoordSystem != s) return false;
    return parts.Forest ? doc.CoordSystem == map.CoordSystem : doc.CoordSystem != map.CoordSystem;
}

} // namespace

std::vector<std::string> ConvertedFileNames(const tafile& doc, int s, int t) {
    std::vector<std::string> names;
    const tconvertparts parts = ConvertParts();
    if (parts.Forest && doc.CoordSystem == s)
        if (std::string name = doc.FileName; SetFileNameCoordSys(name, doc.CoordSystem, t))
            names.push_back(std::move(name));
    if (parts.Cadastre)
        if (const auto* maps = dynamic_cast<const tafilecs*>(doc.CadFiles.get()))
            for (int32_t i = 0; i < maps->Count(); ++i) {
                const tafilec& map = *maps->Item(i);
                if (!ConvertsCadMap(doc, map, s, parts)) continue;
                if (std::string name = map.FileName; SetFileNameCoordSys(name, map.CoordSystem, t))
                    names.push_back(std::move(name));
            }
    return names;
}

Status ConvertCoordSys(tafile& doc, const tcoordtrans& record, int s, int t, tfeedback* progress,
                       std::vector<std::string>* notes) {
    const tclearstop clear(progress);
    // Without a conversion every point would keep its place under the new system's name.
    if (!record.Defined() || !ValidCoordSys(s) || !ValidCoordSys(t))
        return {1, W1251("Няма преобразуване от ") + CoordSystemName(s) + W1251(" в ") + CoordSystemName(t)};
    std::vector<std::string> unread;
    if (!notes) notes = &unread;
    const tconvertparts parts = ConvertParts();
    const bool forest = parts.Forest && doc.CoordSystem == s;
    // The forest part is worked out first and goes into the document last, after the
    // cadastral maps: until then a stop leaves the document as it was. A cadastral map
    // converted before the stop stays converted and saved under its new name, as a
    // conversion of the cadastre alone leaves it; a new run takes the maps still in s.
    double e1 = doc.Origin.X, n1 = doc.Origin.Y;
    std::vector<tsinglepoint> moved;
    auto* rasters = dynamic_cast<tbits*>(doc.Rasters.get());
    std::vector<trasterplan> plans;
    if (forest) {
        const std::string caption = W1251("Трансформация на ") + BareName(doc.FileName);
        Caption(progress, caption);
        std::tie(e1, n1) = ConvertedReferencePoint(record, doc.Origin.X, doc.Origin.Y);
        if (!ConvertedCoords(doc, record, e1, n1, progress, moved)) return progress->StoppedStatus(caption);
        if (rasters) {
            std::string name = doc.FileName;
            (void)SetFileNameCoordSys(name, doc.CoordSystem, t);
            for (int32_t i = 0; i < rasters->Count(); ++i)
                plans.push_back(PlanRaster(*rasters->At(i), record, doc.Origin.X, doc.Origin.Y, e1, n1, name));
        }
    }
    if (parts.Cadastre)
        if (auto* maps = dynamic_cast<tafilecs*>(doc.CadFiles.get()))
            for (int32_t i = 0; i < maps->Count(); ++i) {
                tafilec& map = *maps->Item(i);
                if (!ConvertsCadMap(doc, map, s, parts)) continue;
                const std::string caption = W1251("Трансформация на ") + BareName(map.FileName);
                if (StopAsked(progress)) return progress->StoppedStatus(caption);
                Caption(progress, caption);
                if (const Status converted = ConvertCadMap(map, record, t, e1, n1, progress); !converted.ok())
                    return converted;
            }
    const std::string previous = doc.FileName;
    if (forest) {
        // The last look at the stop request: from here the run ends with the saved file.
        if (StopAsked(progress)) return progress->StoppedStatus(W1251("Трансформация на ") + BareName(doc.FileName));
        std::string name = doc.FileName;
        if (!SetFileNameCoordSys(name, doc.CoordSystem, t)) return {1, W1251("Невалидна координатна система")};
        size_t k = 0;
        ForEachDocumentCoord(doc, [&](float& x, float& y) {
            x = moved[k].x;
            y = moved[k].y;
            ++k;
        });
        RecalcAfterMove(doc); // the bounds too
        doc.LastBox = ConvertedBox(doc.LastBox, record, doc.Origin.X, doc.Origin.Y, e1, n1, doc.Bounds);
        doc.Origin = {e1, n1};
        doc.Saved = 0;
        doc.FileName = name;
        // The register row must name the system the saved file is in.
        doc.CoordSystem = t;
        if (rasters) ApplyRasterPlans(doc, *rasters, plans, t, previous, progress, *notes);
        doc.LoadPhotos();
    }
    if (forest) {
        Caption(progress, W1251("Запазване на ") + BareName(doc.FileName));
        Result<tmapfilereport> saved = SaveToFile(doc, doc.FileName);
        if (!saved.ok()) return saved.status();
    }
    // The register learns the file once it is on disk: a save that failed leaves no row
    // naming a file that is not there.
    UpdateProjectRegister(doc, previous == doc.FileName ? std::string() : previous);
    return {};
}

void UpdateProjectRegister(tafile& doc, const std::string& previousName) {
    if (!doc.Gs || IsBlankStr(doc.Gs->code) || !ProjectsTable) return;
    const std::string& code = doc.Gs->code;
    const std::string path = RegisterPath(doc.FileName);
    tproject rec;
    ProjectsTable->Close();
    if (!ProjectsTable->FindProject(code, path, rec)) {
        rec.Init(0, code, 1900, "", path);
        rec.firma = OemToAnsiStr(doc.ZemFirm);
        rec.zemdata = Left(doc.ZemDate, 10);
        std::string date = doc.ZemDate;
        CutFieldAtChar(date, '.');
        CutFieldAtChar(date, '.');
        rec.god = ValIntTrim4(date);
        tproject old;
        if (!previousName.empty() && ProjectsTable->FindProject(code, RegisterPath(previousName), old)) rec = old;
        doc.Gs->FollowIdentity();
        rec.gsime = doc.Gs->name;
        rec.cs = doc.CoordSystem;
        rec.path = AnsiUpperCase(path);
        ProjectsTable->PutProject(code, path, rec);
    }
    doc.ProjectId = rec.projid;
    if (!CadlocTable) return;
    if (auto* maps = dynamic_cast<tafilecs*>(doc.CadFiles.get()))
        for (int32_t i = 0; i < maps->Count(); ++i) {
            const tafilec& map = *maps->Item(i);
            if (!map.CurZeml || IsBlankStr(map.CurZeml->Code)) continue;
            tcadloc link;
            link.Init(rec.projid, map.CurZeml->Code, RegisterPath(map.FileName));
            CadlocTable->PutCadloc(rec.projid, map.CurZeml->Code, link);
        }
}

} // namespace qm
