/*
 * Saves and restores window placements: each item reads and writes its own section of a
 * MemIniFile, and the list functions run the items in order. Load checks a placement against the
 * screen, ApplyToForm puts it on a form, ReadFromForm takes it back, and Save writes it out or
 * removes its keys. Derived items call the base version first and then handle their own extra
 * values. Width carries the state for all of them: 0 or below means no usable placement, and
 * Stored decides whether the placement keys are written.
 */
#include "core/stateitem.h"

#include "core/engine.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace qm {

void SaveStateList(const StateList& list, MemIniFile& ini) {
    for (const auto& item : list)
        item->Save(ini);
}

void LoadStateList(const StateList& list, const MemIniFile& ini) {
    for (const auto& item : list)
        item->Load(ini);
}

tstateitem* FindStateItem(const StateList& list, std::string_view section) {
    for (const auto& item : list)
        if (SameTextAnsi(item->section, section)) return item.get();
    return nullptr;
}

namespace {

// The section goes with its last key. Derived items delete their keys after the base has deleted
// its own, so the call that empties the section is the one that erases it.
void DeleteKeys(MemIniFile& ini, const std::string& section, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        ini.DeleteKey(section, key);
    if (ini.ReadSection(section).empty()) ini.EraseSection(section);
}

} // namespace

// A form that never had a placement (never opened, or only ever at a rectangle dropped in
// an earlier run) writes nothing: the file keeps real placements only.
void twinstate::Save(MemIniFile& ini) {
    if (!Stored()) {
        DeleteKeys(ini, section, {"left", "top", "height", "width", "state"});
        return;
    }
    ini.WriteInteger(section, "left", left);
    ini.WriteInteger(section, "top", top);
    ini.WriteInteger(section, "height", height);
    ini.WriteInteger(section, "width", width);
    ini.WriteInteger(section, "state", state);
}

bool twinstate::Stored() const {
    return width > 0 || dropped_;
}

void twinstate::Load(const MemIniFile& ini) {
    // The current value is passed as the default, so a missing key leaves the field alone.
    // Validate must come last, since it needs all four bounds.
    left = ini.ReadInteger(section, "left", left);
    top = ini.ReadInteger(section, "top", top);
    height = ini.ReadInteger(section, "height", height);
    width = ini.ReadInteger(section, "width", width);
    state = static_cast<uint8_t>(ini.ReadInteger(section, "state", state));
    Validate();
}

// Only a usable placement is tested: one that is unusable already (the default width
// -492, or -1 from an earlier run) keeps its value.
void twinstate::Validate() {
    if (width <= 0) return;
    const int64_t screenWidth = Engine().ScreenWidth;
    const int64_t screenHeight = Engine().ScreenHeight;
    // The sums are 64-bit, so extreme values from the file cannot overflow. On a screen 1080 high,
    // top 900 and height 378 give a bottom of 1278, so width becomes -1.
    const int64_t bottom = int64_t{top} + height;
    if (bottom < 0 || bottom > screenHeight) width = -1;
    const int64_t right = int64_t{left} + width;
    if (right < 0 || right > screenWidth) width = -1;
    if (height <= 0) width = -1;
    // Reached only when a positive width was loaded. If -1 is then saved, the next run returns
    // early above, dropped_ stays false and, unless the form supplies a new rectangle, Save
    // removes the keys.
    dropped_ = width <= 0;
}

void twinstate::ApplyToForm(tplacementform& form) const {
    if (width <= 0) return;
    form.SetBounds(left, top, height, width);
    form.SetWindowState(state);
}

void twinstate::ReadFromForm(const tplacementform& form) {
    state = form.WindowState();
    // A minimised or maximised form keeps the rectangle already held; with the default width of
    // -492 that leaves nothing stored, so its state is not saved either.
    if (state == 0) form.GetBounds(left, top, height, width);
}

void twinstatetab::Save(MemIniFile& ini) {
    twinstate::Save(ini);
    if (Stored())
        ini.WriteInteger(section, "tab", tab);
    else
        DeleteKeys(ini, section, {"tab"});
}

void twinstatetab::Load(const MemIniFile& ini) {
    twinstate::Load(ini);
    tab = ini.ReadInteger(section, "tab", tab);
}

void twinstatetab::ApplyToForm(tplacementform& form, tplacementpages& pages) const {
    twinstate::ApplyToForm(form);
    // The tab comes from the file and may not match the form's pages, so it is range-checked: with
    // 3 pages only 0 to 2 are applied.
    if (width > 0 && tab >= 0 && tab < pages.PageCount()) pages.SetActivePage(tab);
}

void twinstatetab::ReadFromForm(const tplacementform& form, const tplacementpages& pages) {
    twinstate::ReadFromForm(form);
    tab = pages.ActivePage();
}

void twinstateall::Save(MemIniFile& ini) {
    twinstatetab::Save(ini);
    if (Stored())
        ini.WriteBool(section, "showall", showall);
    else
        DeleteKeys(ini, section, {"showall"});
}

