/*
 * Holds one cadastral document: lines, texts, signs and points in chains by type, and land
 * territories with up to six contour groups each. SelectZeml or NewGroup has to come before
 * InsertContour and FindContour, which work in the current territory, CurZeml. Insertions set
 * BoundsValid to 0, and RecalcBounds measures the extent again. Reading, importing and saving go
 * through links set from outside, and a call whose link is empty answers with a failure status.
 * The last contour looked up stays in FoundContour for the next lookup.
 */
#include "map/cadastre/afilec.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/feedback.h"
#include "core/filehelpers.h"
#include "core/inifile.h"
#include "core/messagedialogs.h"
#include "core/numtext.h"
#include "core/pointregistry.h"
#include "core/textutil.h"
#include "core/undo.h"
#include "geo/coordsys.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/caditems.h"
#include "map/cadastre/zeml.h"
#include "map/elements/cadid.h"
#include "map/elements/contourops.h"
#include "map/elements/line.h"
#include "map/elements/pnt.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/mdichild.h"
#include "map/nomenclature/nomenclature.h"
#include "map/sheet/ramka.h"
#include "map/stringgrid.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <filesystem>

namespace qm {

// The object is made on the first call and shared by all documents, so setting a link through the
// reference changes it for every one of them.
tcadwindowlinks& CadWindowLinks() {
    static tcadwindowlinks links;
    return links;
}

tcadfilelinks& CadFileLinks() {
    static tcadfilelinks links;
    return links;
}

tcadsketchlinks& CadSketchLinks() {
    static tcadsketchlinks links;
    return links;
}

namespace {

// Where the map's settings keep its sketch template: the sketch settings' own section.
const char* const kSketchSection = "SKICA";
std::string SketchKey() {
    return W1251("скица");
}

} // namespace

// A stored template of 0 or more is kept and put in force through UseTemplate. Without an entry
// the default -1 leads to the template now in force, or stays -1 when there is no link to ask.
void tafilec::ReadSketchTemplate(const MemIniFile& ini) {
    const tcadsketchlinks& links = CadSketchLinks();
    SketchTemplate = ini.ReadInteger(kSketchSection, SketchKey(), -1);
    if (SketchTemplate < 0) {
        SketchTemplate = links.CurrentTemplate ? links.CurrentTemplate() : -1;
    } else if (links.UseTemplate) {
        links.UseTemplate(SketchTemplate);
    }
}

void tafilec::WriteSketchTemplate(MemIniFile& ini) const {
    const tcadsketchlinks& links = CadSketchLinks();
    // The template in force when the map closes: one the user chose while the map was open
    // is the map's from now on.
    const int32_t chosen = links.CurrentTemplate ? links.CurrentTemplate() : SketchTemplate;
    // A negative number means that no template is known; the settings entry is then left as it is.
    if (chosen >= 0) ini.WriteInteger(kSketchSection, SketchKey(), chosen);
}

// When the file's look cannot be taken, the old one is dropped, and FileChanged answers false
// until a later call succeeds.
void tafilec::NoteFileLook() {
    DbfDiskLook look;
    if (DbfLookOf(FileName, look))
        fileLook_ = look;
    else
        fileLook_.reset();
}

bool tafilec::FileChanged() const {
    DbfDiskLook look;
    // A file gone for now changes nothing: what was read stays shown.
    return fileLook_ && DbfLookOf(FileName, look) && look != *fileLook_;
}

// --- Construction and destruction ---

tafilec::tuzchain::tuzchain() = default;
tafilec::tuzchain::~tuzchain() = default;

// The owner may be null, as for the copy that FileCopy makes, so code that reaches the window has
// to test it.
tafilec::tafilec(tmapwindow* owner, const tsinglerect& extent)
    : tlinefile(std::string()), Owner(owner), HomeExtent(extent) {
    Loaded = 0;
    Ready = 0;
    // The given extent counts as valid, so an empty document has a usable extent until something
    // is filed.
    Bounds = extent;
    BoundsValid = 1;
    // Every sign type and point kind needs its tree from the start: InsertUz and InsertPoint use
    // it without a test.
    for (tuzchain& chain : UzChains)
        chain.Tree = std::make_unique<tuztree>();
    PntKinds = std::make_unique<std::array<tpntkind, 53>>();
    for (tpntkind& kind : *PntKinds)
        kind.Tree = std::make_unique<tpnttree>();
    Undo = std::make_unique<tundohistory>(Nom().MaxUndo);
    Scale = Engine().CurrentScale;
    Zemls = std::make_unique<tzemlcollection>();
    Ready = 1;
    Items = std::make_unique<tcaditems>(this);
    Frame = std::make_unique<tramka>();
    Date = std::chrono::system_clock::now();
}

tafilec::~tafilec() {
    Undo.reset();
    Ready = 0;
    // The map's settings: the plan kinds of every territory. Errors are of no consequence
    // to the closing document.
    if (!FileName.empty() && SettingsKnown) {
        // An exception that left a destructor would end the program, so whatever the settings
        // writing throws stops here.
        try {
            const tfilenameparts parts = SplitFileName(FileName);
            // The map's own settings file, whatever the case of its name ("CAD.INI").
            const std::string named = parts.folder + parts.name + ".ini";
            const std::string ini = FindFileNoCase(named).value_or(named);
            // A settings file that does not exist yet passes this test; only one that exists and
            // is locked or read-only is left alone.
            if (!(FileExistsFind(ini) && FileLockedOrReadOnly(ini))) {
                MemIniFile file = MemIniFile::Open(ini);
                Zemls->WritePlanKinds(file);
                WriteSketchTemplate(file);
                (void)file.UpdateFile();
            }
        } catch (const std::exception&) {
        }
    }
    // Has to follow the settings above, since WritePlanKinds still reads the territories.
    Zemls.reset();
    for (tline*& head : LineChains)
        while (head) {
            tline* line = head;
            head = line->Next;
            DisposeLine(line);
        }
    // Each tree outlives the signs of its chain, because a sign keeps a pointer to its tree.
    for (tuzchain& chain : UzChains) {
        while (chain.Head) {
            tuz* sign = chain.Head;
            chain.Head = sign->Next;
            delete sign;
        }
        chain.Tree.reset();
    }
    for (ttext*& head : TextChains)
        while (head) {
            ttext* text = head;
            head = text->Next;
            delete text;
        }
    for (tpntkind& kind : *PntKinds) {
        while (kind.Head) {
            tpnt* point = kind.Head;
            kind.Head = point->Next;
            delete point;
        }
        kind.Tree.reset();
    }
    PntKinds.reset();
    Items.reset();
    Frame.reset();
}

// --- Land territories ---

void tafilec::SelectZeml(std::string_view code) {
    // The code is padded before the search, so the lookup and a new territory use the same form of
    // the key.
    const std::string key = PadEkatte(code);
    tzeml* zeml = Zemls->Find(key);
    if (!zeml) {
        zeml = new tzeml(key, this);
        // The collection owns the territory once it accepts it. If it refuses, the new object is
        // freed and the one already held is used.
        if (Zemls->Insert(zeml) < 0) {
            delete zeml;
            zeml = Zemls->Find(key);
        } else {
            // The cached contour moves to the new territory's first contour of group 1, or to
            // none, so that it does not stay in another territory.
            FoundContour = zeml->Group(1) ? zeml->Group(1)->First() : nullptr;
        }
        BoundsValid = 0;
    }
    CurZeml = zeml;
}

// The first five characters of the name are the territory code, and each call takes the next group
// place. The seventh call raises the count to 7, sets it back to 6 and answers group 6 under the
// name it already has.
tcadgroup* tafilec::NewGroup(std::string_view name) {
    SelectZeml(name.substr(0, 5));
    tzeml& zeml = *CurZeml;
    ++zeml.GroupCount;
    if (zeml.GroupCount >= 7) {
        zeml.GroupCount = 6;
        return zeml.Group(6);
    }
    // Group numbers run from 1 to 6 and the arrays from 0, hence n - 1 below.
    const int32_t n = zeml.GroupCount;
    // A group already in that place keeps its contours and takes the name.
    if (!zeml.Groups[n - 1])
        zeml.Groups[n - 1] = MakeCadGroup(n, name, this, &zeml.ParcelLinks[n - 1], &zeml);
    else
        zeml.Groups[n - 1]->GroupName = std::string(name.substr(0, 10));
    return zeml.Groups[n - 1].get();
}

void tafilec::SetFileName(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    FileName = ec ? path : full.lexically_normal().string();
    // Territories made before the document had a folder open their tables beside it now.
    for (tbaseobject* item : Zemls->Items()) {
        // A territory whose nu table is already there keeps its own folder; the others open their
        // tables from the document's path.
        tzeml& zeml = *static_cast<tzeml*>(item);
        (void)zeml.OpenTables(zeml.Code, zeml.Tables.nu ? zeml.Folder : FileName);
    }
}

void tafilec::RecordTerritoryFailures() {
    for (tbaseobject* item : Zemls->Items())
        if (const Status& status = static_cast<tzeml*>(item)->TablesStatus; !status.ok())
            DrawErrors.Record(status.message());
}

// A hit also makes its territory the current one. Without a hit, both position and CurZeml keep
// their values. The name must match exactly, blanks and case included.
bool tafilec::FindGroupName(std::string_view name, int32_t& position) {
    for (tbaseobject* item : Zemls->Items()) {
        tzeml& zeml = *static_cast<tzeml*>(item);
        for (int32_t n = 1; n <= 6; ++n) {
            const tcadgroup* group = zeml.Group(n);
            if (group && group->GroupName == name) {
                position = n;
                CurZeml = &zeml;
                return true;
            }
        }
    }
    return false;
}

void tafilec::TestTerritoryTables(tfeedback* progress) {
    Zemls->TestTables(progress);
}

void tafilec::CalcTerritoryAreas(bool store) {
    Zemls->CalcAreas(store);
}

// Goes through the territories in their order and, within each, the groups from 1 to 6, passing
// over empty places. The visitor must not add or remove territories during the walk.
void tafilec::ForEachGroup(const std::function<void(tzeml&, tcadgroup&)>& visit) const {
    for (tbaseobject* item : Zemls->Items()) {
        tzeml& zeml = *static_cast<tzeml*>(item);
        for (int32_t n = 1; n <= 6; ++n)
            if (tcadgroup* group = zeml.Group(n)) visit(zeml, *group);
    }
}

// --- Filing ---

void tafilec::InsertLine(tline* line, uint8_t type) {
    line->Type = type;
    line->Next = LineChains[type];
    LineChains[type] = line;
    // Replaces the levels the line came with by those of its type; DetermineLevels may refine them
    // later.
    line->Levels = Nom().LineTypes[type].Levels;
    BoundsValid = 0;
}

void tafilec::InsertText(ttext* text, int32_t type) {
    // The range is checked before the cast to a byte: 300 is filed as type 1, whereas the cast
    // alone would make it 44. Type 0 is accepted, but the text then keeps its own StyleRec.
    if (type > 250 || type < 0) type = 1;
    if (type != 0) text->StyleRec = &TextStyleOf(static_cast<uint8_t>(type));
    text->Type = static_cast<uint8_t>(type);
    text->Next = TextChains[type];
    TextChains[type] = text;
    BoundsValid = 0;
    Saved = 0;
}

bool tafilec::InsertUz(tuz* sign, int32_t type) {
    if (type < 0 || type > 1510) type = 2;
    tuzchain& chain = UzChains[type];
    // The tree is asked first and the chain changed only after it accepts, so both hold the same
    // signs. On false nothing was changed and the sign remains the caller's. A type outside
    // 0..1510 is filed under 2.
    if (sign->Tree == chain.Tree.get() || !chain.Tree->Add(sign)) return false;
    sign->Next = chain.Head;
    chain.Head = sign;
    sign->Type = static_cast<uint16_t>(type);
    BoundsValid = 0;
    Saved = 0;
    return true;
}

bool tafilec::InsertPoint(tpnt* point, int32_t kind) {
    if (kind < 0 || kind > 52) kind = 2;
    tpntkind& entry = (*PntKinds)[kind];
    // The same order as in InsertUz: a point refused by the tree never reaches the chain and stays
    // with the caller.
    if (point->Tree == entry.Tree.get() || !entry.Tree->Add(point)) return false;
    point->Next = entry.Head;
    entry.Head = point;
    point->Kind = static_cast<uint8_t>(kind);
    BoundsValid = 0;
    Saved = 0;
    return true;
}

void tafilec::UnlinkText(ttext* text) {
    if (!text || text->Type > 250) return;
    // The link is the place that holds the pointer, either the chain head or some text's Next, so
    // the first text needs no case of its own. The text is only taken out, not freed.
    ttext** link = &TextChains[text->Type];
    while (*link && *link != text)
        link = &(*link)->Next;
    if (*link) *link = text->Next;
    BoundsValid = 0;
}

bool tafilec::InsertContour(int32_t n, tcontour* contour) {
    // On false the contour was not touched and still belongs to the caller. The group must already
    // exist; NewGroup makes it.
    if (!CurZeml || n < 1 || n > 6 || !CurZeml->Group(n)) return false;
    tcadgroup* group = CurZeml->Group(n);
    contour->Kind = n;
    contour->Group = group;
    contour->Levels = Nom().Layers[n - 1].LevelMask;
    group->Members->Insert(contour);
    BoundsValid = 0;
    Saved = 0;
    return true;
}

void tafilec::RemoveContour(tcontour* contour) {
    if (!contour || !contour->Group) return;
    contour->Group->Members->Delete(contour);
    contour->GroupIndex = -1;
    // FindContourCached would otherwise go on answering with the removed contour.
    if (FoundContour == contour) FoundContour = nullptr;
    if (PickedContour == contour) PickedContour = nullptr;
    BoundsValid = 0;
}

// --- Lookups and counts ---

bool tafilec::FindContour(std::string_view number, int32_t n, int32_t objectNo, tcontour*& contour) {
    // The search stays within the current territory; when none is selected, nothing is found.
    if (!CurZeml) return false;
    const tcadgroup* group = CurZeml->Group(n);
    return group && group->FindByNumber(TrimSpaces(number), objectNo, contour);
}

bool tafilec::FindContourCached(int32_t n, std::string_view number, int32_t objectNo) {
    // Blanks around the numbers do not count, so a contour named "  12" serves a request for "12"
    // without a search. The kind and the object number must agree as well.
    if (FoundContour && FoundContour->Kind == n && TrimSpaces(FoundContour->Name) == TrimSpaces(number) &&
        FoundContour->ObjectNo == objectNo)
        return true;
    tcontour* found = nullptr;
    const bool ok = FindContour(number, n, objectNo, found);
    // A failed search empties the cache, so FoundContour never shows a contour from an earlier
    // request as the result of this one.
    FoundContour = ok ? found : nullptr;
    return ok;
}

int32_t tafilec::CountLines() const {
    int32_t n = 0;
    for (const tline* head : LineChains)
        for (const tline* line = head; line; line = line->Next)
            ++n;
    return n;
}

int32_t tafilec::CountTexts() const {
    int32_t n = 0;
    for (const ttext* head : TextChains)
        for (const ttext* text = head; text; text = text->Next)
            ++n;
    return n;
}

int32_t tafilec::CountContours() const {
    int32_t n = 0;
    ForEachGroup([&](tzeml&, tcadgroup& group) { n += group.Members->Count(); });
    return n;
}

void tafilec::DetermineLevels(bool fromTypes, tfeedback* progress) {
    const tnomenclature& nom = Nom();
    int32_t typed = 0;
    if (fromTypes) {
        for (int type = 1; type < LineTypeCount; ++type)
            for (tline* line = LineChains[type]; line; line = line->Next) {
                // Of the line's own bits only 0x10 survives: type levels 4 and line levels 0x18
                // give 0x14. A bit 8 from an earlier run therefore goes unless the type has it. A
                // mask of 0 leaves the line as it was.
                const uint16_t mask = nom.LineTypes[type].Levels | (line->Levels & 0x10);
                if (mask != 0) line->Levels = mask;
                ++typed;
            }
    }
    if (progress) {
        progress->SetCaption(W1251("Определяне на нивата"));
        progress->Reset(typed + CountContours() + CountLines());
    }
    // The parcel count of a line reads the contours' kind letters.
    ForEachGroup([&](tzeml&, tcadgroup& group) {
        for (int32_t i = 0; i < group.Members->Count(); ++i) {
            group.Members->Member(i)->LoadCadAttributes();
            if (progress) progress->StepBy(1);
        }
    });
    for (int type = 1; type < LineTypeCount; ++type)
        for (tline* line = LineChains[type]; line; line = line->Next) {
            if (progress) progress->StepBy(1);
            // Only lines with bit 4 are examined. One with levels 4 that counts exactly one
            // parcel, or is mixed, ends with 12; this step never takes bit 8 away.
            if (!(line->Levels & 4)) continue;
            bool mixed = false;
            if (CountParcels(*line, mixed) == 1 || mixed) line->Levels |= 8;
        }
    for (int type = 1; type < TextTypeCount; ++type)
        for (ttext* text = TextChains[type]; text; text = text->Next)
            text->Levels = nom.TextTypes[type].Levels;
}

void tafilec::LinkInnerContours() {
    // CurZeml follows the loop over the territories and is put back at the end, so the caller's
    // selection survives.
    tzeml* previous = CurZeml;
    for (tbaseobject* item : Zemls->Items()) {
        tzeml& zeml = *static_cast<tzeml*>(item);
        CurZeml = &zeml;
        for (int32_t n = 1; n <= 6; ++n) {
            tcadgroup* group = zeml.Group(n);
            if (!group) continue;
            // All lists of the group are emptied before any is filled. In a single pass, emptying
            // a later contour's list would lose the holes already entered there. The lists do not
            // own their contours.
            for (int32_t i = 0; i < group->Members->Count(); ++i) {
                tcontour* c = group->Members->Member(i);
                if (!c->InnerContours) c->InnerContours = std::make_unique<tnofreecollection>(2, 2);
                c->InnerContours->DeleteAll();
            }
            for (int32_t i = 0; i < group->Members->Count(); ++i) {
                tcontour* c = group->Members->Member(i);
                if (!c->InnerRefs) continue;
                for (int32_t k = 0; k < c->InnerRefs->Count(); ++k) {
                    const std::string& second = c->InnerRefs->Item(k)->Second;
                    tcontour* container = nullptr;
                    // The second number names the surrounding contour, looked up in the same group
                    // with object number 0. A contour that finds itself is not entered as its own
                    // hole.
                    if (IsHoleOf(*c, second) && group->FindByNumber(second, 0, container) && container != c)
                        container->InnerContours->Insert(c);
                }
            }
        }
    }
    CurZeml = previous;
}

// --- Contour tables and showing a contour ---

void tafilec::FillContourGrid(int32_t n, tstringgrid& grid, bool all, int32_t objectNo, int64_t number) {
    const std::string text = Int64ToStrW(number, 10);
    grid.SetColCount(4);
    grid.SetRowCount(2);
    grid.SetCell(0, 0, W1251("№ по ред"));
    grid.SetCell(1, 0, W1251("№ на точка"));
    grid.SetCell(2, 0, "      X");
    grid.SetCell(3, 0, "      Y");
    grid.SetDefaultRowHeight(grid.TextHeight("Y") + 2);
    if (FindContourCached(n, text, objectNo)) {
        tcontour* contour = FoundContour;
        double originX = OriginX, originY = OriginY;
        // For a map held coarsely, the coordinates come from a copy read from the file. If the
        // copy or the contour in it cannot be had, the contour in memory is shown instead.
        if (tafilec* file = HeldCoarsely && CurZeml ? FileCopy() : nullptr) {
            const tzeml* zeml = file->Zemls->Find(PadEkatte(CurZeml->Code));
            const tcadgroup* group = zeml ? zeml->Group(n) : nullptr;
            tcontour* exact = nullptr;
            if (group && group->FindByNumber(TrimSpaces(text), objectNo, exact)) {
                contour = exact;
                // The points are offsets, so the origin has to come from the same document as the
                // contour.
                originX = file->OriginX;
                originY = file->OriginY;
            }
        }
        contour->PointsToGrid(grid, all, false, originX, originY);
        ShowContourByText(n, text, objectNo, false);
        return;
    }
    // Nothing was found: row 1 is blanked so that values of the previous contour do not remain.
    for (int32_t col = 0; col < 4; ++col)
        grid.SetCell(col, 1, {});
}

tafilec* tafilec::FileCopy() {
    // The copy is read again whenever the file is another: renamed (a conversion saves the
    // map under the new system's name) or written again (by another program), which moves
    // its date or its size.
    std::error_code ec;
    // Without a date or a size no key can be made, and the answer is none. The copy stays owned by
    // this document, and a pointer to it holds only until a later call drops it.
    const auto date = std::filesystem::last_write_time(FileName, ec);
    if (ec) return nullptr;
    const uintmax_t size = std::filesystem::file_size(FileName, ec);
    if (ec) return nullptr;
    // The line breaks keep the parts apart; otherwise date 12 with size 3 and date 1 with size 23
    // would give the same key.
    const std::string key =
        FileName + "\n" + std::to_string(date.time_since_epoch().count()) + "\n" + std::to_string(size);
    if (fileCopy_ && fileCopyKey_ == key) return fileCopy_.get();
    // The old copy goes before the new reading, so a failure leaves no copy of an outdated file
    // behind. The old key then does no harm, because a match also needs a copy.
    fileCopy_.reset();
    const tcadfilelinks& links = CadFileLinks();
    if (!links.ReadAlone) return nullptr;
    auto copy = std::make_unique<tafilec>(nullptr, tsinglerect{0, 0, 1000, 1000});
    if (!links.ReadAlone(*copy, FileName).ok()) return nullptr;
    fileCopy_ = std::move(copy);
    fileCopyKey_ = key;
    return fileCopy_.get();
}

bool tafilec::ShowContour(int32_t n, bool select, int32_t objectNo, int64_t number) {
    const bool found = FindContourCached(n, Int64ToStrW(number, 10), objectNo);
    // The answer tells whether the contour was found, even when there is no window to show it in.
    if (found && Owner) Owner->ShowCurCadContour(select);
    return found;
}

bool tafilec::ShowContourByText(int32_t n, std::string_view number, int32_t objectNo, bool select) {
    // The text becomes a number here, and ShowContour turns it back into text, so the lookup gets
    // the same form whichever of the two was called.
    return ShowContour(n, select, objectNo, CadNumberOf(number));
}

// --- Reading, saving and extent ---

Result<tcadfilereport> tafilec::LoadFromFile(const std::string& fileName, tfeedback* progress, int) {
    const tcadfilelinks& links = CadFileLinks();
    if (links.Load) return links.Load(*this, fileName, progress);
    // Marked as loaded although nothing was read, so the document does not count as still waiting
    // for its first reading.
    Loaded = 1;
    return Status(1,
                  W1251("Двоичният кадастрален формат на файла ") + MessageName(fileName) + W1251(" още не се чете."));
}

Result<tcadfilereport> tafilec::ImportCad(const std::string& fileName, tfeedback* progress, bool silent, int option) {
    const tcadfilelinks& links = CadFileLinks();
    if (links.ImportCad) return links.ImportCad(*this, fileName, progress, silent, option);
    return Status(1, W1251("Вносът на файла ") + MessageName(fileName) + W1251(" още не е възможен."));
}

Result<tcadfilereport> tafilec::ImportZem(const std::string& fileName, tfeedback* progress, int option) {
    const tcadfilelinks& links = CadFileLinks();
    if (links.ImportZem) return links.ImportZem(*this, fileName, progress, option);
    return Status(1, W1251("Вносът на кадастъра от файла ") + MessageName(fileName) + W1251(" още не е възможен."));
}

void tafilec::OpenZemls(tfeedback* progress) {
    for (tbaseobject* item : Zemls->Items()) {
        tzeml& zeml = *static_cast<tzeml*>(item);
        (void)zeml.ReopenTables(FileName);
        if (progress) progress->StepBy(0);
    }
}

int Zone1970OfRect(const tsinglerect& extent, double refX, double refY) {
    // The extent holds offsets, so the reference point is added first. If the Left/Top corner lies
    // in no zone (0), the Right/Bottom corner decides; 0 comes back only when both fail.
    const int first = Zone1970OfPoint(extent.Left + refX, extent.Top + refY);
    if (first != 0) return first;
    return Zone1970OfPoint(extent.Right + refX, extent.Bottom + refY);
}

Result<tcadfilereport> tafilec::SaveToFile(const std::string& fileName, bool backup) {
    const tcadfilelinks& links = CadFileLinks();
    if (links.Save) return links.Save(*this, fileName, backup);
    return Status(1,
                  W1251("Двоичният кадастрален формат на файла ") + MessageName(fileName) + W1251(" още не се пише."));
}

void ShowCadFileOutcome(const Result<tcadfilereport>& outcome) {
    if (!outcome.ok()) {
        const std::string& message = outcome.status().message();
        // A failure without a message is shown to nobody; OpenByExt answers this way for an
        // existing drawing.
        if (message.empty()) return;
        if (outcome.status().code() == CadFileConfirm)
            ShowConfirmOk(message);
        else
            ShowMessageBg(message);
        return;
    }
    // The warnings of a success are joined into a single message, one to a line, and without
    // warnings nothing appears.
    std::string text;
    for (const std::string& line : outcome.value().Warnings)
        text += (text.empty() ? "" : "\n") + line;
    if (!text.empty()) ShowMessageBg(text);
}

Result<tcadfilereport> tafilec::OpenByExt(const std::string& fileName, tfeedback* progress, int option) {
    // The document is marked as not ready while it is being filled; success and failure alike
    // reach the line that sets it back.
    Ready = 0;
    const tfilenameparts parts = SplitFileName(fileName);
    std::string ext = parts.extension;
    // Upper case lets ".cad" and ".CAD" take the same branch. The cast is needed because toupper
    // is undefined for negative values, which a signed char gives for bytes above 127.
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Result<tcadfilereport> result = tcadfilereport{};
    if (ext == ".A" || ext == ".BAK" || ext == ".REC") {
        result = LoadFromFile(fileName, progress, 0);
    } else if (ext == ".CAD") {
        result = ImportCad(fileName, progress, false, 0);
    } else if (ext == ".ZEM") {
        result = ImportZem(fileName, progress, option);
    } else if (ext == ".DXF") {
        // Nothing is read from a drawing: the document only takes its name, and the answer
        // is a failure without a message.
        if (FileExistsFind(fileName)) {
            // "plan.dxf" gives the document the name "plan.a", so a later save does not go to the
            // drawing.
            SetFileName(parts.folder + parts.name + ".a");
            result = Status(1, std::string());
        } else {
            result = Status(1, W1251("Файлът:") + MessageName(fileName) + W1251(" не е намерен"));
        }
    } else {
        // The code CadFileConfirm makes ShowCadFileOutcome use its confirmation box instead of the
        // plain message.
        result = Status(CadFileConfirm, W1251("Грешен файл ") + ext);
    }
    Ready = 1;
    return result;
}

void tafilec::RecalcBounds(const std::function<bool(const tmapobject&)>& filter, bool expanded) {
    // The box starts inside out, so the first element sets all four sides: a point (5, 7) gives 5,
    // 7, 5, 7.
    tsinglerect box{1e30f, 1e30f, -1e30f, -1e30f};
    bool any = false;
    auto take = [&](const tsinglerect& r) {
        box.Left = std::min(box.Left, r.Left);
        box.Top = std::min(box.Top, r.Top);
        box.Right = std::max(box.Right, r.Right);
        box.Bottom = std::max(box.Bottom, r.Bottom);
        any = true;
    };
    auto point = [&](float x, float y) { take({x, y, x, y}); };
    auto passes = [&](const tmapobject& element) { return !filter || filter(element); };
    for (tline* head : LineChains)
        for (tline* line = head; line; line = line->Next) {
            // A line without vertices has no place; the bounds slot would give it one, and
            // would re-lay a one-point line on every call.
            if (!passes(*line) || line->PointCount() == 0) continue;
            if (line->PointCount() > 1) {
                line->CalcBounds();
            } else {
                const tsinglepoint p = line->FirstPoint();
                line->Bounds = {p.x, p.y, p.x, p.y};
            }
            take(line->Bounds);
        }
    for (tpntkind& kind : *PntKinds)
        for (tpnt* p = kind.Head; p; p = p->Next) {
            if (!passes(*p)) continue;
            // The element's own bounds are refreshed even when only its position goes into the
            // box.
            p->CalcBounds();
            if (expanded)
                take(p->Bounds);
            else
                point(static_cast<float>(p->X), static_cast<float>(p->Y));
        }
    for (ttext* head : TextChains)
        for (ttext* text = head; text; text = text->Next) {
            // An empty text is left out only when a filter is given; without one its position
            // still counts.
            if (filter && (!filter(*text) || text->Text.empty())) continue;
            if (expanded) {
                text->CalcBounds();
                // The expanded extent adds the text's lower edge at its own X; its width is not
                // taken into account.
                point(text->X, text->Bounds.Bottom);
            }
            point(text->X, text->Y);
        }
    for (tuzchain& chain : UzChains)
        for (tuz* sign = chain.Head; sign; sign = sign->Next) {
            if (!passes(*sign)) continue;
            sign->CalcBounds();
            if (expanded)
                take(sign->Bounds);
            else
                point(sign->X, sign->Y);
        }
    ForEachGroup([&](tzeml&, tcadgroup& group) {
        for (int32_t i = 0; i < group.Members->Count(); ++i) {
            const tcontour& c = *group.Members->Member(i);
            if (!passes(c)) continue;
            // A contour adds only its label positions here; the lines were measured in their own
            // chains above.
            point(c.LabelX, c.LabelY);
            if (group.Number != 1) continue;
            // A coordinate within 0.1 of zero means that the label has no place: 0.05 is skipped,
            // -250 counts. Without this test an unset label would pull the extent towards the
            // origin.
            if (IsSgrada(c) && std::fabs(c.Label2X) > 0.1f) point(c.Label2X, c.Label2Y);
            if ((IsSgradaNumber(c.Name) || IsImotNumber(c.Name)) && std::fabs(c.Label3X) > 0.1f)
                point(c.Label3X, c.Label3Y);
        }
    });
    // With nothing measured, the inside-out box must not get out, so a square of 1000 by 1000
    // stands in for it.
    Bounds = any ? box : tsinglerect{0, 0, 1000, 1000};
    BoundsValid = 1;
}

} // namespace qm
