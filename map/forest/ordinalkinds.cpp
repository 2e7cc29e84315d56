// The kinds of forest thematic maps: what each classifies a contour by, its classes at
// construction, and the lookup tables its class names come from.
#include "map/forest/ordinalmaps.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"
#include "core/messagedialogs.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/tablelinks.h"
#include "platform/dbase/dbfgeneration.h"
#include "platform/dbase/dbftable.h"

#include <array>
#include <cmath>
#include <optional>

namespace qm {

namespace {

// The rows of a dBASE table of the program folder: (number column, name column), for the
// rows whose filter column holds the filter value when a filter is given. Fails with the
// engine's message when the table cannot be opened.
bool ReadLookupRows(const std::string& table, std::string_view numberColumn, std::string_view nameColumn,
                    std::string_view filterColumn, std::string_view filterValue,
                    std::vector<std::pair<int32_t, std::string>>& rows, std::string& error) {
    // The table is named without its extension and found in any letter case, so a caller may pass
    // "nPRED" or "npred" alike.
    const std::optional<std::string> path = FindFileNoCase(Engine().ProgramFolder + table + ".dbf");
    if (!path) {
        error = W1251("Липсва таблица ") + table;
        return false;
    }
    DbfTable t;
    if (Status st = t.Open(*path, DbfOpenMode::ReadOnly); !st.ok()) {
        error = st.message();
        return false;
    }
    // Columns are looked up once, before the row loop, and a negative index means the column is
    // missing. For the filter, -1 also stands for "no filter asked", which is why the next test
    // looks at filterColumn as well before it reports a missing field.
    const int number = t.FieldIndex(numberColumn), name = t.FieldIndex(nameColumn);
    const int filter = filterColumn.empty() ? -1 : t.FieldIndex(filterColumn);
    if (number < 0 || name < 0 || (!filterColumn.empty() && filter < 0)) {
        error = W1251("Липсва поле в таблица ") + table;
        return false;
    }
    // Both sides of the comparison are trimmed, because dBASE text fields are padded with blanks
    // to their width; untrimmed, a short type code would not equal its padded cell.
    const std::string wanted = TrimSpaces(filterValue);
    for (t.First(); t.HasRecord() && !t.Eof(); t.Next()) {
        if (filter >= 0 && TrimSpaces(t.Text(filter)) != wanted) continue;
        // Rows are appended in table order and rows is not cleared here, so the caller hands in an
        // empty vector. The number is rounded to the nearest integer, halves away from zero.
        rows.emplace_back(static_cast<int32_t>(std::llround(t.GetNumber(number).value)), std::string(t.Text(name)));
    }
    return true;
}

// Names from the rows of "names" whose type is the map's code; failures are passed over.
bool LoadCodeNames(tordinalmap& map, std::vector<std::pair<int32_t, std::string>>& rows) {
    std::string error;
    // The error text ends here with the local string, so the caller learns of a failure from the
    // result alone and no message is shown. Rows are those whose "type" equals the map's Code.
    return ReadLookupRows("names", "code", "print", "type", map.Code, rows, error);
}

// A map whose class is a numeric column of the sub-compartment's row.
class tpodcolumnmap : public tordinalmap {
public:
    tpodcolumnmap(const char* caption, int32_t number, const char* code, const char* column)
        : tordinalmap(W1251(caption), number, code), column_(column) {
        // Class 0 has to exist before the names are read, so that the numbered classes start at 1
        // and a column value of 0 falls on the nameless white one.
        AddClass("", 0xFFFFFF);
        // A virtual call inside a constructor does not reach overrides of derived classes, so this
        // runs tordinalmap::LoadNames, which reads by Code. Kinds with a name source of their own
        // pass an empty Code and are skipped here.
        if (!Code.empty()) LoadNames();
    }
    int32_t Classify(tcontour& contour) override { return PodField(contour, column_); }

protected:
    std::string column_;
};

// A map whose class is a numeric column of the compartment's row.
class totdelcolumnmap : public tordinalmap {
public:
    totdelcolumnmap(const char* caption, int32_t number, const char* column)
        : tordinalmap(W1251(caption), number), column_(column) {
        // Class 0, for the value 0. Derived kinds add theirs after this constructor has run, so
        // the first class they add answers to column value 1, the second to 2, and so on; the
        // order of their AddClass calls is therefore the meaning of the column's numbers.
        AddClass("", 0xFFFFFF);
    }
    int32_t Classify(tcontour& contour) override { return OtdelField(contour, column_); }

private:
    std::string column_;
};

// Cutting: sech1, or sech2 when sech1 names a cutting that goes on in a second one.
class tsechmap : public tpodcolumnmap {
public:
    tsechmap() : tpodcolumnmap("сеч", 4, "vs", "sech1") {}
    int32_t Classify(tcontour& contour) override {
        const int32_t first = PodField(contour, "sech1");
        // For sech1 = 5 and sech2 = 7 the class is 7; for sech1 = 3 it is 3 and sech2 is not read.
        // With sech1 = 1, 5 or 14 and sech2 = 0 the result is class 0.
        return first == 1 || first == 5 || first == 14 ? PodField(contour, "sech2") : first;
    }
};

// Compartments by number, cycled over the classes.
class totdelsmap : public tordinalmap {
public:
    totdelsmap() : tordinalmap(W1251("Отдели"), 7) {
        AddClass("", 0xFFFFFF);
        AddClass("1", 0xFF0000);
        AddClass("2", 0x0000FF);
        AddClass("3", 0x00FFFF);
    }
    // Numbers 1, 2, 3, ... take the classes 1, 2, ..., count - 1 in turn, so that every
    // compartment is painted (a number that is a multiple of the class count included).
    int32_t Classify(tcontour& contour) override {
        // Blanks are removed inside the number as well as around it, on a copy, so the contour
        // keeps its own spelling.
        std::string digits = contour.OtdelNo;
        std::erase(digits, ' ');
        const int32_t n = ValIntTrim(digits);
        // Class 0 is left out of the cycle. The count is taken at each call, so classes added
        // later lengthen the cycle; the test below also guards the modulo against a zero divisor.
        const int32_t classes = ClassCount() - 1;
        if (n <= 0 || classes <= 0) return 0;
        // With the four classes made above the cycle length is 3: number 3 gives 2 % 3 + 1 = 3,
        // number 4 gives 3 % 3 + 1 = 1. Taking 1 off before the modulo and adding it after keeps
        // the result away from class 0.
        return (n - 1) % classes + 1;
    }
};

// Sub-compartments by the first character of their number.
class tpodsmap : public tordinalmap {
public:
    tpodsmap() : tordinalmap(W1251("Подотдели"), 8) {
        AddClass("", 0x00FFFF, 0);
        static constexpr std::array<std::pair<const char*, uint32_t>, 14> first = {{{"а", 0x00FFFF},
                                                                                    {"б", 0x000080},
                                                                                    {"в", 0x008000},
                                                                                    {"г", 0x008080},
                                                                                    {"д", 0x800000},
                                                                                    {"е", 0x800080},
                                                                                    {"ж", 0x808000},
                                                                                    {"з", 0x808080},
                                                                                    {"и", 0xC0C0C0},
                                                                                    {"й", 0x0000FF},
                                                                                    {"к", 0x00FF00},
                                                                                    {"л", 0xFF0000},
                                                                                    {"м", 0xFF00FF},
                                                                                    {"н", 0xFFFF00}}};
        // The percentage falls by 10 per letter and goes back to 100 after 10: the first ten
        // letters run from 100 to 10, and the last four, "к" to "н", get 100, 90, 80 and 70.
        int32_t percent = 100;
        for (const auto& [name, colour] : first) {
            AddClass(name, colour, percent);
            percent = percent == 10 ? 100 : percent - 10;
        }
        static constexpr std::array<const char*, 16> rest = {"о", "п", "р", "с", "т", "у", "ф", "х",
                                                             "ц", "ч", "ш", "щ", "ь", "ъ", "ю", "я"};
        // These sixteen letters share one colour, so the percentage is what varies: 60 down to 10
        // for "о" to "у", then 100 down to 10 for "ф" to "я".
        percent = 60;
        for (const char* name : rest) {
            AddClass(name, 0x00FFFF, percent);
            percent = percent == 10 ? 100 : percent - 10;
        }
        // Digit 1 gets 110 - 10 = 100 percent and digit 9 gets 110 - 90 = 20.
        for (int digit = 1; digit <= 9; ++digit)
            AddClass(std::to_string(digit).c_str(), 0x808080, 110 - 10 * digit);
    }
    // The class named with the number's first character: letters and the digits 1 to 9
    // each take their own class; other characters are not painted.
    int32_t Classify(tcontour& contour) override {
        if (contour.Name.empty()) return 0;
        // The contour's number is kept in the OEM code page while class names are compared in
        // ANSI, so the character is converted first; without this Cyrillic letters would not
        // match. One byte is one character in these code pages.
        const std::string first = OemToAnsiStr(contour.Name.substr(0, 1));
        // The search starts at 1 because class 0 has an empty name and is the answer for "no
        // match". It goes by name, not by position, so renaming a class changes which contours it
        // takes.
        for (int32_t i = 1; i < ClassCount(); ++i)
            if (Classes[i]->Name == first) return i;
        return 0;
    }
};

// Sub-compartments by two yes/no columns, naturab and naturah, folded into one class number.
class tnaturamap : public tordinalmap {
public:
    tnaturamap() : tordinalmap(W1251("Натура 2000"), 31) {
        AddClass("", 0xFFFFFF);
        AddClass("Натура 2000 за птици", 0xFF0000);
        AddClass("Натура 2000 за местообитания", 0x0000FF);
        AddClass("Натура 2000 за птици и местообитания", 0x00FFFF);
    }
    int32_t Classify(tcontour& contour) override {
        const bool birds = PodField(contour, "naturab") != 0, habitats = PodField(contour, "naturah") != 0;
        // The numbers follow the order of the AddClass calls above: 1 for naturab alone, 2 for
        // naturah alone, 3 for both, 0 for neither. Reordering the classes means changing this
        // line too.
        return birds && habitats ? 3 : habitats ? 2 : birds ? 1 : 0;
    }
};

// Habitats: names from the table "nmestoob", only when asked for.
class tmestoobmap : public tpodcolumnmap {
public:
    // The empty code keeps the base constructor from loading names, so the classes stay unnamed
    // until LoadNames is called on the finished object.
    tmestoobmap() : tpodcolumnmap("Местообитания", 32, "", "mestoob") {}
    bool LoadNames() override {
        std::vector<std::pair<int32_t, std::string>> rows;
        std::string error;
        // On failure the classes are left as they were and the error text is dropped; the caller
        // sees just false.
        if (!ReadLookupRows("nmestoob", "mestoob", "name", {}, {}, rows, error)) return false;
        NameClasses(rows, true, false);
        return true;
    }
};

// Land territories: names from the document's own territory table.
class tzemlmap : public tpodcolumnmap {
public:
    tzemlmap() : tpodcolumnmap("землище", 23, "", "zeml") {}
    void LoadDocNames(tafile& document) override {
        std::vector<std::pair<int32_t, std::string>> rows;
        // A document without a sub-compartment table, or one whose names cannot be read, leaves
        // the classes unchanged.
        if (document.PodTable && document.PodTable->ZemlNames(rows)) NameClasses(rows, true, true);
    }
};

// Compartments by the column "sl". Its value is the class number, so 4 picks the fourth class
// added below; a new class belongs at the end, or the later numbers shift.
class tmanagementsheetmap : public totdelcolumnmap {
public:
    tmanagementsheetmap() : totdelcolumnmap("Стопански лист", 5, "sl") {
        AddClass("\u0406 стопански лист", 0x00FFFF, 100);
        AddClass("\u0406\u0406 стопански лист", 0x00FF00, 100);
        AddClass("\u0406\u0406\u0406 стопански лист", 0x000000, 50);
        AddClass("\u0406V стопански лист", 0xFF0000, 50);
        AddClass("V стопански лист", 0x008080, 100);
        AddClass("V\u0406 стопански лист", 0x808080, 75);
        AddClass("VI\u0406 стопански лист", 0xC0C0C0, 100);
        AddClass("VII\u0406 стопански лист", 0x000080, 50);
        AddClass("\u0406X стопански лист", 0xC0C0C0, 100);
        AddClass("X стопански лист", 0xC0C0C0, 50);
    }
};

// Compartments by the column "vt", whose values 1 to 9 pick the classes in the order they are
// added here.
class tterritorymap : public totdelcolumnmap {
public:
    tterritorymap() : totdelcolumnmap("Вид територия", 25, "vt") {
        AddClass("ССФ", 0x00FFFF, 100);
        AddClass("ГСФ", 0x00FF00, 100);
        AddClass("Населени места", 0x000000, 50);
        AddClass("Води", 0xFF0000, 50);
        AddClass("Полезни изкопаеми", 0x008080, 100);
        AddClass("Транспорт", 0x808080, 75);
        AddClass("ЕИРВИ", 0xC0C0C0, 100);
        AddClass("Скали и пясъци", 0x000080, 50);
        AddClass("Пром.отпадъци", 0xC0C0C0, 100);
    }
};

// Sub-compartments by the column "vs". The numbers have gaps: 1 to 6 are added in order, and a few
// higher ones are named by position. The empty code means that the names come from this
// constructor and not from the "names" table.
class townershipmap : public tpodcolumnmap {
public:
    townershipmap() : tpodcolumnmap("Вид собственост", 27, "", "vs") {
        AddClass("Дьржавна публична", 0x00FFFF);
        AddClass("Дьржавна частна", 0xFF0000);
        AddClass("Общинска публична", 0x0000FF);
        AddClass("Общинска частна", 0x008000);
        AddClass("Частна", 0x40FF00);
        AddClass("Кооперативна", 0x00FF00);
        // The loop below indexes Classes directly up to 99, so the list must reach that position
        // first.
        EnsureClass(99, 0);
        const std::pair<int, const char*> named[] = {{9, "Международни организации"},
                                                     {10, "Религиозна"},
                                                     {11, "Съсобственост"},
                                                     {12, "Изключително държавна собственост"},
                                                     {97, "Стопанисвано от държавата"},
                                                     {98, "Държавна собственост по чл.6"},
                                                     {99, "Стопанисвано от общината"}};
        for (const auto& [n, name] : named)
            Classes[n]->Name = W1251(name);
    }
};

// Compartments by the column "po": 1 and 2 pick the two classes below, 0 the nameless one from the
// base.
class tfirmap : public totdelcolumnmap {
public:
    tfirmap() : totdelcolumnmap("пожарна опасност", 2, "po") {
        AddClass("I клас", 0x0000FF);
        AddClass("II клас", 0xFF0000);
    }
};

} // namespace

namespace {

// The class-name table of the program folder; the generations find it in any case.
std::string NamesTablePath() {
    return Engine().ProgramFolder + "names.dbf";
}

} // namespace

bool tordinalmap::LoadNames() {
    if (Code.empty()) return false;
    // Another program may have written the table since this process last looked at it.
    const std::string names = NamesTablePath();
    DbfLookAtDisk(names);
    // The generation is noted before the table is read. If the table changes during the read, the
    // noted value is the older one and FollowNames reads again; noted afterwards, that change
    // would be missed. It is noted even when the read fails, so FollowNames does not retry until
    // the table changes.
    namesRead_ = DbfGeneration(names);
    std::vector<std::pair<int32_t, std::string>> rows;
    if (!LoadCodeNames(*this, rows)) return false;
    NameClasses(rows, false, false);
    return true;
}

// Brings the class names up to date with the table on disk, rereading it just when its generation
// differs from the one LoadNames noted. A failed reread is passed over and the present names stay.
void tordinalmap::FollowNames() {
    if (Code.empty()) return;
    const std::string names = NamesTablePath();
    DbfLookAtDisk(names);
    if (DbfGeneration(names) != namesRead_) (void)LoadNames();
}

// The case number equals the Number each constructor stores, and the two must be kept equal when a
// kind is added. Unassigned numbers such as 6 give null, so the caller has to test the result.
// Kinds with a Code read the "names" table while being made.
std::unique_ptr<tordinalmap> MakeOrdinalMap(int32_t number) {
    switch (number) {
    case 1:
        return std::make_unique<tpodcolumnmap>("вид гори", 1, "vg", "vg");
    case 2:
        return std::make_unique<tfirmap>();
    case 3:
        return std::make_unique<tpodcolumnmap>("вид подотдел", 3, "vp", "vp");
    case 4:
        return std::make_unique<tsechmap>();
    case 5:
        return std::make_unique<tmanagementsheetmap>();
    case 7:
        return std::make_unique<totdelsmap>();
    case 8:
        return std::make_unique<tpodsmap>();
    case 9:
        return std::make_unique<tpodcolumnmap>("тип месторастене", 9, "tm", "mestoraste");
    case 20:
        return std::make_unique<totdelcolumnmap>("технически участък", 20, "tu");
    case 21:
        return std::make_unique<tpodcolumnmap>("почва", 21, "pt", "POCHVA");
    case 22:
        return std::make_unique<tpodcolumnmap>("тип основна скала", 22, "os", "osnskala");
    case 23:
        return std::make_unique<tzemlmap>();
    case 24:
        return std::make_unique<tpodcolumnmap>("предназначение", 24, "nzn", "pred1");
    case 25:
        return std::make_unique<tterritorymap>();
    case 27:
        return std::make_unique<townershipmap>();
    case 31:
        return std::make_unique<tnaturamap>();
    case 32:
        return std::make_unique<tmestoobmap>();
    default:
        return nullptr;
    }
}

// ---- the kinds the settings dialog makes --------------------------------------------------

tfieldmap::tfieldmap(std::string caption, std::string fieldName, int32_t number)
    : tordinalmap(std::move(caption), number), FieldName(std::move(fieldName)) {
    // Names are not loaded here: LoadNames can show a message box, and the caller decides when to
    // call it.
    AddClass("", 0xFFFFFF);
}

int32_t tfieldmap::Classify(tcontour& contour) {
    return PodField(contour, FieldName);
}

bool tfieldmap::LoadNames() {
    const std::string field = AnsiUpperCase(FieldName);
    // These fields count as loaded without any table. The test must come before the prefix test
    // below, or SECHGOD would be taken for a SECH column and get the names of cuttings.
    if (field == "STALK" || field == "SECHGOD" || field == "MESTORASTE") return true;
    // Numbered columns share one table: PRED1 and PRED2 both read table "nPRED", column "PRED".
    // Any other field reads the table named "n" plus the field, from the column of the same name.
    const std::string column = field.starts_with("PRED") ? "PRED" : field.starts_with("SECH") ? "SECH" : FieldName;
    std::vector<std::pair<int32_t, std::string>> rows;
    std::string error;
    if (!ReadLookupRows("n" + column, column, "name", {}, {}, rows, error)) {
        // Unlike the loading from the "names" table, a failure here is shown to the user.
        ShowMsgOk("error  " + error);
        return false;
    }
    NameClasses(rows, true, false);
    return true;
}

namespace {

// Color ... HatchAngle of a class line without the blanks between them, and Width after a
// blank: the layout of the stock kind's lines.
std::string PackedColours(const tordinalclass& c) {
    // White, 0xFFFFFF, is 16777215 in decimal, eight digits that fill the whole field, so the
    // blank between the two colours is what keeps them apart.
    return IntToStrW(static_cast<int32_t>(c.Color), 8) + " " + IntToStrW(static_cast<int32_t>(c.PlotColor), 8) +
           IntToStrW(c.Pen, 5) + IntToStrW(c.FillKind, 4) + SingleToStrW(c.Spacing, 7, 2) +
           SingleToStrW(c.HatchAngle, 7, 2) + SingleToStrW(c.Width, 6, 2);
}

} // namespace

// The class lines in the columns of the other maps, so that the block reads back.
void tfieldmap::WriteNom(std::string& text) const {
    // The heading carries the field name between number and caption, since the field is what this
    // kind classifies by and the number alone does not tell it.
    text += IntToStrW(Number, 2) + " " + FieldName + " " + Name + "\r\n";
    WriteNomClasses(text);
}

tspeciesmap::tspeciesmap(std::string caption, int32_t number) : tordinalmap(std::move(caption), number) {
    AddClass("", 0xFFFFFF);
    // Ranges runs parallel to Classes: Ranges[c] holds the value ranges of class c. Its slot 0
    // stays empty here, so a contour whose dv1 is 0 finds nothing to paint.
    Ranges.resize(1);
}

// Returns the class from dv1 and hands back w1 through value, the number the class's ranges are
// tested against.
int32_t tspeciesmap::ClassifyPair(tcontour& contour, int32_t& value) {
    value = PodField(contour, "w1");
    return PodField(contour, "dv1");
}

void tspeciesmap::Draw(bool& stop, trealcanvas& canvas, tcontour& contour) {
    int32_t value = 0;
    const int32_t c = ClassifyPair(contour, value);
    // Both lists are checked because they are separate vectors and may differ in length; a dv1
    // without a class or without ranges is left unpainted.
    if (c < 0 || c >= ClassCount() || c >= static_cast<int32_t>(Ranges.size())) return;
    // Limits are inclusive and the loop does not end at the first hit, so overlapping ranges are
    // painted one over the other in list order. With ranges 1-40 and 40-80, a value of 40 is
    // painted twice.
    for (const auto& range : Ranges[c])
        if (range->From <= value && value <= range->To) Paint(stop, canvas, contour, *range);
}

void tspeciesmap::WriteNom(std::string& text) const {
    text += IntToStrW(Number, 2) + " " + Name + "\r\n";
    for (int32_t i = 1; i < static_cast<int32_t>(Ranges.size()); ++i) {
        for (const auto& range : Ranges[i]) {
            const tmaprangeclass& c = *range;
            // One line per range, with the class number repeated: a class with two ranges gives
            // two lines with the same number, and a class without ranges gives none.
            text += IntToStrW(i, 3) + IntToStrW(static_cast<int32_t>(c.Color), 8) + " " +
                    IntToStrW(static_cast<int32_t>(c.PlotColor), 8) + IntToStrW(c.Pen, 5) + IntToStrW(c.FillKind, 4) +
                    SingleToStrW(c.Spacing, 7, 2) + SingleToStrW(c.HatchAngle, 7, 2) + SingleToStrW(c.Width, 6, 2) +
                    "  " + IntToStrW(c.From, 3) + " " + IntToStrW(c.To, 3) + " " + c.Name + c.NomTail() + "\r\n";
        }
    }
    // The class lines start at number 1, so a line with 0 can close the block without being taken
    // for a class.
    text += " 0\r\n";
}

tstockmap::tstockmap(std::string caption, int32_t number) : tordinalmap(std::move(caption), number) {
    // Class 0 is pushed as a tmaprangeclass like the others of this kind, because Draw and
    // WriteNom skip classes of a different type. Both loops start at 1, so its 0-0 range is not
    // matched.
    Classes.push_back(std::make_unique<tmaprangeclass>(std::string(), 0xFFFFFF, 0, 0));
}

// Returns the rounded stock itself, not an index into Classes; Draw looks up the range that holds
// it. The table is that of the current document, or of the contour's own document when there is no
// current one.
int32_t tstockmap::Classify(tcontour& contour) {
    tpodtable* table = CurDoc                                  ? CurDoc->PodTable
                       : contour.Owner && contour.Owner->Owner ? contour.Owner->Owner->PodTable
                                                               : nullptr;
    double stock = 0;
    // A missing table and a sub-compartment without stock both give 0, so a range that starts at 0
    // takes these contours too.
    if (!table || !table->PodStock(contour.OtdelNo, contour.Name, stock)) return 0;
    // In the default rounding mode halves go to the even neighbour: 12.5 gives 12 and 13.5 gives
    // 14.
    return static_cast<int32_t>(std::nearbyint(stock));
}

void tstockmap::Draw(bool& stop, trealcanvas& canvas, tcontour& contour) {
    const int32_t value = Classify(contour);
    for (int32_t i = 1; i < ClassCount(); ++i) {
        const auto* range = dynamic_cast<const tmaprangeclass*>(Classes[i].get());
        // The first range that holds the value wins and ends the search, so where 0-100 is
        // followed by 100-200 a stock of 100 is painted as the first. The order of the classes
        // matters for shared limits.
        if (!range || value < range->From || value > range->To) continue;
        Paint(stop, canvas, contour, *range);
        return;
    }
}

void tstockmap::WriteNom(std::string& text) const {
    text += IntToStrW(Number, 2) + " " + Name + "\r\n";
    for (int32_t i = 1; i < ClassCount(); ++i) {
        const auto* range = dynamic_cast<const tmaprangeclass*>(Classes[i].get());
        if (!range) continue;
        // The number written is the class's position in the list, so a class skipped above leaves
        // a gap in the numbers instead of shifting the later ones.
        text += IntToStrW(i, 3) + " " + PackedColours(*range) + " " + IntToStrW(range->From, 5) + " " +
                IntToStrW(range->To, 5) + " " + range->Name + "\r\n";
    }
    text += " 0\r\n";
}

} // namespace qm
