#include "app/forms/mapimports.h"

#include "app/forms/cadastrewiring.h"
#include "app/forms/mapwindow.h"
#include "app/mapdialogs.h"
#include "app/mdichild.h"
#include "cadastre/cadfile/cadbefore.h"
#include "cadastre/cadfile/cadimport.h"
#include "cadastre/cadfile/cadzem.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"
#include "core/messagedialogs.h"
#include "core/qt/progressform.h"
#include "core/textutil.h"
#include "db/projects/tablesbefore.h"
#include "geo/coordsys.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/cadastre/zeml.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "mapio/cadmap/cadmap.h"
#include "mapio/forestmap/forestmap.h"
#include "mapio/textimport/textimport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace qm {

namespace {

namespace fs = std::filesystem;

// The progress window of a reader; the map window repaints when it goes.
class treading {
public:
    treading(TMapWindow& window, const std::string& file) : window_(window), progress_(&window) {
        progress_.SetCaption(W1251("Четене на ") + MessageName(fs::path(file).filename().string()));
        progress_.show();
    }
    ~treading() {
        progress_.close();
        window_.Child().Redraw();
    }
    treading(const treading&) = delete;
    treading& operator=(const treading&) = delete;
    Tformprogressbar& Progress() { return progress_; }
    // A question asked during the reading stands alone, not over an empty gauge.
    template <class F> auto Aside(F&& ask) {
        progress_.hide();
        const auto answer = ask();
        progress_.show();
        return answer;
    }

private:
    TMapWindow& window_;
    Tformprogressbar progress_;
};

// Whether to read the lines of a text file that fit, leaving out the lines named that do
// not; "Не" is the default, so that an Enter typed on reads nothing.
bool ReadTheOthers(const tlinecheck& check) {
    const std::string rest = check.fitting == 1 ? W1251("Да се прочете ли останалият 1 ред без тях?")
                                                : W1251("Да се прочетат ли останалите ") +
                                                      std::to_string(check.fitting) + W1251(" реда без тях?");
    return MessageBoxBg(BadLinesText(check) + "\n\n" + rest, mtConfirmation, mbYesNo, 0, mbNo) == mrYes;
}

// What the user is told of a cadastre read in another coordinate system than the map's: it
// lies elsewhere, not over the map; or, in a system the program does not know (named as
// the file names it), that where it lies cannot be told. Empty when the systems agree or
// one is not known.
std::string OtherSystemText(const std::string& file, const std::string& unknown, int cadastre, int map) {
    if (!unknown.empty())
        return W1251("Кадастърът ") + MessageName(fs::path(file).filename().string()) +
               W1251(" е в координатна система \"") + unknown +
               W1251("\", която програмата не познава: не може да се каже къде лежи спрямо горската карта.");
    if (cadastre == map || !ValidCoordSys(cadastre) || !ValidCoordSys(map) || cadastre < 0 || map < 0) return {};
    return W1251("Кадастърът ") + MessageName(fs::path(file).filename().string()) + W1251(" е в координатна система ") +
           CoordSystem(cadastre).longName + W1251(", а картата е в ") + CoordSystem(map).longName +
           W1251(": той не се показва върху нея.");
}

// The view goes to the cadastral map just read, and the user is told where it went when it
// does not lie over the forest map: with what was found of its coordinate system when that
// differs from the map's, else with its distance.
void ShowReadCadastre(TMDIChild& child, const tafile& forest, tafilec& map, const std::string& otherSystem) {
    (void)tafilecs::LoadOnFirstUse(map);
    const tsinglerect box = map.Bounds;
    if (!box.Empty()) child.ZoomToRect(box);
    const std::string back =
        W1251("Изгледът е преместен върху кадастъра; горската карта се показва отново с Прозорец › Лупа › Цял.");
    if (!otherSystem.empty()) {
        ShowMsgOk(otherSystem + " " + back);
        return;
    }
    const tsinglerect own = forest.Bounds;
    if (box.Empty() || child.HoldsNoMap() || own.Empty() || own.Overlaps(box)) return;
    const tsinglepoint a = box.Center(), b = own.Center();
    char distance[32];
    std::snprintf(distance, sizeof distance, "%.0f", std::hypot(double(a.x) - b.x, double(a.y) - b.y) / 1000);
    if (map.CurZeml) map.CurZeml->FollowNames();
    const std::string territory =
        map.CurZeml ? " (" + TrimSpaces(map.CurZeml->Code + " " + map.CurZeml->Name) + ")" : "";
    ShowMsgOk(W1251("Кадастралната карта ") + MessageName(map.FileName) + territory +
              W1251(" е прочетена, но е извън горската карта, на около ") + distance + W1251(" km от нея. ") + back);
}

// The maps that drew the territories of the map just read before it, in every document of
// every window, each once.
std::vector<std::string> EarlierMaps(TMapWindow& window, const tafilec& map) {
    std::vector<std::string> names;
    for (TMapWindow* each : window.AllMapWindows()) {
        tafilecollection& docs = each->Child().Files();
        for (int32_t i = 0; i < docs.Count(); ++i)
            for (const std::string& name : docs.Doc(i)->CadFilesReplacedBy(map))
                if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

// A map held by a window with changes not yet saved; none when every window holds it as
// its file has it.
tafilec* UnsavedMap(TMapWindow& window, const std::string& name) {
    for (TMapWindow* each : window.AllMapWindows()) {
        tafilecollection& docs = each->Child().Files();
        for (int32_t i = 0; i < docs.Count(); ++i)
            if (tafilec* map = docs.Doc(i)->FindCadFile(name); map && map->Loaded && !map->Saved) return map;
    }
    return nullptr;
}

// Whether the map file shows one of the territories of the map.
bool ShowsTerritoryOf(const std::string& file, const tafilec& map) {
    tafilec scratch(nullptr, tsinglerect{0, 0, 1000, 1000});
    if (!ReadCadMapAlone(scratch, file).Ok) return false;
    for (tbaseobject* mine : map.Zemls->Items())
        for (tbaseobject* its : scratch.Zemls->Items())
            if (static_cast<const tzeml*>(mine)->Code == static_cast<const tzeml*>(its)->Code) return true;
    return false;
}

// A merged territory keeps what its earlier maps drew: what they hold that the map just read
// does not goes into it, the one map that goes on drawing it (the earlier ones are detached
// once it is). Among them the map file of the new map's name, which the new map is saved
// over; a window that holds it with changes gives them. The message of the first that
// cannot be taken; empty when all were.
std::string TakeEarlierMaps(TMapWindow& window, tafilec& map, const std::vector<std::string>& earlier) {
    std::vector<std::string> files = earlier;
    if (const std::optional<std::string> own = FindFileNoCase(map.FileName); own && ShowsTerritoryOf(*own, map))
        files.push_back(*own);
    for (const std::string& file : files) {
        tcadmapresult added;
        if (tafilec* held = UnsavedMap(window, file)) {
            // Its changes since it was saved are taken as well.
            added = AddCadMapBytes(map, WriteCadMap(*held), file);
        } else {
            added = AddCadMap(map, file);
        }
        if (!added.Ok)
            return W1251("Смесването не е записано: картата ") + MessageName(file) +
                   W1251(" на землището не може да се вземе в новата: ") + added.Message;
    }
    return {};
}

// The maps attached under a name whose file has been written since they were read (the
// map just read saved over the map of its territory) give way, in every window, to what the
// file holds now.
void FollowSavedMaps(TMapWindow& window) {
    for (TMapWindow* each : window.AllMapWindows()) {
        tafilecollection& docs = each->Child().Files();
        for (int32_t i = 0; i < docs.Count(); ++i)
            if (auto* set = dynamic_cast<tafilecs*>(docs.Doc(i)->CadFiles.get())) (void)set->FollowFiles();
    }
}

void RemoveMaps(TMapWindow& window, const std::vector<std::string>& names) {
    for (TMapWindow* each : window.AllMapWindows()) {
        tafilecollection& docs = each->Child().Files();
        for (int32_t i = 0; i < docs.Count(); ++i)
            for (const std::string& name : names)
                docs.Doc(i)->RemoveCadFile(name);
    }
}

} // namespace

void ReadTextImport(TMapWindow& window, ttextimport kind, const std::string& file) {
    tafile* doc = window.Child().CurFile();
    if (!doc) return;
    // What the import tells the user (for points whether the file's coordinates were taken
    // as absolute or as offsets, and the lines refused; else why nothing was read), shown once
    // the gauge has gone and the map is drawn again.
    std::string told;
    const auto tell = [&told](const Status& status) {
        if (!status.ok()) told = status.message();
    };
    // A point list read into a window that holds no map gives its document the reference
    // point; the window takes it as well.
    const bool first = window.Child().HoldsNoMap();
    {
        treading reading(window, file);
        const tbadlinesask others = [&reading](const tlinecheck& check) {
            return reading.Aside([&] { return ReadTheOthers(check); });
        };
        try {
            switch (kind) {
            case tiPoints: {
                std::string taken;
                const Status read = ImportPointsTxt(
                    *doc, file, &reading.Progress(), &taken,
                    [&reading](std::string_view question, const std::vector<std::string>& answers, int preselected) {
                        return reading.Aside([&] { return GetAnswer(question, answers, preselected); });
                    },
                    others);
                told = read.ok() ? taken : taken.empty() ? read.message() : read.message() + "\n" + taken;
                break;
            }
            case tiForest:
                tell(ImportPodTxt(*doc, file, &reading.Progress(), others));
                break;
            case tiZemli:
                tell(ImportZemlTxt(*doc, file, &reading.Progress(), others));
                break;
            case tiAreas:
                tell(ReadAreaFile(*doc, file, others));
                break;
            }
        } catch (const std::exception& e) {
            told = WithTablesUnwound(e.what());
        }
    }
    if (first) window.Child().TakeReferenceOf(*doc);
    if (!told.empty()) ShowMsgOk(told);
}

void AddMapFile(TMapWindow& window, const std::string& file) {
    TMDIChild& child = window.Child();
    tafile* doc = child.CurFile();
    if (!doc) return;
    treading reading(window, file);
    child.ForgetHighlight();
    // Into a window that holds no map the file brings the reference point the window's
    // later maps are read onto.
    const bool first = child.HoldsNoMap();
    try {
        if (AddFile(*doc, file, &reading.Progress(), doc->Origin.X, doc->Origin.Y) && first)
            child.TakeReferenceOf(*doc);
    } catch (const std::exception& e) {
        ShowMsgOk(e.what());
    }
    doc->RecalcBounds();
    child.ZoomToRect(doc->Bounds);
    std::error_code ec;
    const fs::path own = fs::absolute(doc->FileName, ec).parent_path().lexically_normal();
    const fs::path added = fs::absolute(file, ec).parent_path().lexically_normal();
    if (own != added) child.ResetSavedViews();
}

bool ImportCadastre(TMapWindow& window, const QString& caption, const std::string& file, const std::string& target) {
    TMDIChild& child = window.Child();
    tafile* doc = child.CurFile();
    if (!doc) return false;
    std::string mapFile = file;
    // The maps that drew the territories read before, which the map just read takes the
    // place of (replaced, or merged into it).
    std::vector<std::string> earlier;
    std::string otherSystem;
    const bool reading = caption != QStringLiteral("*.a");
    if (reading) {
        treading progress(window, file);
        tafilec cad(&child, tsinglerect{0, 0, 100, 100});
        const bool zem = caption == QStringLiteral("ZEM кадастър");
        // The territory's tables as they were, until the map that goes with them is saved.
        tcadtablesbefore before;
        tcadreading found;
        const bool read = zem ? ImportZemCadastre(cad, file, target, &progress.Progress(), &before, &found)
                              : ImportCadCadastre(cad, file, target, &progress.Progress(), &before, &found);
        if (!read) return false;
        earlier = EarlierMaps(window, cad);
        if (found.Merged) {
            if (const std::string failed = TakeEarlierMaps(window, cad, earlier); !failed.empty()) {
                cad.SettingsKnown = false;
                ShowMsgOk(failed + TablesBackText(before.Restore(&cad)));
                return false;
            }
        }
        const tcadmapresult saved = SaveCadMap(cad, target);
        if (!saved.Ok) {
            cad.SettingsKnown = false; // no map, no settings file
            ShowMsgOk(saved.Message + TablesBackText(before.Restore(&cad)));
            return false;
        }
        if (const Status kept = before.Keep(&cad); !kept.ok()) {
            cad.SettingsKnown = false;
            ShowMsgOk(kept.message());
            return false;
        }
        FollowSavedMaps(window);
        mapFile = target;
        otherSystem = OtherSystemText(file, found.UnknownSystem, cad.CoordSystem, doc->CoordSystem);
    } else if (IsCadMapFileName(file)) {
        // A map that cannot be read whole is not attached: it would make its territories'
        // tables beside it and then draw a part of itself, or nothing.
        const tcadmapresult checked = CheckCadMap(file);
        if (!checked.Ok) {
            ShowMsgOk(W1251("Картата ") + MessageName(file) + W1251(" не е добавена: ") + checked.Message);
            return false;
        }
    }
    // The attached map is named relative to the data folder, as the map file lists it.
    std::error_code ec;
    const fs::path relative = fs::absolute(mapFile, ec)
                                  .lexically_normal()
                                  .lexically_relative(fs::path(Engine().DataFolder).lexically_normal());
    tafilec* attached = doc->AttachCadFile(Utf8ToWin1251(relative.string()), true);
    if (attached) {
        RegisterCadastre(*doc, *attached);
        // A territory read again, replaced or merged, has one map, as the register names one:
        // its earlier maps go, from every document of every window (another window would
        // draw one over the new rows and list it again when its map is saved).
        RemoveMaps(window, earlier);
        if (reading) ShowReadCadastre(child, *doc, *attached, otherSystem);
    }
    doc->Saved = 0;
    child.Redraw();
    return attached != nullptr;
}

bool ReadAgainIntoItsMap(TMapWindow& window, const std::string& map, const std::string& file, bool zem) {
    const std::vector<std::string> territories = ExchangeFileTerritories(file, zem);
    if (territories.empty()) return false;
    std::error_code ec;
    const fs::path wanted = fs::absolute(map, ec).lexically_normal();
    const auto same = [&](const std::string& name) {
        const fs::path other = fs::absolute(name, ec).lexically_normal();
        return other == wanted || fs::equivalent(other, wanted, ec);
    };
    // The current document's own: a map another project attached stays in the way.
    tafile* current = window.Child().CurFile();
    if (!current || !current->FindCadFile(wanted.string())) return false;
    bool attached = false;
    for (TMapWindow* each : window.AllMapWindows()) {
        tafilecollection& docs = each->Child().Files();
        for (int32_t i = 0; i < docs.Count(); ++i) {
            tafile* doc = docs.Doc(i);
            if (same(doc->FileName)) return false;
            const auto* set = dynamic_cast<const tafilecs*>(doc->CadFiles.get());
            for (int32_t k = 0; set && k < set->Count(); ++k) {
                tafilec& held = *set->Item(k);
                if (!same(held.FileName)) continue;
                // A map not read yet names its territories only once it is read.
                (void)tafilecs::LoadOnFirstUse(held);
                const bool shows =
                    std::any_of(held.Zemls->Items().begin(), held.Zemls->Items().end(), [&](tbaseobject* item) {
                        const std::string& code = static_cast<const tzeml*>(item)->Code;
                        return std::find(territories.begin(), territories.end(), code) != territories.end();
                    });
                if (!shows) return false;
                attached = true;
            }
        }
    }
    return attached;
}

} // namespace qm
