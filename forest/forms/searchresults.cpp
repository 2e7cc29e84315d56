/*
 * Supplies what the search forms share: paths and codes taken from the open document, lookup
 * columns, a lock check ahead of deletes, form placement, a code box paired with a list, and
 * titled grid columns. Most functions work only on what they are handed; the lasting state is the
 * placement records in the engine, one hooks object and each model's title map. Titles flow from
 * the caller's column list into that map, and headerData consults it before falling back to the
 * dataset's own caption.
 */
#include "forest/forms/searchresults.h"

#include "forest/forms/formhooks.h"

#include "db/codes/dmnom.h"
#include "db/forest/gs.h"
#include "map/forest/afile.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/qt/uitext.h"
#include "core/textutil.h"

#include <filesystem>

namespace qm {

std::string ProjectFolderOf(const tafile& document) {
    std::string folder = std::filesystem::path(document.FileName).parent_path().string();
    // The emptiness test must come first, because back() on an empty string is undefined. The
    // closing slash lets callers append a table name directly.
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string OrganisationCodeOf(const tafile& document) {
    if (!document.Gs) return {};
    const std::string code = document.Gs->code;
    // A code of two blanks counts as no code, so callers need to test only for an empty string.
    return code == "  " ? std::string() : code;
}

void AddNomLookup(tquery& query, const char* name, const char* caption, const char* keyField, const char* table,
                  const char* lookupKey, int size) {
    ttable* lookup = _dmNom ? _dmNom->Table(table) : nullptr;
    if (!lookup) return;
    tfield& field = query.AddLookupField(name, ftString, size, keyField, lookup, lookupKey, "NAME");
    field.SetDisplayLabel(W1251(caption));
}

QString FoundText(int count) {
    return QStringLiteral("Намерени са %1 записа").arg(count);
}

Status RunDeletes(const std::string& folder, const std::vector<std::string>& tables,
                  const std::function<Status()>& deleteRows) {
    // Every table is tested before deleteRows runs, so a refusal on the last one still leaves all
    // of them untouched. A table that is not found is passed over, not treated as an error.
    for (const std::string& table : tables) {
        const std::optional<std::string> found = FindFileNoCase(folder + table);
        if (found && FileLockedOrReadOnly(*found)) {
            return Status(1, W1251("Таблицата ") + MessageName(table) +
                                 W1251(" е само за четене или заета; нищо не е изтрито."));
        }
    }
    // The tables change together: a later table's failure puts back what the earlier ones
    // lost, so that no species row outlives its sub-compartment nor the other way round.
    return deleteRows();
}

} // namespace qm

#include "core/engine.h"
#include "core/qt/formplacement.h"
#include "core/stateitem.h"

namespace qm {

// Looks the section up first, so repeated calls share one record and ApplyPlacement reads what
// StorePlacement wrote.
twinstate& FormPlacement(const char* section) {
    if (auto* state = FindStateItemAs<twinstate>(Engine().FormPlacements, section)) return *state;
    return RegisterStateItem<twinstate>(Engine().FormPlacements, section);
}

void ApplyPlacement(const char* section, QWidget* form) {
    QtPlacementForm placement(form);
    FormPlacement(section).ApplyToForm(placement);
}

void StorePlacement(const char* section, QWidget* form) {
    QtPlacementForm placement(form);
    FormPlacement(section).ReadFromForm(placement);
}

} // namespace qm

#include <QComboBox>
#include <QLineEdit>

namespace qm {

void MirrorCodeList(QComboBox* list, QLineEdit* box, tdataset* table, const char* keyField) {
    list->clear();
    // The blank first item stands for "no code"; index 0 is what the box handler falls back to.
    list->addItem(QString(), QString());
    if (table && table->Active() && table->FindField(keyField) && table->FindField("NAME")) {
        // The modules keep their lists open for the run, and the code lists of the program
        // folder are shared with other programs: the list offers the table as it is now.
        (void)table->Refresh();
        // The walk moves the table's own cursor, so bound controls are switched off meanwhile and
        // the bookmark brings the user's row back before they are switched on again.
        table->DisableControls();
        const tbookmark mark = table->GetBookmark();
        for (table->First(); !table->Eof(); table->Next()) {
            const QString code = FromAnsi(TrimSpaces(table->FieldByName(keyField).AsString()));
            list->addItem(FromAnsi(TrimSpaces(table->FieldByName("NAME").AsString())), code);
        }
        if (mark) table->GotoBookmark(mark);
        table->EnableControls();
    }
    // The activated signal comes only from a user's choice, so setCurrentIndex in the other
    // handler does not write back into the box.
    QObject::connect(list, &QComboBox::activated, box,
                     [list, box](int index) { box->setText(list->itemData(index).toString()); });
    QObject::connect(box, &QLineEdit::editingFinished, list, [list, box] {
        const int at = list->findData(box->text().trimmed());
        // findData gives -1 for an unknown code, which selects the blank item; a code found at 3
        // selects item 3.
        list->setCurrentIndex(at < 0 ? 0 : at);
    });
}

} // namespace qm

namespace qm {

tinventoryhooks& InventoryHooks() {
    static tinventoryhooks hooks;
    return hooks;
}

} // namespace qm

#include "reports/wordexport.h"

namespace qm {

twordorg WordOrgOf(const tafile& document) {
    twordorg org;
    if (!document.Gs) return org;
    // Runs before any identity field is read, so the kind, name and directorate below are all
    // taken after it.
    document.Gs->FollowIdentity();
    const bool game = document.Gs->vid == 1;
    org.kind = W1251(game ? "държавна дивечовъдна станция" : "държавно горско стопанство");
    org.kindShort = W1251(game ? "ДДС" : "ДГС");
    org.name = document.Gs->name;
    org.code = OrganisationCodeOf(document);
    org.directorate = document.Gs->rdgname;
    return org;
}

} // namespace qm

namespace qm {

namespace {

std::string Upper(std::string_view name) {
    std::string out(name);
    // Only the letters a to z change, whatever the locale; other bytes pass through. Storing and
    // looking up titles both use this, so the two spellings of a field name meet.
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

} // namespace

void TitledDataSetModel::SetTitledColumns(const std::vector<tcolumn>& columns) {
    std::vector<std::string> fields;
    for (const tcolumn& c : columns)
        fields.emplace_back(c.field);
    // Titles go in before the columns, so the new headers find their text as soon as they are
    // asked for.
    SetTitles(columns);
    SetColumns(std::move(fields));
}

void TitledDataSetModel::SetTitles(const std::vector<tcolumn>& titles) {
    titles_.clear();
    for (const tcolumn& c : titles)
        titles_[Upper(c.field)] = QString::fromUtf8(c.title);
    // With no columns the last index would be -1, an invalid range, so nothing is announced.
    if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QVariant TitledDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (const tfield* f = ColumnField(section)) {
            const auto it = titles_.find(Upper(f->FieldName()));
            if (it != titles_.end()) return it->second;
        }
    }
    return DataSetModel::headerData(section, orientation, role);
}

} // namespace qm
