/*
 * Reads one table block: F lines collect field definitions in file order, the first D line matches
 * them once against the fields expected, and each D line is then split into the defined fields and
 * passed to the derived class's ReadRow. Row readers fetch values by expected index through Field,
 * which follows pointers into defined_, so no definition may be added once data has begun. RowKeys
 * sets the keys of the current row and AddError stamps them on each error row; they are cleared
 * before errors that concern the table rather than a row.
 */
#include "mapio/zem/zemtable.h"

#include "core/codepage.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "db/checks/errtable.h"
#include "db/checks/zemrequired.h"
#include "db/forest/keys.h"
#include "mapio/zem/zemreader.h"
#include "mapio/zem/zemtext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm::zem {

namespace {

// More F lines than this are refused (206): each D line is split over every defined field.
constexpr size_t MaxDefinedFields = 1024;

// The field that stands for every expected field a table does not define.
const tmyfield& Dummy() {
    // byIndex_ keeps the address of this object, so it is static and outlives the table readers.
    static const tmyfield dummy = [] {
        tmyfield f;
        f.Name = "DUMMY";
        f.Type = 'S';
        f.Width = 10;
        return f;
    }();
    return dummy;
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647.
int32_t Clamp32(int64_t value) {
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A negative exponent counts as 0 and gives 1, and one above 18 counts as 18, so odd widths still
// give finite limits.
double Pow10(int n) {
    return std::pow(10.0, std::clamp(n, 0, 18));
}

} // namespace

int32_t tmyfield::AsInteger() const {
    return ValIntTrim(Value);
}

int64_t tmyfield::AsInt64() const {
    return StrToInt64Trim(Value);
}

double tmyfield::AsFloat() const {
    const double value = ValRealTrim(Value);
    return std::isfinite(value) ? value : 0;
}

bool tmyfield::AsBoolean() const {
    const std::string_view value = Trim(Value);
    return !value.empty() && (value.front() == '1' || value.front() == 'T');
}

// Type is the one the file's F line declared, not the expected one, so a text field declared with
// another type keeps its quotes.
std::string tmyfield::AsString() const {
    return Type == 'C' ? UnquoteStr(Value) : Value;
}

// The expected fields depend on the reader's version and are looked up only here, so the version
// has to be known before a table reader is made.
tzemtable::tzemtable(tzemreader& reader, int kind, int32_t tableLine)
    : reader_(reader), kind_(kind), tableLine_(tableLine), expected_(TableFields(kind, reader.Version())) {}

tzemtable::~tzemtable() = default;

void tzemtable::ReadLines() {
    std::string_view line;
    while (reader_.NextLine(line)) {
        std::string_view rest = TrimLeft(line);
        const std::string_view word = CutWord(rest);
        if (word == "F") {
            // A late F line is reported but not added: growing defined_ could move its elements
            // and leave the pointers in byIndex_ dangling.
            if (dataSeen_) {
                otdelKey_.clear();
                podKey_.clear();
                AddError(205, 0, 0, 0, tableLine_);
            } else {
                ReadFieldLine(rest);
            }
        } else if (word.empty()) {
            continue;
        } else if (word == "D") {
            // The match waits for the first D line, when all accepted F lines are in. A table
            // without D lines is not checked against its expected fields.
            if (!dataSeen_) {
                CheckFields();
                dataSeen_ = true;
            }
            ReadDataLine(rest);
            ReadRow();
        } else if (word == "END_TABLE") {
            // EndTable runs only here. A block cut short by the end of the file or by another
            // TABLE line finishes without it.
            EndTable();
            return;
        } else if (word == "TABLE") {
            otdelKey_.clear();
            podKey_.clear();
            AddError(215);
            // The block that starts inside this one is skipped along with the rest of this one, up
            // to the next END_TABLE.
            while (reader_.NextLine(line)) {
                std::string_view next = Trim(line);
                if (CutWord(next) == "END_TABLE") return;
            }
            return;
        } else {
            otdelKey_.clear();
            podKey_.clear();
            AddError(206);
        }
    }
}

void tzemtable::ReadFieldLine(std::string_view rest) {
    if (defined_.size() >= MaxDefinedFields) {
        AddError(206);
        return;
    }
    // The words are name, type, width and decimals: "area N 8 2" gives AREA, 'N', 8 and 2. Only
    // the first letter of the type is kept.
    tmyfield field;
    field.Name = AnsiUpperCase(CutWord(rest));
    const std::string_view type = CutWord(rest);
    field.Type = type.empty() ? ' ' : type.front();
    field.Width = ValIntTrim(CutWord(rest));
    field.Decimals = ValIntTrim(CutWord(rest));
    field.Line = reader_.LineNumber();
    defined_.push_back(std::move(field));
}

void tzemtable::CheckFields() {
    otdelKey_.clear();
    podKey_.clear();
    byIndex_.assign(expected_.size(), &Dummy());
    for (size_t i = 0; i < expected_.size(); ++i) {
        const tzemfielddef& def = expected_[i];
        const int index = int(i) + 1;
        // With duplicate names the first definition is used, though the later one still takes up a
        // value on each D line.
        const auto found =
            std::find_if(defined_.begin(), defined_.end(), [&](const tmyfield& f) { return f.Name == def.name; });
        if (found == defined_.end()) {
            AddError(201, 0, 0, index, tableLine_);
            continue;
        }
        byIndex_[i] = &*found;
        // Differences in type, width or decimals are only reported; the field is still read as the
        // file defines it.
        if (found->Type != def.type) AddError(202, 0, 0, index, found->Line);
        if (found->Width != def.width) AddError(203, 0, 0, index, found->Line);
        if (found->Decimals != def.decimals) AddError(204, 0, 0, index, found->Line);
    }
}

void tzemtable::ReadDataLine(std::string_view rest) {
    row_ = OemToAnsiStr(rest);
    std::string_view values = row_;
    // Values go to fields by position in the file's own order. "5,,7" over three fields gives "5",
    // "" and "7"; a short line leaves the remaining fields empty rather than holding the previous
    // row's values, and surplus values are ignored.
    for (tmyfield& field : defined_)
        field.Value = std::string(CutComma(values));
}

const tmyfield& tzemtable::Field(int index) const {
    if (index < 1 || size_t(index) > byIndex_.size()) return Dummy();
    return *byIndex_[size_t(index) - 1];
}

void tzemtable::AddError(int code, int64_t ipara, double rpara, int nom, int32_t line) {
    reader_.AddRow(terrrec(code, otdelKey_, podKey_, line ? line : reader_.LineNumber(), kind_, Clamp32(ipara), rpara,
                           nom, "", ""));
}

void tzemtable::CheckMissing(int index, int64_t value, int32_t vidpod) {
    if (ZemValueMissing(kind_, index, value, podText_, vidpod)) AddError(221, 0, 0, index);
}

void tzemtable::CheckIntRange(int index, int32_t& value, int32_t lo, int32_t hi) {
    if (value >= lo && value <= hi) return;
    AddError(210, value, 0, index);
    value = 0;
}

void tzemtable::CheckInSet(int index, int32_t& value, std::span<const int32_t> set) {
    if (std::find(set.begin(), set.end(), value) != set.end()) return;
    AddError(210, value, 0, index);
    value = 0;
}

void tzemtable::CheckRealRange(int index, double& value, double lo, double hi) {
    // A NaN fails both comparisons, so it too is reported and set to 0.
    if (value >= lo && value <= hi) return;
    AddError(213, 0, value, index);
    value = 0;
}

void tzemtable::CheckCyrillicPod(std::string_view pod) {
    if (ZemPodNotCyrillic(pod) && reader_.FirstNameError(otdelText_, pod)) AddError(223);
}

int32_t tzemtable::Fit(int index, int32_t value) {
    if (index < 1 || size_t(index) > expected_.size()) return value;
    const int width = expected_[size_t(index) - 1].width;
    // The minus sign takes one place of the width: width 4 allows -999 to 9999, and width 1 allows
    // no negative number.
    const double hi = Pow10(width) - 1, lo = -(Pow10(width - 1) - 1);
    if (value >= lo && value <= hi) return value;
    AddError(210, value, 0, index);
    return 0;
}

double tzemtable::FitReal(int index, double value) {
    if (index < 1 || size_t(index) > expected_.size()) return value;
    const tzemfielddef& def = expected_[size_t(index) - 1];
    // Places before the point, less one for the point itself: width 8 with 2 decimals leaves 5, so
    // the value must be below 100000 and above -10000, the sign again costing a place.
    const int digits = def.width - def.decimals - (def.decimals > 0 ? 1 : 0);
    if (value < Pow10(digits) && value > -Pow10(digits - 1)) return value;
    AddError(213, 0, value, index);
    return 0;
}

std::string tzemtable::Text(int index) const {
    const std::string text = Field(index).AsString();
    if (index < 1 || size_t(index) > expected_.size()) return text;
    return text.substr(0, size_t(std::max(expected_[size_t(index) - 1].width, 0)));
}

bool tzemtable::RowKeys(bool forceStar) {
    // DL, OTDEL and PODOTDEL are the first three fields after PODOTDELI's IDENT.
    const int first = kind_ == TablePodotdeli ? 2 : 1;
    const std::string dl = TrimSpaces(Field(first).AsString()).substr(0, 2);
    otdelText_ = TrimSpaces(Field(first + 1).AsString());
    podText_ = TrimSpaces(Field(first + 2).AsString());
    star_ = forceStar || podText_.find('*') != std::string::npos;
    // The keys are set before the checks below so that their error rows name this row and not the
    // previous one.
    otdelKey_ = OtdelKey(star_ ? "*" + otdelText_ : otdelText_);
    podKey_ = PodKey(podText_);
    reader_.ShowSecondLabel(otdelText_);
    CheckCyrillicPod(podText_);
    if (dl.empty()) AddError(207);
    if (otdelText_.empty()) AddError(208);
    if (podText_.empty()) AddError(209);
    // An empty compartment or sub-compartment is reported but does not change the result.
    return !dl.empty();
}

} // namespace qm::zem
