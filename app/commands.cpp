/*
 * Decides how the main window's items look from fixed tables and a snapshot of window state. One
 * table maps a command code to its name and status text, another maps tool items to codes, and the
 * item lists group names that share an enabling rule. A caller fills tmenuinputs, walks
 * GovernedItems and asks ItemEnabled and ItemChecked about the names, while ItemsOfCommand gives
 * the items to tick for a command. No state is kept between calls; names are matched byte for
 * byte, so they must be spelled alike everywhere.
 */
#include "app/commands.h"

#include <algorithm>
#include <initializer_list>

namespace qm {

namespace {

using namespace std::string_view_literals;

// Builds the table once, on the first call, and hands out the same array afterwards. The index is
// the code itself, so the array needs one slot more than the highest code: codes run to 79, hence
// 80 slots. The three places that give the size have to change together when a code is added.
const std::array<tcommandinfo, 80>& CommandTable() {
    static const std::array<tcommandinfo, 80> table = [] {
        std::array<tcommandinfo, 80> t{};
        // Each row carries its code explicitly, so the order of the rows does not matter. The
        // codes must agree with teditcommand and with ToolCommands: 66 is cmContourAddLine in the
        // enum, the row here and the code of "tbconturadd".
        const std::initializer_list<std::pair<uint8_t, tcommandinfo>> rows = {
            {0, {"cmNone", ""}},
            {1, {"cmPan", "Прозорец движение"}},
            {2, {"cmZoomWindow", "Прозорец"}},
            {3, {"cmPickOtdel", "Указване отдел"}},
            {4, {"cmPickPod", "Указване подотдел"}},
            {5, {"cmAnyMove", "Движение произволен"}},
            {6, {"cmLineNew", "Нова Линия"}},
            {7, {"cmLineDelete", "Изтриване на линия"}},
            {8, {"cmLineEdit", "Редакция на линия"}},
            {9, {"cmLineSplit", "Разделяне на линия"}},
            {10, {"cmLineJoin", "Обединяване на линия"}},
            {11, {"cmLineExtend", "Удължаване на линия"}},
            {12, {"cmLineNode", "Възлова точка"}},
            {13, {"cmLineReverse", "Обръщане на линия"}},
            {14, {"cmLineDouble", "Двойна линия"}},
            {15, {"cmLineDoubleThroughPoint", "Двойна линия през точка"}},
            {16, {"cmLineSetType", "Нов тип на линия"}},
            {17, {"cmLinePerpendicular", "Перпендикулярна линия"}},
            {18, {"cmLineParallel", "Паралелна линия"}},
            {19, {"cmLineContinue", "Продължение на линия"}},
            {20, {"cmUzNew", "Нов условен знак"}},
            {21, {"cmUzMove", "Движение условен знак"}},
            {22, {"cmUzEdit", "Редакция условен знак"}},
            {23, {"cmUzRotate", "Въртене условен знак"}},
            {24, {"cmUzDelete", "Изтриване условен знак"}},
            {25, {"cmTextNew", "Нов текст"}},
            {26, {"cmTextMove", "Движение текст"}},
            {27, {"cmTextRotate", "Въртене текст"}},
            {28, {"cmTextEdit", "Редакция на текст"}},
            {29, {"cmTextDelete", "Изтриване на текст"}},
            {30, {"cmTextSetType", "Нов тип на текст"}},
            {31, {"cmAnyEdit", "Редакция на произволен елемент"}},
            {32, {"cmAnyRotate", "Въртене произволен обект"}},
            {33, {"cmAnyDelete", "Изтриване на произволен обект"}},
            {34, {"cmPointNew", "Нова точка"}},
            {35, {"cmPointDelete", "Изтриване на точка"}},
            {36, {"cmPointMove", "Движение на точка"}},
            {37, {"cmPointEdit", "Редакция на точка"}},
            {38, {"cmDistPoint", "Разстояние до точка"}},
            {39, {"cmDistLine", "Разстояние до линия"}},
            {40, {"cmPerimeter", "Периметър"}},
            {41, {"cmCoordinates", "Координати"}},
            {42, {"cmDrobNew", "Нова дроб"}},
            {43, {"cmDrobEdit", "Редакция на дроб"}},
            {44, {"cmDrobMove", "Движение на дроб"}},
            {45, {"cmDrobDelete", "Изтриване на дроб"}},
            {46, {"cmAngleTwoLines", "Ъгъл между две линии"}},
            {47, {"cmAngleIndicated", "Посочен ъгъл"}},
            {48, {"cmAngleThreePoints", "Ъгъл"}},
            {49, {"cmContourMove", "Движение контур"}},
            {50, {"cmContourDelete", "Изтриване на контур"}},
            {51, {"cmSignCommunity", "Знак за общност"}},
            {52, {"cmSignOtdel", "Знак горски отдел"}},
            {53, {"cmSignGorTehUch", "Знак за горско технически участък"}},
            {54, {"cmSignForestFund", "Знак за граница на горски фонд"}},
            {55, {"cmSignForestEnterprise", "Знак за граница на горско стопанство"}},
            {56, {"cmSignHuntingArea", "Знак за граница на ловен участък"}},
            {57, {"cmSignHalfSmall", "1/2 знак малък"}},
            {58, {"cmSignHalfLarge", "1/2 знак голям"}},
            {59, {"cmSignLesoTehUch1", "Знак за лесотехнически участък 1"}},
            {60, {"cmSignLesoTehUch2", "Знак за лесотехнически участък 2"}},
            {61, {"cmSignLsr1", "Знак за ЛСР 1"}},
            {62, {"cmSignLsr2", "Знак за ЛСР 2"}},
            {63, {"cmSignShelter", "Знак за укритие"}},
            {64, {"cmSignSymmetry202", "Знак за симетрия 202"}},
            {65, {"cmSignSymmetry203", "Знак за симетрия 203"}},
            {66, {"cmContourAddLine", "Посочете линия"}},
            {67, {"cmRefPointEdit", "Посочете референтна точка"}},
            {68, {"cmRefPointMove", "Движение на референтна точка"}},
            {69, {"cmOtdelNumberMove", "Движение на номер на отдел"}},
            {70, {"cmOtdelDelete", "Изтриване на отдел"}},
            {71, {"cmContourInfo", "контур"}},
            {72, {"cmGreben", "Гребен"}},
            {73, {"cmContourOuter", "Външен контур"}},
            {74, {"cmOtdelContour", "Отдел контур"}},
            {75, {"cmContourRegen", "Регенерация на контур"}},
            {76, {"cmContourNumberAlong", "Движение на номер на контур по контур"}},
            {77, {"cmContourNumberLeader", "Движение на номер на контур по номер"}},
            {78, {"cmPhotoNew", "Нова снимка"}},
            {79, {"cmPhotoEdit", "редакция на снимка"}},
        };
        // A code without a row would keep the empty entry, and of two rows with one code the later
        // would win. t[code] is not range checked, so a row with code 80 would write past the
        // array. The copied string views stay valid because they point at literals.
        for (const auto& [code, info] : rows)
            t[code] = info;
        return t;
    }();
    return table;
}

// Takes a braced list written at the call, which lets a rule name its few items in place. The
// comparison is exact: case, spaces and the & of a menu shortcut count, so "Cut" and "Cu&t" are
// two different items.
bool In(std::string_view item, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

bool In(std::string_view item, const std::vector<std::string_view>& list) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Enabled when editing is allowed and a window exists.
const std::vector<std::string_view> EditingItems = {"Изтрий избраните",
                                                    "Групова редакция на параметри за подотдел",
                                                    "Архивиране",
                                                    "Корекция на данните за дървесни видове",
                                                    "Групова редакция на параметри за отдел",
                                                    "tballdelete",
                                                    "tbAllRotate",
                                                    "tbcontur",
                                                    "tbconturin",
                                                    "tbconturedit",
                                                    "tbconturbegin",
                                                    "tbconturgen",
                                                    "tbconturox",
                                                    "tbconturadd",
                                                    "TBconturregen",
                                                    "tbconturdel",
                                                    "tbconturmove2",
                                                    "tbconturmove1",
                                                    "tbconturnew"};
// Enabled when a window exists.
const std::vector<std::string_view> WindowItems = {"ОГФ 1",          "ОГФ 2",
                                                   "ОГФ 3",          "&Затваряне прозорец",
                                                   "Нов файл",       "Затваряне на файл",
                                                   "Cu&t",           "&Copy",
                                                   "&Paste",         "Избор в правоъгълник",
                                                   "&Cascade",       "&Tile",
                                                   "&Arrange Icons", "&Minimize All",
                                                   "tbconturmove",   "Cut",
                                                   "Copypic",        "Pastepic",
                                                   "Print",          "doPrintPreview",
                                                   "doPrinerSetup",  "doZoomIn",
                                                   "doZoomOut",      "doPan",
                                                   "doWindow",       "doEdit"};
// EnaDisa: enabled when a window is active.
const std::vector<std::string_view> ActiveItems = {
    "&Редакция",  "&Прозорец",   "Обекти",       "Данни",        "Документи",      "tblineedit",    "tblinelen",
    "tbdistperi", "tbdistcoord", "tblinenode",   "tbtextmove",   "tbtextedit",     "tbAllMove",     "tballedit",
    "zoomPan",    "zoomWindow",  "zoomPrevious", "zoomNext",     "zoomRedraw",     "zoomAll",       "tbpntmove",
    "tbpntedit",  "tbdrobmove",  "tbdrobedit",   "tbconturukaz", "tbconturcontur", "tbotdelcontur", "tboutlchoose",
    "tbnewotdel", "tbukazotdel", "tbizvneotdel", "tbmoveotdel",  "tbdelotdel",     "tbotdelnext"};
// Enabled when a window is active, as the tool bar's "Запис" and "Запис като" always are: a
// new map belongs to no working project, and the changes of any map are asked about on
// closing all the same.
const std::vector<std::string_view> SaveItems = {"FileSave", "Запис на файл като"};
// EnaDisa: enabled when a window is active and editing is allowed.
const std::vector<std::string_view> ActiveEditingItems = {
    "tblinenew",     "tblinedel", "tblinesplit",       "tblinejoin",  "tblineextent", "TBlinegreben", "tblinereverse",
    "tblinedouble",  "tblineort", "tblinedoublepoint", "tbtextwrite", "tbtextrotate", "tbtextdelete", "tbtexttype",
    "tbtextsettype", "tbpntdel",  "tbpntnew",          "tbdrobdel",   "tbdrobnew"};

} // namespace

// The size test catches the codes a uint8_t can hold beyond the table, 80 to 255, and gives them
// the shared empty entry. Both results are references to static data, so a caller may keep them.
const tcommandinfo& CommandInfo(uint8_t code) {
    static const tcommandinfo none{};
    return code < CommandTable().size() ? CommandTable()[code] : none;
}

// A code can have more than one item: "tblineedit" and "tblinelen" both carry 8. "tbtextfind"
// carries 0, so no command stands behind it. A caption belongs to the item and may differ from the
// status text of its code: for 18 the tool says "Успоредна през точка" and the status "Паралелна
// линия".
const std::vector<ttoolcommand>& ToolCommands() {
    static const std::vector<ttoolcommand> items = {
        {"generaltool", "tbAllMove", "Движение", 5},
        {"generaltool", "tballedit", "Редакция", 31},
        {"generaltool", "tbAllRotate", "Въртене произволен", 32},
        {"generaltool", "tballdelete", "Изтриване", 33},
        {"linetool", "tblinenew", "Нова линия", 6},
        {"linetool", "tblinedel", "Изтриване на линия", 7},
        {"linetool", "tblineedit", "Редакция на линия", 8},
        {"linetool", "tblinesplit", "Разделяне на линия", 9},
        {"linetool", "tblinejoin", "Обединяване на линии", 10},
        {"linetool", "tblineextent", "Удължаване на линия", 11},
        {"linetool", "tblinenode", "Възлова точка", 12},
        {"linetool", "tblinereverse", "Обръщане на линия", 13},
        {"linetool", "tblinedouble", "Двойна линия", 14},
        {"linetool", "tblinedoublepoint", "Двойна линия през точка", 15},
        {"linetool", "tblinesettype", "Нов тип на линия", 16},
        {"linetool", "tblineort", "Перпендикулярна", 17},
        {"linetool", "tblinepara", "Успоредна през точка", 18},
        {"linetool", "tblineExtent1", "Продължаване  на линия", 19},
        {"linetool", "TBlinegreben", "гребен", 72},
        {"znaktool", "tbuznew", "Нов условен знак", 20},
        {"znaktool", "tbuzmove", "Движение условен знак", 21},
        {"znaktool", "tbuzedit", "Редакция условен знак", 22},
        {"znaktool", "tbuzrotate", "Въртене условен знак", 23},
        {"znaktool", "tbuzdel", "Изтриване условен знак", 24},
        {"texttool", "tbtextwrite", "Текст", 25},
        {"texttool", "tbtextmove", "Движение текст", 26},
        {"texttool", "tbtextrotate", "Въртене текст", 27},
        {"texttool", "tbtextedit", "Редакция на текст", 28},
        {"texttool", "tbtextdelete", "Изтриване на текст", 29},
        {"texttool", "tbtextsettype", "Нов тип на текст", 30},
        {"texttool", "tbtextfind", "Търсене", 0},
        {"PntTool", "tbpntnew", "Нова точка - вмъкване", 34},
        {"PntTool", "tbpntdel", "Изтриване на точка", 35},
        {"PntTool", "tbpntmove", "Движение на точка", 36},
        {"PntTool", "tbpntedit", "Редакция на точка", 37},
        {"measurementtool", "tbdistpoint", "Разстояние до точка", 38},
        {"measurementtool", "tbdistline", "Разстояние до линия", 39},
        {"measurementtool", "tbdistperi", "Периметър", 40},
        {"measurementtool", "tbdistcoord", "Координати", 41},
        {"measurementtool", "tbangle2line", "Ъгъл м/у две прави", 46},
        {"measurementtool", "tbanglepos", "Посочен ъгъл", 47},
        {"measurementtool", "tbangle3p", "Ъгъл", 48},
        {"measurementtool", "tblinelen", "Дължина на линия", 8},
        {"drobtool", "tbdrobnew", "Нова дроб", 42},
        {"drobtool", "tbdrobedit", "Редакция на дроб", 43},
        {"drobtool", "tbdrobmove", "Движение на дроб", 44},
        {"drobtool", "tbdrobdel", "Изтриване на дроб", 45},
        {"conturtool", "tbconturukaz", "Указване на контур", 4},
        {"conturtool", "tbconturmove", "Движение на номер", 49},
        {"conturtool", "tbconturdel", "Изтриване на контур", 50},
        {"conturtool", "tbconturadd", "Добавяне", 66},
        {"conturtool", "tbconturcontur", "Контур", 71},
        {"conturtool", "tbconturin", "Вътрешен контур", 73},
        {"conturtool", "TBconturregen", "Регенерация", 75},
        {"conturtool", "tbconturmove1", "Движение на номер по контур", 76},
        {"conturtool", "tbconturmove2", "Движение извеждане", 77},
        {"otdelitool", "tbukazotdel", "Указване отдел", 3},
        {"otdelitool", "tbmoveotdel", "Движение на номер на отдел", 69},
        {"otdelitool", "tbdelotdel", "Изтриване на отдел", 70},
        {"otdelitool", "tbotdelcontur", "Избор на отдел", 74},
        {"rastertool", "tbrefedit", "Редакция реф. точка", 67},
        {"rastertool", "tbrefmove", "движение на реф. точка", 68},
    };
    return items;
}

// Scans the whole table rather than stopping at the first match, because a code may be shared: 8
// gives "tblineedit" and then "tblinelen", in table order. Codes with no tool item, such as 1 or
// 51, give an empty list.
std::vector<std::string_view> ItemsOfCommand(uint8_t code) {
    std::vector<std::string_view> items;
    // Without this return, code 0 would match "tbtextfind" and have it ticked while no command is
    // selected.
    if (code == 0) return items; // items without a code are never ticked by a command
    for (const ttoolcommand& item : ToolCommands())
        if (item.Code == code) items.push_back(item.Item);
    return items;
}

// All three conditions are needed; AnyWindow is not asked, since an active window is the stricter
// condition. LesoVisible starts as true and the other two as false, so default inputs do not allow
// editing.
bool EditingAllowedFor(const tmenuinputs& in) {
    return in.ActiveWindow && in.WorkingProject && in.LesoVisible;
}

// The first matching rule wins, so a name that several rules cover follows the earliest test.
// Moving a test therefore changes the result for such names: the three contour items of the second
// rule and "Изтрий избраните" are also in EditingItems.
bool ItemEnabled(std::string_view item, const tmenuinputs& in) {
    const bool w = in.AnyWindow;
    const bool a = in.ActiveWindow;
    const bool e = EditingAllowedFor(in);
    // The later rules of the refresh override the earlier ones, so they are asked first.
    if (item == "tblineclose") return e && a && in.LineUnderConstruction;
    // These three are in EditingItems too, but this rule comes first and asks for picked lines in
    // place of permission to edit: with an active window and picked lines they are enabled even
    // when WorkingProject is false.
    if (In(item, {"tbconturgen", "tbconturox", "tbconturbegin"})) return a && in.LinesPicked;
    // EditingAllowedFor already includes ActiveWindow, so a && e gives the same result as e.
    // "tblinenew" is answered here and needs editing, while "tblineedit" is in ActiveItems and
    // needs only the active window.
    if (In(item, ActiveEditingItems)) return a && e;
    // SaveItems is a separate list with the same rule as ActiveItems; neither looks at
    // WorkingProject or LesoVisible, so hiding the forestry layer leaves these items enabled.
    if (In(item, ActiveItems) || In(item, SaveItems)) return a;
    // These names stand in no list and are repeated in GovernedItems; a name added here has to be
    // added there as well, or a caller walking that result will not meet it.
    if (In(item, {"Изчисти избраните", "Обърни избраните", "Избраните в KML преглед", "Избраните в KML"}))
        return a && in.AnySelected;
    // Must stay ahead of the EditingItems test. With editing allowed and nothing selected this
    // gives false, while the EditingItems rule would give true.
    if (item == "Изтрий избраните") return a && in.AnySelected && e;
    if (In(item, EditingItems)) return e && w;
    if (In(item, WindowItems)) return w;
    // An unknown name is enabled, so a misspelled or newly added item shows up as usable rather
    // than greyed out. "tbuznew", for instance, matches no rule and is enabled even without a
    // window.
    return true;
}

// "tbconturadd" also carries code 66 in ToolCommands, so ItemsOfCommand returns it too; this test
// adds the condition that a window is active. For other names the answer is false.
bool ItemChecked(std::string_view item, const tmenuinputs& in) {
    return item == "tbconturadd" && in.ActiveWindow && in.Command == cmContourAddLine;
}

// Must cover each name that ItemEnabled tests, since a caller that walks the result would leave a
// forgotten item in its old state. The lists are built at program start, so another file's static
// initialiser may find them still empty.
std::vector<std::string_view> GovernedItems() {
    std::vector<std::string_view> items;
    for (const auto* list : {&EditingItems, &WindowItems, &ActiveItems, &SaveItems, &ActiveEditingItems})
        items.insert(items.end(), list->begin(), list->end());
    // The names that ItemEnabled spells out itself and that stand in none of the five lists.
    // "tbconturgen" and "Изтрий избраните" are not repeated here because EditingItems already
    // brings them.
    for (std::string_view extra :
         {"tblineclose", "Изчисти избраните", "Обърни избраните", "Избраните в KML преглед", "Избраните в KML"})
        items.push_back(extra);
    // Sorting comes first because std::unique drops only neighbouring equals; the result has each
    // name once, in byte order, not in the order of the lists.
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    return items;
}

// Answers from the names alone and does not look at tmenuinputs; whether editing is allowed is
// left to EditingAllowedFor. The sub-menu has to be given because captions repeat: "Движение"
// gives true under "Отдели" but false under "Произволен". A sub-menu without a rule gives false.
bool ObjectItemNeedsEditing(std::string_view subMenu, std::string_view item) {
    if (subMenu == "Подотдели") return In(item, {"Нов", "Регенерация", "Авто", "Следващ", "Външен", "Обединяване"});
    if (subMenu == "Отдели") return In(item, {"Нов отдел", "Движение", "Изтриване", "Следващ номер на отдел"});
    if (subMenu == "Линии")
        return In(item, {"Нова линия", "Изтриване", "Разделяне", "Обединяване", "Удължаване", "Продължаване на линия",
                         "Възлова", "Обръщане", "Чертане", "Нов тип линия", "Изтриване/Смяна на тип",
                         "Изтриване в прозорец", "Изтриване извън прозорец", "Изтриване в контур",
                         "Изтриване извън контур", "Изтриване на двойни линии", "Гребен", "Генерация на кръстове"});
    if (subMenu == "Текст")
        return In(item, {"Нов", "Движение", "Въртене", "Изтриване", "Търсене", "Изтриване/Смяна на тип",
                         "Нов тип на текст", "Котировка червена", "Котировка черна"});
    if (subMenu == "Знаци") return In(item, {"Нов", "Въртене", "Изтриване/Смяна на тип"});
    if (subMenu == "Произволен") return In(item, {"Въртене", "Изтриване"});
    return false;
}

} // namespace qm