void twinstateall::Load(const MemIniFile& ini) {
    twinstatetab::Load(ini);
    showall = ini.ReadBool(section, "showall", showall);
}

void twinstateall::ApplyToForm(tplacementform& form, tplacementpages& pages, bool /*showAll*/) const {
    twinstatetab::ApplyToForm(form, pages);
}

void twinstateall::ReadFromForm(const tplacementform& form, const tplacementpages& pages, bool showAll) {
    twinstatetab::ReadFromForm(form, pages);
    showall = showAll;
}

// A negative count becomes 0; cast straight to size_t it would turn into a huge size.
twinstategrid::twinstategrid(std::string sectionName, int32_t columns1, int32_t columns2)
    : twinstate(std::move(sectionName)), widths1(static_cast<std::size_t>(std::max(columns1, 0)), 0),
      widths2(static_cast<std::size_t>(std::max(columns2, 0)), 0) {}

namespace {

std::string ColumnKey(const char* prefix, std::size_t index) {
    return prefix + std::to_string(index);
}

void ApplyWidths(const std::vector<int32_t>& widths, tplacementgrid* grid) {
    if (!grid) return;
    // Only columns known to both sides are touched: 9 kept widths on a grid of 7 columns can set
    // the first 7.
    const std::size_t count = std::min(widths.size(), static_cast<std::size_t>(std::max(grid->ColumnCount(), 0)));
    for (std::size_t i = 0; i < count; ++i)
        if (widths[i] > 0) grid->SetColumnWidth(static_cast<int32_t>(i), widths[i]);
}

void ReadWidths(std::vector<int32_t>& widths, const tplacementgrid* grid) {
    if (!grid) return;
    const std::size_t count = std::min(widths.size(), static_cast<std::size_t>(std::max(grid->ColumnCount(), 0)));
    for (std::size_t i = 0; i < count; ++i)
        widths[i] = grid->ColumnWidth(static_cast<int32_t>(i));
}

// A list with no width above 0 keeps every design width: it writes no keys.
void SaveWidths(MemIniFile& ini, const std::string& section, const char* prefix, const std::vector<int32_t>& widths) {
    // One positive width is enough to write the whole list, zeros included; ApplyWidths skips
    // those zeros on the next run.
    const bool any = std::any_of(widths.begin(), widths.end(), [](int32_t w) { return w > 0; });
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (any)
            ini.WriteInteger(section, ColumnKey(prefix, i), widths[i]);
        else
            ini.DeleteKey(section, ColumnKey(prefix, i));
    }
    if (ini.ReadSection(section).empty()) ini.EraseSection(section);
}

} // namespace

void twinstategrid::Save(MemIniFile& ini) {
    twinstate::Save(ini);
    SaveWidths(ini, section, "dbg1cw", widths1);
    SaveWidths(ini, section, "dbg2cw", widths2);
    // With both lists empty, later reads, loads and saves of this item no longer touch the widths
    // or their keys.
    widths1.clear();
    widths2.clear();
}

void twinstategrid::Load(const MemIniFile& ini) {
    twinstate::Load(ini);
    // Unlike the placement fields, a missing width key gives 0, not the current value.
    for (std::size_t i = 0; i < widths1.size(); ++i)
        widths1[i] = ini.ReadInteger(section, ColumnKey("dbg1cw", i), 0);
    for (std::size_t i = 0; i < widths2.size(); ++i)
        widths2[i] = ini.ReadInteger(section, ColumnKey("dbg2cw", i), 0);
}

void twinstategrid::ApplyToForm(tplacementform& form, tplacementgrid* grid1, tplacementgrid* grid2) const {
    twinstate::ApplyToForm(form);
    ApplyWidths(widths1, grid1);
    ApplyWidths(widths2, grid2);
}

void twinstategrid::ReadFromForm(const tplacementform& form, const tplacementgrid* grid1, const tplacementgrid* grid2) {
    twinstate::ReadFromForm(form);
    ReadWidths(widths1, grid1);
    ReadWidths(widths2, grid2);
}

// The names double as ini section names, so changing one abandons the placement stored under the
// old name. fprojcad keeps 9 and 5 widths: keys dbg1cw0 to dbg1cw8 and dbg2cw0 to dbg2cw4.
void RegisterFormPlacements(StateList& list) {
    for (const char* name : {"fEditTrans", "fEditTransPoint", "fOtdeli", "fPerson", "fSearchDV", "fSearchEdit",
                             "fSearchEditCad", "fTarsene", "fZeml", "fallsearch", "fchooseotd", "fchoosepod",
                             "fgreditotdel", "fgreditpod", "fsetprint", "podotdelDlg"})
        RegisterStateItem<twinstate>(list, name);
    for (const char* name : {"fErrlist", "fPodotdeli", "fSearch", "fSearchAll", "foptions"})
        RegisterStateItem<twinstatetab>(list, name);
    for (const char* name : {"fImoti", "fSgradi"})
        RegisterStateItem<twinstateall>(list, name);
    RegisterStateItem<twinstategrid>(list, "fprojcad", 9, 5);
}

} // namespace qm
