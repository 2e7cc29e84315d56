// Settings items: small named records that keep state from one run of the program to the
// next, each in its own section of the main settings file. The form placements (where a
// window was, its window state, its open tab page, its show-everything switch, the column
// widths of its grids) are such items. The main window loads every registered item with
// LoadStateList when it reads the settings file and stores them with SaveStateList when
// it writes the file; an item only knows its section.
//
// Placements are screen pixels: left and top of the window, its height and width. A width
// of 0 or below means "nothing usable stored": the form keeps its design placement.
//
// Main thread only.
#pragma once

#include "core/inifile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

// What a placement needs of a window. Implemented over a Qt widget in core/qt.
class tplacementform {
public:
    virtual ~tplacementform() = default;
    // The normal (not minimised or maximised) rectangle, screen pixels.
    virtual void GetBounds(int32_t& left, int32_t& top, int32_t& height, int32_t& width) const = 0;
    // Set in this order: left, top, height, width.
    virtual void SetBounds(int32_t left, int32_t top, int32_t height, int32_t width) = 0;
    // 0 normal, 1 minimised, 2 maximised.
    virtual uint8_t WindowState() const = 0;
    virtual void SetWindowState(uint8_t state) = 0;
};

// A page control: its pages and the active one (0-based).
class tplacementpages {
public:
    virtual ~tplacementpages() = default;
    virtual int32_t PageCount() const = 0;
    virtual int32_t ActivePage() const = 0;
    virtual void SetActivePage(int32_t index) = 0;
};

// A data grid's columns and their widths in pixels.
class tplacementgrid {
public:
    virtual ~tplacementgrid() = default;
    virtual int32_t ColumnCount() const = 0;
    virtual int32_t ColumnWidth(int32_t column) const = 0;
    virtual void SetColumnWidth(int32_t column, int32_t width) = 0;
};

// The base of every settings item. Section: the name of its ini section (Windows-1251),
// by convention the name of the form it serves.
class tstateitem {
public:
    explicit tstateitem(std::string sectionName) : section(std::move(sectionName)) {}
    virtual ~tstateitem() = default;
    tstateitem(const tstateitem&) = delete;
    tstateitem& operator=(const tstateitem&) = delete;

    // Writes the item's keys into its section.
    virtual void Save(MemIniFile& ini) = 0;
    // Reads them back; a missing key leaves its field as it is.
    virtual void Load(const MemIniFile& ini) = 0;

    std::string section;
};

// The items in creation order. The list owns them: clearing it frees every item.
using StateList = std::vector<std::unique_ptr<tstateitem>>;

// Creates an item, appends it to the list that owns it and returns it. The reference stays
// valid while the list holds the item (the list keeps pointers, so it may grow).
template <class Item, class... Args> Item& RegisterStateItem(StateList& list, Args&&... args) {
    auto item = std::make_unique<Item>(std::forward<Args>(args)...);
    Item& result = *item;
    list.push_back(std::move(item));
    return result;
}

// Save of every item, in list order.
void SaveStateList(const StateList& list, MemIniFile& ini);
// Load of every item, in list order.
void LoadStateList(const StateList& list, const MemIniFile& ini);

// The first item of the section (names compared without regard to case), or null.
tstateitem* FindStateItem(const StateList& list, std::string_view section);
template <class Item> Item* FindStateItemAs(const StateList& list, std::string_view section) {
    return dynamic_cast<Item*>(FindStateItem(list, section));
}

// The placement of one form. Keys "left", "top", "height", "width", "state".
class twinstate : public tstateitem {
public:
    explicit twinstate(std::string sectionName) : tstateitem(std::move(sectionName)) {}

    // Writes the five keys when the item holds a placement (Stored); otherwise removes them,
    // so that forms never opened leave no section in the file.
    void Save(MemIniFile& ini) override;
    // Reads the five keys, then drops a placement that does not fit the screen
    // (Engine().ScreenWidth x ScreenHeight) by setting width to -1.
    void Load(const MemIniFile& ini) override;
    // A usable placement, or one read in this run and dropped for not fitting the screen
    // (written back with width -1 and its other keys as they were).
    bool Stored() const;

    // Sets the form's rectangle and then its window state, when width > 0.
    void ApplyToForm(tplacementform& form) const;
    // Keeps the window state, and the rectangle only when the state is normal.
    void ReadFromForm(const tplacementform& form);

    int32_t height = 378;
    int32_t width = -492;
    int32_t top = 0;
    int32_t left = 0;
    uint8_t state = 0;

protected:
    void Validate();

private:
    bool dropped_ = false;
};

// Adds the active page of the form's page control (key "tab").
class twinstatetab : public twinstate {
public:
    using twinstate::twinstate;

    void Save(MemIniFile& ini) override;
    void Load(const MemIniFile& ini) override;

    // twinstate's placement; then, when width > 0 and tab is a page of pages, that page.
    void ApplyToForm(tplacementform& form, tplacementpages& pages) const;
    void ReadFromForm(const tplacementform& form, const tplacementpages& pages);

    int32_t tab = 0;
};

// Adds the form's show-everything switch (boolean key "showall").
class twinstateall : public twinstatetab {
public:
    using twinstatetab::twinstatetab;

    void Save(MemIniFile& ini) override;
    void Load(const MemIniFile& ini) override;

    // As twinstatetab; the switch is the form's to apply (it is not set here).
    void ApplyToForm(tplacementform& form, tplacementpages& pages, bool showAll) const;
    void ReadFromForm(const tplacementform& form, const tplacementpages& pages, bool showAll);

    bool showall = false;
};

// Adds the column widths of the form's two data grids ("dbg1cw0", "dbg1cw1", ... and
// "dbg2cw0", ...). The number of widths kept per grid is fixed at construction.
class twinstategrid : public twinstate {
public:
    twinstategrid(std::string section, int32_t columns1, int32_t columns2);

    // Writes the widths and then empties both lists: saving is the item's last use in a run.
    void Save(MemIniFile& ini) override;
    void Load(const MemIniFile& ini) override;

    // twinstate's placement; then, whatever that did, every kept width above 0 for the
    // columns both the grid and the list have. Either grid may be null.
    void ApplyToForm(tplacementform& form, tplacementgrid* grid1, tplacementgrid* grid2) const;
    void ReadFromForm(const tplacementform& form, const tplacementgrid* grid1, const tplacementgrid* grid2);

    std::vector<int32_t> widths1;
    std::vector<int32_t> widths2;
};

// Creates the placement items of the program's forms, in the order of their units.
void RegisterFormPlacements(StateList& list);

} // namespace qm
