// The edit commands of the map windows and how the main window shows them: the table of
// command codes with their names and status texts, the codes the tool items carry, and the
// enabled state of the menus and tool items after every change (the menu refresh).
//
// Texts here are UTF-8 (they go to the window only). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qm {

enum teditcommand : uint8_t {
    cmNone = 0,
    cmPan = 1,
    cmZoomWindow = 2,
    cmPickOtdel = 3,
    cmPickPod = 4,
    cmAnyMove = 5,
    cmLineNew = 6,
    cmLineEdit = 8,
    cmUzNew = 20,
    cmUzMove = 21,
    cmUzRotate = 23,
    cmTextNew = 25,
    cmTextMove = 26,
    cmTextRotate = 27,
    cmAnyEdit = 31,
    cmAnyRotate = 32,
    cmPerimeter = 40,
    cmCoordinates = 41,
    cmDrobMove = 44,
    cmContourMove = 49,
    cmContourAddLine = 66,
    cmRefPointEdit = 67,
    cmRefPointMove = 68,
    cmOtdelNumberMove = 69,
    cmContourInfo = 71,
    cmOtdelContour = 74,
    cmContourRegen = 75,
    cmContourNumberAlong = 76,
    cmContourNumberLeader = 77,
    cmLast = 79,
};

struct tcommandinfo {
    std::string_view Name;   // the code's name, "cmPan"
    std::string_view Status; // shown in the status bar while the command is selected
};

// The command of the code; codes above 79 have an empty entry.
const tcommandinfo& CommandInfo(uint8_t code);

// A command tool item: its tool bar, its name, its caption or hint and the code it carries.
struct ttoolcommand {
    std::string_view ToolBar;
    std::string_view Item;
    std::string_view Caption;
    uint8_t Code;
};
// Every command tool item (tbcommands), tool bar by tool bar.
const std::vector<ttoolcommand>& ToolCommands();

// The tool items to tick for a command: those carrying the code.
std::vector<std::string_view> ItemsOfCommand(uint8_t code);

// What the menu refresh looks at.
struct tmenuinputs {
    bool AnyWindow = false;      // at least one map window
    bool ActiveWindow = false;   // a map window is active
    bool WorkingProject = false; // its current document belongs to a working project
    bool LesoVisible = true;     // the forestry layer is shown
    bool LineUnderConstruction = false;
    bool LinesPicked = false; // lines picked for a contour
    uint8_t Command = 0;      // the active window's command
    bool AnySelected = false; // the current document has a selected element
};

// EditingAllowed: an active window, a working project, the forestry layer shown.
bool EditingAllowedFor(const tmenuinputs& in);

// Whether a menu, menu item, action or tool item (by its name in the tables of the main
// window, e.g. "tblinenew", "Обекти", "doZoomIn") is enabled. Items the refresh does not
// govern are enabled.
bool ItemEnabled(std::string_view item, const tmenuinputs& in);
// Whether a tool item is ticked apart from the command ticks ("tbconturadd" while
// command 66 runs).
bool ItemChecked(std::string_view item, const tmenuinputs& in);
// Every item the refresh governs, for the main window to walk.
std::vector<std::string_view> GovernedItems();
// Items of the sub-menus of "Обекти" enabled only while editing is allowed.
bool ObjectItemNeedsEditing(std::string_view subMenu, std::string_view item);

} // namespace qm
