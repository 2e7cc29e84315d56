/*
 * Reads, converts, formats and writes the value of one dataset field, and compares values of mixed
 * kinds. A field keeps no value of its own: reads go through GetValue to the owner's ReadField and
 * writes end in SetValue and WriteField, so results follow the dataset's active row. The typed
 * readers build on Value, which turns a read error into none, while AsString, DisplayText and Text
 * fall back to the raw stored text. Entered text goes from SetText, unless OnSetText takes it
 * over, through SetAsString and ParseText to SetValue.
 */
#include "platform/dataset/datasetfield.h"

#include "platform/dataset/dataset.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/numtext.h"
#include "core/textutil.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace qm {

namespace {

bool IsNumericType(TFieldType type) {
    return type == ftSmallint || type == ftInteger || type == ftFloat || type == ftBCD;
}

// FormatValue rounds values of these types before showing them, so they never show decimals.
bool IsWholeType(TFieldType type) {
    return type == ftSmallint || type == ftInteger;
}

// Every state other than Ok gives no value, and the caller picks the fallback: AsFloat takes 0,
// ParseText reports an error, CompareTextWith compares as texts.
std::optional<double> TextAsNumber(std::string_view text) {
    DbfNumber n = DecodeDbfNumber(text);
    if (n.state != DbfRead::Ok) return std::nullopt;
    return n.value;
}

std::optional<bool> TextAsTruth(std::string_view text) {
    return DecodeDbfLogical(TrimRight(TrimLeft(text), kBlanksAndNuls));
}

std::optional<DbfDate> TextAsDate(std::string_view text) {
    std::optional<DbfDate> date;
    if (!ParseDbfDateText(text, date)) return std::nullopt;
    return date;
}

// The user's decimal separator turned into the point the readers take.
void ReplaceDecimalSeparator(std::string& number) {
    const char sep = Engine().DecimalSeparator;
    // The point stays valid beside the user's separator: with ',' both "1,5" and "1.5" end up as
    // "1.5".
    if (sep == '.') return;
    for (char& c : number)
        if (c == sep) c = '.';
}

int CompareNumbers(double a, double b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Only trailing blanks are ignored. Leading ones count, so "  12" sorts before "12" because a
// blank is a lower byte than '1'.
int CompareTexts(std::string_view a, std::string_view b) {
    a = DbfTrimRight(a);
    b = DbfTrimRight(b);
    const int c = a.compare(b); // char_traits<char>::compare works on unsigned bytes
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// To the nearest whole number, a half away from zero, as every figure is rounded (for a
// whole number the binary value decides as the decimal text would: x.5 is exact).
int64_t RoundToInt64(double v) {
    // Infinities and NaN give 0; they do not saturate like large finite values.
    if (!std::isfinite(v)) return 0;
    const double r = std::round(v);
    // Casting a double outside the int64_t range is undefined, so the limits are set slightly
    // inside it (the range ends near 9.223e18) and anything beyond them becomes the largest or
    // smallest value.
    if (r >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (r <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

std::string TextOf(const DbfValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* d = std::get_if<double>(&v)) return DbfNumberText(*d);
    if (const auto* dt = std::get_if<DbfDate>(&v)) return DbfDateText(*dt);
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
    return {};
}

// a is a text, b is not: compare them as b's kind when the text reads as one.
std::optional<int> CompareTextWith(const std::string& a, const DbfValue& b) {
    // "7.0" against 7 is equal because both are numbers here, although the texts differ. A text
    // that is no number is compared with the number's own text.
    if (const auto* d = std::get_if<double>(&b)) {
        if (auto n = TextAsNumber(a)) return CompareNumbers(*n, *d);
        return CompareTexts(a, DbfNumberText(*d));
    }
    if (const auto* dt = std::get_if<DbfDate>(&b)) {
        if (auto x = TextAsDate(a)) return CompareNumbers(x->Serial(), dt->Serial());
        return CompareTexts(a, DbfDateText(*dt));
    }
    // Unlike numbers and dates, a truth has no fallback to text: an unreadable text gives no
    // result.
    if (const auto* t = std::get_if<bool>(&b)) {
        if (auto x = TextAsTruth(a)) return CompareNumbers(*x ? 1 : 0, *t ? 1 : 0);
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<int> CompareDataValues(const DbfValue& a, const DbfValue& b) {
    if (std::holds_alternative<std::monostate>(a) || std::holds_alternative<std::monostate>(b)) return std::nullopt;
    // The same index means the same kind, so std::get on b cannot fail below. None was ruled out
    // above, which leaves a truth for the last return.
    if (a.index() == b.index()) {
        if (const auto* s = std::get_if<std::string>(&a)) return CompareTexts(*s, std::get<std::string>(b));
        if (const auto* d = std::get_if<double>(&a)) return CompareNumbers(*d, std::get<double>(b));
        if (const auto* dt = std::get_if<DbfDate>(&a))
            return CompareNumbers(dt->Serial(), std::get<DbfDate>(b).Serial());
        return CompareNumbers(std::get<bool>(a) ? 1 : 0, std::get<bool>(b) ? 1 : 0);
    }
    if (const auto* s = std::get_if<std::string>(&a)) return CompareTextWith(*s, b);
    if (const auto* s = std::get_if<std::string>(&b)) {
        std::optional<int> c = CompareTextWith(*s, a);
        // The operands were passed in swapped order, so the sign is turned back. For a = 5 and b =
        // "7" the call yields 1 (7 is above 5) and the result is -1.
        if (c) return -*c;
        return std::nullopt;
    }
    // A number against a truth: true counts as 1.
    const auto* d = std::get_if<double>(&a);
    const auto* t = std::get_if<bool>(&b);
    if (d && t) return CompareNumbers(*d, *t ? 1 : 0);
    d = std::get_if<double>(&b);
    t = std::get_if<bool>(&a);
    if (d && t) return CompareNumbers(*t ? 1 : 0, *d);
    // A date has no order against a number or a truth.
    return std::nullopt;
}

// Empty pieces are dropped and the order is kept: "OTDEL; ;POD;" gives "OTDEL" and "POD".
std::vector<std::string> SplitFieldNames(std::string_view names) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(';', start);
        // The last piece runs to the end of the text; start then becomes size + 1, which ends the
        // loop.
        if (end == std::string_view::npos) end = names.size();
        const std::string_view part = TrimRight(TrimLeft(names.substr(start, end - start)), kBlanksAndNuls);
        if (!part.empty()) out.emplace_back(part);
        start = end + 1;
    }
    return out;
}

// None is settled before CompareDataValues, which would give no result for it. Kinds that cannot
// be compared count as different.
bool SameDataValues(const DbfValue& a, const DbfValue& b) {
    const bool na = std::holds_alternative<std::monostate>(a);
    const bool nb = std::holds_alternative<std::monostate>(b);
    if (na || nb) return na && nb;
    std::optional<int> c = CompareDataValues(a, b);
    return c && *c == 0;
}

tfield::tfield(tdataset& owner, std::string name, tfieldkind kind, TFieldType type, int size)
    : owner_(&owner), name_(std::move(name)), kind_(kind), type_(type), size_(size) {}

// A set width of 0 or less counts as not set, and the width then comes from the type and size.
int tfield::DisplayWidth() const {
    if (displayWidth_ > 0) return displayWidth_;
    switch (type_) {
    case ftDate:
        return 10;
    case ftBoolean:
        return 5;
    case ftString:
        return size_ > 0 ? size_ : 20;
    default:
        return size_ > 0 ? size_ : 10;
    }
}

tfieldalign tfield::Alignment() const {
    if (alignment_) return *alignment_;
    return IsNumericType(type_) ? tfieldalign::Right : tfieldalign::Left;
}

Result<DbfValue> tfield::GetValue() const {
    return owner_->ReadField(*this);
}

// The error is lost here, so an unreadable value looks like an empty one to IsNull and the typed
// readers. Use GetValue where the difference matters.
DbfValue tfield::Value() const {
    Result<DbfValue> v = GetValue();
    return v.ok() ? v.value() : DbfValue{};
}

bool tfield::IsNull() const {
    return std::holds_alternative<std::monostate>(Value());
}

// Calls GetValue and not Value, because the error decides whether the raw stored text is returned.
std::string tfield::AsString() const {
    Result<DbfValue> v = GetValue();
    if (!v.ok()) return owner_->RawFieldText(*this);
    return TextOf(v.value());
}

// Values outside 32 bits are clamped, not wrapped: 3000000000 gives 2147483647.
int32_t tfield::AsInteger() const {
    const int64_t v = AsLargeInt();
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Goes through double, so whole numbers beyond 2^53 may lose their last digits. 2.5 gives 3 and
// -2.5 gives -3.
int64_t tfield::AsLargeInt() const {
    return RoundToInt64(AsFloat());
}

// Dates, none and texts that are not numbers all give 0, so a 0 alone does not prove that a number
// is stored.
double tfield::AsFloat() const {
    const DbfValue v = Value();
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* s = std::get_if<std::string>(&v)) return TextAsNumber(*s).value_or(0);
    if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    return 0;
}

bool tfield::AsBoolean() const {
    const DbfValue v = Value();
    if (const auto* b = std::get_if<bool>(&v)) return *b;
    if (const auto* d = std::get_if<double>(&v)) return *d != 0;
    if (const auto* s = std::get_if<std::string>(&v)) return TextAsTruth(*s).value_or(false);
    return false;
}

// Numbers and truths are not turned into dates; they give no date, as none does.
std::optional<DbfDate> tfield::AsDate() const {
    const DbfValue v = Value();
    if (const auto* dt = std::get_if<DbfDate>(&v)) return *dt;
    if (const auto* s = std::get_if<std::string>(&v)) return TextAsDate(*s);
    return std::nullopt;
}

// Formats by the kind of the value first; the field's type matters only for numbers. A 2.5 in a
// whole-number field shows as "3". Texts, truths and none come out as in AsString.
std::string tfield::FormatValue(const DbfValue& value) const {
    if (const auto* d = std::get_if<double>(&value)) {
        if (IsWholeType(type_)) return std::to_string(RoundToInt64(*d));
        // Zero is written out here and does not go through FloatToStrOrEmpty.
        return *d == 0 ? std::string("0") : FloatToStrOrEmpty(*d);
    }
    if (const auto* dt = std::get_if<DbfDate>(&value)) {
        char buffer[32];
        const char sep = Engine().DateSeparator;
        std::snprintf(buffer, sizeof buffer, "%02d%c%02d%c%04d", dt->day, sep, dt->month, sep, dt->year);
        return buffer;
    }
    return TextOf(value);
}

std::string tfield::DisplayText() const {
    Result<DbfValue> v = GetValue();
    std::string text = v.ok() ? FormatValue(v.value()) : owner_->RawFieldText(*this);
    // The handler runs after the default text is built, so it can change that text or leave it
    // alone. It also runs when the value could not be read, and then gets the raw stored text.
    if (OnGetText) OnGetText(*this, text, true);
    return text;
}

std::string tfield::Text() const {
    Result<DbfValue> v = GetValue();
    std::string text = v.ok() ? FormatValue(v.value()) : owner_->RawFieldText(*this);
    if (OnGetText) OnGetText(*this, text, false);
    return text;
}

// Converts only, without touching the row, so a text can be checked before it is written. A blank
// text gives none for every type, even those that accept no other text.
Result<DbfValue> tfield::ParseText(std::string_view text) const {
    const std::string_view trimmed = TrimRight(TrimLeft(text), kBlanksAndNuls);
    if (type_ == ftString || type_ == ftUnknown) {
        if (trimmed.empty()) return DbfValue{};
        // The untrimmed text is stored, since leading blanks are significant when texts are
        // compared.
        return DbfValue{std::string(text)};
    }
    if (trimmed.empty()) return DbfValue{};
    // The message literals are UTF-8 while field texts are Windows-1251, so the text is converted
    // before it is joined to them.
    const std::string shown = Win1251ToUtf8(trimmed);
    if (IsNumericType(type_)) {
        std::string number(trimmed);
        ReplaceDecimalSeparator(number);
        if (auto n = TextAsNumber(number)) return DbfValue{*n};
        return DbfError(kDbfErrValue, "\"" + shown + "\" не е число");
    }
    if (type_ == ftDate) {
        std::string date(trimmed);
        const char sep = Engine().DateSeparator;
        // The user's separator becomes a point before reading: with '/' the text "05/03/2024" is
        // read as "05.03.2024".
        for (char& c : date)
            if (c == sep) c = '.';
        if (auto d = TextAsDate(date)) return DbfValue{*d};
        return DbfError(kDbfErrValue, "\"" + shown + "\" не е дата");
    }
    if (type_ == ftBoolean) {
        if (auto b = TextAsTruth(trimmed)) return DbfValue{*b};
        return DbfError(kDbfErrValue, "\"" + shown + "\" не е логическа стойност");
    }
    return DbfError(kDbfErrField, "Полето \"" + Win1251ToUtf8(DisplayLabel()) + "\" не приема текст");
}

Status tfield::SetValue(const DbfValue& value) {
    return owner_->WriteField(*this, value);
}

// Nothing is written when the text does not convert; the error then names the field by its
// caption.
Status tfield::SetAsString(std::string_view text) {
    Result<DbfValue> v = ParseText(text);
    if (!v.ok()) return DbfPrefixed("Поле \"" + Win1251ToUtf8(DisplayLabel()) + "\": ", v.status());
    return SetValue(v.value());
}

Status tfield::SetText(std::string_view text) {
    // The handler replaces the default conversion entirely and must store the value itself. It can
    // use SetValue or SetAsString; calling SetText from it would enter the handler again.
    if (OnSetText) return OnSetText(*this, text);
    return SetAsString(text);
}

} // namespace qm
