// What the search forms share: a read-only result query shown in a grid, its record
// count, carrying its rows over to the map and deleting them from the project.
//
// Texts are Windows-1251 at the engine side. Main thread only.
#pragma once

#include "platform/dataset/datasetquery.h"

#include "core/result.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>

class QTableView;
class QWidget;

namespace qm {

class DataSetModel;
class tafile;

// The folder of the document's map file, with a trailing '/'.
std::string ProjectFolderOf(const tafile& document);
// The document's enterprise code (two characters), "" without one.
std::string OrganisationCodeOf(const tafile& document);

// A lookup field of the query naming a code from a table of the nomenclature module
// (component name such as "tNVP"); nothing when the module is not there.
void AddNomLookup(tquery& query, const char* name, const char* caption, const char* keyField, const char* table,
                  const char* lookupKey, int size = 30);

// "Намерени са N записа"
QString FoundText(int count);

// Runs the deletes of one sub-compartment or compartment (forest/numbering.h: the tables
// change together, a failure puts back what the earlier tables lost) after making sure no
// other program holds one of the tables.
Status RunDeletes(const std::string& folder, const std::vector<std::string>& tables,
                  const std::function<Status()>& deleteRows);

} // namespace qm

namespace qm {

class twinstate;
// The placement record of a form, registered when the program has not done so.
twinstate& FormPlacement(const char* section);
// Applies it to the form / reads the form back into it.
void ApplyPlacement(const char* section, QWidget* form);
void StorePlacement(const char* section, QWidget* form);

} // namespace qm

class QComboBox;
class QLineEdit;

namespace qm {

class ttable;

// A list beside a code box: the rows of a code table (key column, NAME) with the code as
// the item's data. Choosing in the list writes the code into the box; leaving the box
// chooses the row of its code (none for an empty or unknown code).
void MirrorCodeList(QComboBox* list, QLineEdit* box, tdataset* table, const char* keyField);

} // namespace qm

namespace qm {

struct twordorg;
// The enterprise of the document as the word-processor exports head their pages.
twordorg WordOrgOf(const tafile& document);

} // namespace qm

#include "platform/dataset/forms/datasetmodel.h"

#include <map>
#include <vector>

namespace qm {

// A grid's model whose columns carry the titles the user reads, not the field names.
// Titles are UTF-8; a field without one keeps its own caption.
class TitledDataSetModel : public DataSetModel {
    Q_OBJECT
public:
    using DataSetModel::DataSetModel;
    struct tcolumn {
        const char* field;
        const char* title;
    };
    // These fields, in this order, with their titles.
    void SetTitledColumns(const std::vector<tcolumn>& columns);
    // Titles of whichever of these fields are shown (names ignore case).
    void SetTitles(const std::vector<tcolumn>& titles);
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::map<std::string, QString> titles_; // by upper-case field name
};

} // namespace qm
