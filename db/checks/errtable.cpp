/*
 * Keeps the errors found by checks as rows of a DBF table and turns each record into readable
 * Bulgarian text. A row holds only a code and its parameters; group, title and message are
 * computed from them on demand, so changing a wording needs no change to stored rows. The meaning
 * of a parameter such as ipara, rpara or pod1 depends on the code. Add and ReadRec move records
 * through one column map, and DeleteCode uses ReadRec to show rows to its filter.
 */
#include "db/checks/errtable.h"

#include "db/checks/zemfields.h"
#include "db/tables/fieldlist.h"
#include "platform/dbase/dbreport.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/numtext.h"
#include "core/textutil.h"

#include <array>
#include <cmath>

namespace qm {

namespace {

// The structure of a newly created table. The text widths 5 and 8 are also the cuts made by the
// terrrec constructor, and the two decimals of rpara are repeated in StoredFigure, so a change
// here must be carried to those places.
constexpr tcolumn kErrColumns[] = {
    {"COD", 'N', 5, 0},    {"OTDEL", 'C', 5},     {"POD", 'C', 8},    {"line", 'N', 10, 0}, {"table", 'N', 2, 0},
    {"ipara", 'N', 10, 0}, {"rpara", 'N', 10, 2}, {"nom", 'N', 4, 0}, {"OTDEL1", 'C', 5},   {"POD1", 'C', 8},
};

using enum tcolumnconv;

// Pairs each column with a record field for both reading and writing. The numbers after the text
// fields repeat the widths in kErrColumns.
constexpr tcolumnmap<terrrec> kErrMap[] = {
    {"COD", Int, Field<&terrrec::code>},          {"OTDEL", Text, Field<&terrrec::otdel>, 5},
    {"POD", Text, Field<&terrrec::pod>, 8},       {"line", Int, Field<&terrrec::line>},
    {"table", Int, Field<&terrrec::table>},       {"ipara", Int, Field<&terrrec::ipara>},
    {"rpara", Number, Field<&terrrec::rpara>},    {"nom", Int, Field<&terrrec::nom>},
    {"OTDEL1", Text, Field<&terrrec::otdel1>, 5}, {"POD1", Text, Field<&terrrec::pod1>, 8},
};
static_assert(ColumnMapFits(kErrMap, kErrColumns));

// Titles by code (UTF-8 here).
const char* TitleOf(int32_t code) {
    // Returns null for a code without a title, and callers must test for it. Codes are sparse, and
    // different ones may share a text, as 11 and 211 do, so a title cannot be turned back into its
    // code.
    switch (code) {
    case 1:
        return "Грешна версия на файла";
    case 10:
        return "Непознат слой";
    case 11:
        return "Данни за липсващ контур";
    case 12:
        return "Непознат блок";
    case 13:
        return "Непозната таблица";
    case 14:
        return "Файлът свършва преждевременно";
    case 101:
        return "Грешен тип на текст";
    case 102:
        return "Грешно зададен теkст";
    case 103:
        return "Грешен тип на знак";
    case 104:
        return "Грешен тип на точка";
    case 105:
        return "Грешен тип на линия";
    case 106:
        return "Грешнa страна в контур";
    case 107:
        return "Дублиран контур";
    case 108:
        return "Контур без линии";
    case 109:
        return "Непозната команда";
    case 110:
        return "Разлика м/у площта по графика и площта в контролния блок";
    case 111:
        return "Пресичане на подотдели";
    case 112:
        return "Отворен контур";
    case 113:
        return "Отдалечени подотдели с еднакви номера";
    case 114:
        return "Липсват данни в таблица подотдели за графичен контур";
    case 115:
        return "Дублирани данни в таблица подотдели за контур";
    case 116:
        return "Голям подотдел";
    case 117:
        return "Грешно изваден подотдел";
    case 118:
        return "Изваден от липсващ подотдел";
    case 119:
        return "Грешни координати";
    case 201:
        return "Липсващо поле в таблица";
    case 202:
        return "Грешен тип на поле";
    case 203:
        return "Грешна дължина на поле";
    case 204:
        return "Грешни десетични знаци на поле";
    case 205:
        return "Дефинирани полета след данни в таблица";
    case 206:
        return "Грешен ред в таблица";
    case 207:
        return "Липсва код на лесничейство";
    case 208:
        return "Липсва код на отдел";
    case 209:
        return "Липсва код на подотдел";
    case 210:
        return "Грешен код за поле";
    case 211:
        return "Данни за липсващ контур";
    case 212:
        return "Данни за дублиран контур";
    case 213:
        return "Грешна стойност за поле";
    case 214:
        return "Липсва код на лесничейство за горскостопански участък";
    case 215:
        return "Липсва END_TABLE";
    case 216:
        return "Дублиран код на ГСУ";
    case 217:
        return "Липсваща стойност за ГСУ";
    case 218:
        return "Грешна стойност за ГСУ";
    case 219:
        return "Липсваща стойност за ЕКАТТЕ";
    case 220:
        return "Грешна стойност за ЕКАТТЕ";
    case 221:
        return "Липсваща стойност за поле";
    case 222:
        return "Разлика м/у площта по графика и площта от проекта";
    case 223:
        return "Номер на подотдел, който не е на кирилица";
    case 224:
        return "Липсващ код за ГСУ";
    case 225:
        return "Грешен код за ГСУ";
    case 226:
        return "Данни за липсващ в таблица PODOTDELI подотдел";
    case 227:
        return "Отделът липсва в графиката";
    case 228:
        return "Подотделът липсва в графиката";
    case 229:
        return "Грешна стойност за вид подотдел за незалесена площ";
    case 230:
        return "Грешна стойност за вид подотдел за залесена площ";
    default:
        return nullptr;
    }
}

// A real parameter rounded for a message as the table holds it: to the column's two
// decimals first, as the table writer rounds, then to the message's. A record still in
// memory, whose figure a check computed (40.15 + 0.30 is the double 40.4499...), reads as
// its stored row does.
std::string StoredFigure(double value, int width, int decimals) {
    // With one decimal asked for, 40.4499... becomes 40.45 here and 40.5 below; rounding it
    // directly would print 40.4. With none, 1234.496 becomes 1234.50 and then 1235 instead of
    // 1234.
    value = RoundHalfAway(value, 2);
    return DoubleToStrHalfAway(value, width, decimals);
}

} // namespace

// Texts are cut to their column widths at once, so a record in memory carries the same texts as
// its stored row. rpara is kept unrounded, which is why messages pass it through StoredFigure.
terrrec::terrrec(int32_t aCode, std::string_view aOtdel, std::string_view aPod, int32_t aLine, int32_t aTable,
                 int32_t aIpara, double aRpara, int32_t aNom, std::string_view aOtdel1, std::string_view aPod1)
    : code(aCode), otdel(Left(aOtdel, 5)), pod(Left(aPod, 8)), line(aLine), table(aTable), ipara(aIpara), rpara(aRpara),
      nom(aNom), otdel1(Left(aOtdel1, 5)), pod1(Left(aPod1, 8)) {}

// The code range decides first: below 100 the header, 100 to 199 the graphics, and the table
// number matters only from 200 up. Code 213 with table 3 gives PODOTDELI, while code 106 gives the
// graphics group whatever its table.
std::string terrrec::GroupText() const {
    if (code < 100) return W1251("Заглавие  ");
    if (code < 200) return W1251("Графика   ");
    static constexpr std::array<const char*, 7> names = {"IMOTI     ", "SECTIONS  ", "PODOTDELI ", "PODOTDELI1",
                                                         "WOODTYPE  ", "COMPOSITE ", "CONTROL "};
    // Table numbers start at 1 and the array at 0. A number outside 1..7 yields ten spaces,
    // keeping the column's place in a listing.
    if (table >= 1 && table <= 7) return names[table - 1];
    return std::string(10, ' ');
}

std::string terrrec::TitleText() const {
    const char* title = TitleOf(code);
    // An unknown code still gives a usable text that shows its number, for example 999 at the end
    // of the phrase.
    if (!title) return W1251("Грешка код ") + std::to_string(code);
    return W1251(title);
}

// The code selects the wording and which parameters go into it. Literals are converted from UTF-8
// to Windows-1251 piece by piece, because the record's own texts are joined to them without
// conversion.
std::string terrrec::MessageText() const {
    auto w = [](const char* utf8) { return W1251(utf8); };
    // This and the next text are built before the switch for every code, so the field lookup also
    // receives table and nom from records whose message does not use them.
    const std::string field = ZemFieldName(table, nom);
    // Only pod1 is trimmed: otdel1 "12" with pod1 "3  " gives "12/3".
    const std::string other = otdel1 + "/" + TrimSpaces(pod1);
    switch (code) {
    case 1:
        // The version is carried as hundredths in ipara, so 105 is shown as 1.05.
        return w("Грешна версия на файла ") + DoubleToStrW(ipara / 100.0, 1, 2);
    case 11:
        return w("Данни за липсващ контур с номер ") + IntToStrW(ipara, 1);
    case 13:
        return w("Непозната таблица");
    case 14:
        return w("Файлът свършва преди края на блока от ред ") + IntToStrW(ipara, 1);
    case 101:
        return w("Грешен тип на текст ") + IntToStrW(ipara, 3);
    case 103:
        return w("Грешен тип на знак  ") + IntToStrW(ipara, 3);
    case 104:
        return w("Грешен тип на точка ") + IntToStrW(ipara, 3);
    case 105:
        return w("Грешен тип на линия ") + IntToStrW(ipara, 3);
    case 106:
        return w("Грешнa страна       ") + IntToStrW(ipara, 6);
    case 107:
        return w("Дублиран контур     ") + IntToStrW(ipara, 6);
    case 108:
        return w("Контур без линии    ") + IntToStrW(ipara, 6);
    case 110:
        // Here pod1 carries the area from the control block as ready text instead of a subdivision
        // name. It is printed as it stands, within the eight characters the constructor keeps,
        // while rpara holds the area from the graphics.
        return w("Разлика м/у площта по графика ") + StoredFigure(rpara, 8, 0) +
               w(" кв.м и площта в контролния блок ") + pod1 + w(" кв.м. за контур ") + IntToStrW(ipara, 1);
    case 111:
        return w("Пресичане с подотдел ") + other;
    case 112:
        return w("Отворен контур с номер ") + IntToStrW(ipara, 1);
    case 114:
        return w("Липсват данни в таблица подотдели за контур с номер ") + IntToStrW(ipara, 1);
    case 115:
        return w("Дублирани данни в таблица подотдели за контур ") + IntToStrW(ipara, 1);
    case 116:
        return w("Голям подотдел ") + StoredFigure(rpara, 8, 1) + w(" xa.");
    case 117:
        return w("Грешно изваден от подотдел ") + other;
    case 118:
        return w("Изваден от липсващ подотдел ") + other;
    case 201:
        return w("Липсващо поле ") + field;
    case 202:
        return w("Грешен тип на поле ") + field;
    case 203:
        return w("Грешна дължина на поле ") + field;
    case 204:
        return w("Грешни десетични знаци на поле ") + field;
    case 205:
        return w("Дефинирани полета след данни в таблица");
    case 207:
        return w("Липсва код на лесничейство ") + otdel + "/" + TrimSpaces(pod);
    case 208:
        // The department code is what is missing, so the row is identified by its line and
        // subdivision; case 209 does the reverse.
        return w("Липсва код на отдел        в ред ") + IntToStrW(line, 1) + w(" подотдел ") + TrimSpaces(pod);
    case 209:
        return w("Липсва код на подотдел     в ред ") + IntToStrW(line, 1) + w(" отдел ") + otdel;
    case 210:
        return w("Грешен код за ") + field;
    case 211:
        return w("Данни за липсващ контур  в ред ") + IntToStrW(line, 1);
    case 212:
        return w("Данни за дублиран контур в ред ") + IntToStrW(line, 1);
    case 213:
        return w("Грешна стойност за ") + field;
    case 214:
        return w("Липсва код на лесничейство за горскостопански участък ") + IntToStrW(ipara, 1);
    case 215:
        return w("Липсва END_TABLE в ред ") + IntToStrW(line, 1);
    case 216:
        return w("Дублиран код на ГСУ - ") + IntToStrW(ipara, 1);
    case 221:
        return w("Липсваща стойност за ") + field;
    case 222:
        // The two areas arrive differently: rpara holds hectares, ipara tenths of a hectare, so
        // ipara 405 is shown as 40.5.
        return w("Разлика м/у площта по графика ") + StoredFigure(rpara, 8, 1) + w(" ха. и площта от проекта - ") +
               DoubleToStrW(ipara / 10.0, 8, 1) + w("ха.");
    case 223:
        return w("Номер на подотдел, който не е на кирилица");
    default:
        // Codes without parameters worth showing, such as 10, 102 or 224, use their title as the
        // message. Unknown codes come here too and get the numbered text.
        return TitleText();
    }
}

// ---- the table -------------------------------------------------------------------------

std::span<const tdefrec> Terrdbfile::FieldList() {
    return FieldListOnce<kErrColumns>();
}

// The table sits in the folder of the given path, named after it with "er" added: a name part
// "abc" gives "abcer".
void Terrdbfile::Init(const std::string& path) {
    const tfilenameparts parts = SplitFileName(path);
    tdbfile::Init(parts.folder + parts.name + "er", {});
}

// Add and ReadRec repeat this binding before each use, so the column positions belong to the table
// open at that moment.
void Terrdbfile::BindFields() {
    columns_.Bind(Table(), kErrMap);
}

bool Terrdbfile::CreateFile() {
    // Uses the same column list the map is checked against at build time, so a new file has the
    // columns that Add and ReadRec bind.
    CreateDbfTable(Folder(), TableName(), FieldList());
    return true;
}

// Appends one row in three steps: append, fill, post. Nothing is returned, so a caller learns of a
// failed step through the error set on the table.
void Terrdbfile::Add(const terrrec& rec) {
    if (!CheckOpen()) return;
    DbfTable& t = Table();
    BindFields();
    Status st = t.Append();
    if (st.ok()) {
        trowwriter w(t);
        columns_.Write(w, rec);
        st = w.Post();
    }
    if (!st.ok()) {
        // Drops the unfinished row after a failed append or post, before the error is recorded and
        // reported.
        t.Cancel();
        SetError(st);
        DbReport("error  ", st.message());
    }
}

// Reads the row under the cursor without moving it, so the caller must already stand on a valid
// row of an open table. DeleteCode depends on the cursor staying put.
void Terrdbfile::ReadRec(terrrec& rec) {
    BindFields();
    tfieldreader r(Table());
    columns_.Read(r, rec);
}

// Deletes the rows of one code in a single pass from the first row. An empty `only` accepts every
// row of that code; otherwise the function decides row by row.
void Terrdbfile::DeleteCode(int32_t code, const std::function<bool(const terrrec&)>& only) {
    if (!CheckOpen()) return;
    DbfTable& t = Table();
    const int f = t.FieldIndex("COD");
    if (f < 0) return;
    t.First();
    while (t.HasRecord() && !t.Eof()) {
        // The column is read as a floating-point number, so it is rounded to an integer before the
        // comparison.
        bool match = std::llround(t.GetNumber(f).value) == code;
        // The full record is read only when the code already matches, so `only` never sees a row
        // of another code.
        if (match && only) {
            terrrec rec;
            ReadRec(rec);
            match = only(rec);
        }
        if (!match) {
            // Only a kept row is stepped over. After a deletion the cursor already stands on the
            // following row, and another Next would skip it untested.
            t.Next();
            continue;
        }
        const uint32_t before = t.RecNo();
        Status st = t.Delete();
        if (!st.ok()) {
            // The pass ends at the first failed deletion; rows removed before it stay removed.
            SetError(st);
            return;
        }
        // Deleting the last row leaves the cursor on the row before it, already passed.
        if (t.RecNo() < before) break;
    }
}

} // namespace qm
