#include "mapio/wholemap/coordconv.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/feedback.h"
#include "core/filehelpers.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "db/forest/gs.h"
#include "db/projects/projects.h"
#include "geo/coordsys.h"
#include "geo/coordtrans.h"
#include "geo/transform/maptrans.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/cadastre/zeml.h"
#include "map/forest/afile.h"
#include "mapio/cadmap/cadmap.h"
#include "mapio/forestmap/forestmap.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace qm {

namespace {

std::string BareName(const std::string& path) {
    const tfilenameparts parts = SplitFileName(path);
    return Utf8ToWin1251(parts.name + parts.extension);
}

void Caption(tfeedback* progress, std::string_view text) {
    if (progress) progress->SetCaption(text);
}

} // namespace

double RoundShift100km(double difference) {
    return std::nearbyint(difference / 100000) * 100000;
}

Status ConvertCoordSys(tafile& doc, const tcoordtrans& record, int s, int t, tfeedback* progress) {
    const tconvertparts parts = ConvertParts();
    const bool forest = parts.Forest && doc.CoordSystem == s;
    if (forest) {
        Caption(progress, W1251("Трансформация на ") + BareName(doc.FileName));
        const double e1 = doc.Origin.X + RoundShift100km(static_cast<double>(record.Y0 - record.y0));
        const double n1 = doc.Origin.Y + RoundShift100km(static_cast<double>(record.X0 - record.x0));
        const double e0 = doc.Origin.X, n0 = doc.Origin.Y;
        MoveDocument(doc, [&](double& x, double& y) {
            double n = y + n0, e = x + e0;
            // A point the record cannot convert keeps its absolute position.
            if (!record.Transform(y + n0, x + e0, n, e)) {
                n = y + n0;
                e = x + e0;
            }
            x = e - e1;
            y = n - n1;
        });
        doc.Origin = {e1, n1};
        doc.RecalcBounds();
        doc.Saved = 0;
    }
    if (parts.Cadastre)
        if (auto* maps = dynamic_cast<tafilecs*>(doc.CadFiles.get()))
            for (int32_t i = 0; i < maps->Count(); ++i) {
                tafilec& map = *maps->Item(i);
                if (map.CoordSystem != s) continue;
                if (parts.Forest ? doc.CoordSystem != map.CoordSystem : doc.CoordSystem == map.CoordSystem) continue;
                Caption(progress, W1251("Трансформация на ") + BareName(map.FileName));
                Status loaded = tafilecs::LoadOnFirstUse(map);
                if (!loaded.ok()) return loaded;
                map.TransformCoords(record, false, doc.Origin.X, doc.Origin.Y);
                std::string name = map.FileName;
                if (!SetFileNameCoordSys(name, map.CoordSystem, t)) return {1, W1251("Невалидна координатна система")};
                map.FileName = name;
                map.CoordSystem = t;
                Caption(progress, W1251("Запазване на ") + BareName(name));
                const tcadmapresult saved = SaveCadMap(map, name);
                if (!saved.Ok) return {1, saved.Message};
            }
    const std::string previous = doc.FileName;
    if (forest) {
        std::string name = doc.FileName;
        if (!SetFileNameCoordSys(name, doc.CoordSystem, t)) return {1, W1251("Невалидна координатна система")};
        doc.FileName = name;
        // The register row must name the system the saved file is in.
        doc.CoordSystem = t;
        doc.LoadPhotos();
    }
    UpdateProjectRegister(doc, previous == doc.FileName ? std::string() : previous);
    if (forest) {
        Caption(progress, W1251("Запазване на ") + BareName(doc.FileName));
        Result<tmapfilereport> saved = SaveToFile(doc, doc.FileName);
        if (!saved.ok()) return saved.status();
    }
    if (progress) progress->ClearStop();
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
