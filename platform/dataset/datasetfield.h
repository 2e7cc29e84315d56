// A field of a dataset (platform/dataset/dataset.h): a column of its table or query, a calculated field
// filled by the dataset's OnCalcFields handler, or a lookup field that shows a value of
// another dataset found by a key. The field reads and writes the dataset's active row
// (the current row, the edit buffer while editing, or the row a grid or a filter is
// looking at) and carries what grids and forms show of it: caption, display width,
// visibility, alignment and the display-text handlers.
//
// Values are DbfValue: none, text (Windows-1251 bytes, trailing blanks removed), number,
// date or truth. Every text here is Windows-1251. Main thread only.
#pragma once

#include "platform/dbase/dbffieldtype.h"

#include "platform/dbase/dbferror.h"
#include "platform/dbase/dbfvalue.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class tdataset;

enum class tfieldkind : uint8_t {
    Data,       // a column of the table or query
    Calculated, // set by the dataset's OnCalcFields handler for each row
    Lookup,     // LookupResultField of the LookupDataSet row whose LookupKeyFields equal KeyFields
};

enum class tfieldalign : uint8_t { Left, Right, Center };

class tfield {
public:
    // Turns the value into the text shown. text comes preset with the default text;
    // displayText is true for grids and labels, false for the text put into an edit box.
    using GetTextHandler = std::function<void(const tfield& sender, std::string& text, bool displayText)>;
    // Turns an entered text into the stored value (usually through sender.SetValue).
    using SetTextHandler = std::function<Status(tfield& sender, std::string_view text)>;

    tfield(tdataset& owner, std::string name, tfieldkind kind, TFieldType type, int size);
    tfield(const tfield&) = delete;
    tfield& operator=(const tfield&) = delete;

    tdataset& DataSet() const { return *owner_; }
    const std::string& FieldName() const { return name_; }
    tfieldkind FieldKind() const { return kind_; }
    bool Calculated() const { return kind_ == tfieldkind::Calculated; }
    bool IsLookup() const { return kind_ == tfieldkind::Lookup; }
    TFieldType DataType() const { return type_; }
    // Characters of a text field; digits of a numeric column; 0 for other types.
    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }
    // Decimals of a numeric column.
    int Decimals() const { return decimals_; }
    // The place in the dataset's field list (0-based).
    int Index() const { return index_; }
    // The column number of a data field in the open table or query; -1 when the field is
    // not a data field or its column is missing.
    int Column() const { return column_; }

    // What grids and forms show.
    // The caption: the field name unless one was set.
    const std::string& DisplayLabel() const { return label_.empty() ? name_ : label_; }
    void SetDisplayLabel(std::string label) { label_ = std::move(label); }
    bool HasDisplayLabel() const { return !label_.empty(); }
    // Characters a grid column is wide: the size of a text field, the digits of a number,
    // 10 for a date, 5 for a truth, unless one was set.
    int DisplayWidth() const;
    void SetDisplayWidth(int width) { displayWidth_ = width; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // Right for numbers, left for everything else, unless set.
    tfieldalign Alignment() const;
    void SetAlignment(tfieldalign alignment) { alignment_ = alignment; }

    GetTextHandler OnGetText;
    SetTextHandler OnSetText;

    // The lookup definition (lookup fields): the ';'-separated names of this dataset's key
    // fields, the dataset searched, its ';'-separated key fields and the field shown.
    std::string KeyFields;
    tdataset* LookupDataSet = nullptr;
    std::string LookupKeyFields;
    std::string LookupResultField;

    // Reading the active row.
    // The value; an error when the stored bytes cannot be read as the column's type.
    Result<DbfValue> GetValue() const;
    // The value, none when it cannot be read.
    DbfValue Value() const;
    bool IsNull() const;
    // The value as plain text: texts as stored (trailing blanks removed), numbers in their
    // shortest form with "." as decimal point, dates "dd.mm.yyyy", truths "True"/"False",
    // none as "". A number or date that cannot be read gives its stored text.
    std::string AsString() const;
    // Numbers rounded to whole numbers, a half away from zero; texts read as numbers; none as 0.
    int32_t AsInteger() const;
    int64_t AsLargeInt() const;
    double AsFloat() const;
    // Truths; numbers are true when not 0; texts "T", "Y" (either case) are true.
    bool AsBoolean() const;
    std::optional<DbfDate> AsDate() const;
    // The text a grid shows: OnGetText when set, else the default display text (numbers
    // with the user's decimal separator, dates with the user's date separator).
    std::string DisplayText() const;
    // The text an edit box shows: OnGetText (not for display) when set, else as above.
    std::string Text() const;

    // Writing the row being edited (or, inside OnCalcFields, a calculated field of the
    // row being calculated). Fails when the dataset is not editing, the field is read-only
    // or a lookup field, or the value does not fit the column.
    Status SetValue(const DbfValue& value);
    // Texts are converted to the field's type: numbers with "." or the user's decimal
    // separator, dates as dd.mm.yyyy (with the user's date separator) or YYYYMMDD, truths
    // as T/F/Y/N; a blank text stores none. A text that does not convert is an error.
    Status SetAsString(std::string_view text);
    Status SetAsInteger(int64_t value) { return SetValue(static_cast<double>(value)); }
    Status SetAsFloat(double value) { return SetValue(value); }
    Status SetAsBoolean(bool value) { return SetValue(value); }
    Status SetAsDate(const DbfDate& value) { return SetValue(value); }
    // An entered text: OnSetText when set, else SetAsString.
    Status SetText(std::string_view text);
    Status Clear() { return SetValue(DbfValue{}); }

    // The default display text of a value of this field's type.
    std::string FormatValue(const DbfValue& value) const;
    // A text converted to a value of this field's type (see SetAsString).
    Result<DbfValue> ParseText(std::string_view text) const;

private:
    friend class tdataset;

    tdataset* owner_;
    std::string name_;
    tfieldkind kind_;
    TFieldType type_;
    int size_ = 0;
    int decimals_ = 0;
    int column_ = -1;
    int index_ = 0;
    std::string label_;
    int displayWidth_ = 0;
    bool visible_ = true;
    bool readOnly_ = false;
    std::optional<tfieldalign> alignment_;
};

// Comparing values as the dataset's searches, filters and links do: texts byte by byte in
// Windows-1251 order with trailing blanks ignored; numbers, dates and truths by value; a
// text against a number, date or truth read as one (when it cannot be read, both are
// compared as texts). None compares with nothing: the result is empty.
std::optional<int> CompareDataValues(const DbfValue& a, const DbfValue& b);
// Equality for searches and links: none equals none; otherwise CompareDataValues is 0.
bool SameDataValues(const DbfValue& a, const DbfValue& b);

// The names of a ';'-separated field list ("OTDEL;POD"), blanks around them removed.
std::vector<std::string> SplitFieldNames(std::string_view names);

} // namespace qm
