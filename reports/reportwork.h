// Working pieces the statistical reports share: query files that are removed whatever
// happens, the check that a table has the columns a report reads, the organisation kind
// of the page heads, and the output of finished pages. Texts are Windows-1251; paths are
// the file system's.
#pragma once

#include "reports/reportui.h"

#include "core/result.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Query files "sql" + a random number below 1,110,000,000 + ".sql" in a folder: each name
// differs from the others drawn and from every file there; all are deleted when the object
// goes, also after a failure.
class tqueryfiles {
public:
    explicit tqueryfiles(std::string folder);
    ~tqueryfiles();
    tqueryfiles(const tqueryfiles&) = delete;
    tqueryfiles& operator=(const tqueryfiles&) = delete;

    // A new name (no folder).
    std::string Draw();
    // Writes the statement as one line into the file of that name (created or overwritten).
    Status Write(const std::string& name, const std::string& sql);
    // Deletes the file now.
    void Remove(const std::string& name);

private:
    std::string folder_;
    std::vector<std::string> names_;
};

// Fails with a message naming the table when it is missing and naming the column when one
// of the columns is not in it.
Status CheckTableColumns(const std::string& folder, const std::string& table,
                         std::initializer_list<const char*> columns);

// The organisation kind of an enterprise from "NGS.DBF" of the program folder: VID 1 is a
// state game-breeding station, any other a state forest enterprise; both empty when the
// code is not there.
struct torgkind {
    std::string longForm, shortForm;
};
torgkind OrganisationKind(const std::string& programFolder, const std::string& code, bool capital);

// The kind of an enterprise before its name, said once: a name that begins with a kind of
// its own ("ДГС Тихолес", as "NGS.DBF" may hold it) is given as it stands. Windows-1251.
std::string KindAndName(std::string_view kind, std::string_view name);
// The name without the kind it begins with ("ДГС Тихолес" gives "Тихолес"), for a text
// that puts the kind before the name itself.
std::string NameWithoutKind(std::string_view name);

// Sends finished pages where the output dialog said: the preview, the printer, or a file.
Status OutputPages(treportui& ui, treportcontext& context, const treportsetup& setup, const tpagestream& pages);

} // namespace qm
