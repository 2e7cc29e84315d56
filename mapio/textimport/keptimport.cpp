/*
 * Brackets the row writes of a text import between saving its tables and either keeping the result
 * or putting the tables back. A caller checks that the tables can be written, calls Begin, runs
 * its writes and hands their status to End. Both calls must go to the same tkeptimport, because
 * before_ carries the saved state between them.
 */
#include "mapio/textimport/keptimport.h"

#include "core/codepage.h"
#include "core/feedback.h"
#include "db/forest/gs.h"
#include "db/tables/dbfile.h"
#include "map/forest/afile.h"
#include "mapio/textimport/textcheck.h"
#include "mapio/textimport/textlines.h"

#include <exception>

namespace qm {

namespace {

// What stands after the tables were to go back.
std::string BackText(const Status& back) {
    return back.ok() ? W1251("Нищо от файла не е внесено: таблиците са оставени, както бяха преди вноса.")
                     : back.message();
}

} // namespace

// Gs is tested first because the later tests dereference it; a code of blanks counts as none.
bool NoEnterprise(const tafile& doc) {
    return !doc.Gs || TrimBlanks(doc.Gs->code).empty() || !doc.Gs->po;
}

Status TablesWritable(std::initializer_list<tdbfile*> tables) {
    for (tdbfile* table : tables)
        if (table && table->IsReadOnly())
            return Status(1, W1251("Таблица ") + table->BareName() + ".dbf" +
                                 W1251(" липсва или не може да бъде записвана. Нищо не е внесено."));
    return {};
}

Status WriteLines(const std::vector<std::string>& lines, const tlinecheck& check, tfeedback* gauge,
                  const std::function<Status(const std::string&)>& write) {
    if (gauge) gauge->Reset(static_cast<int32_t>(lines.size()));
    Status written;
    size_t at = 0;
    try {
        for (; at < lines.size() && written.ok(); ++at) {
            if (gauge) gauge->StepBy(1);
            // Lines not taken still advance at, so a failure names the line's place among all
            // lines.
            if (check.Takes(at)) written = write(lines[at]);
        }
    } catch (const std::exception& e) {
        // A throw skips the loop's ++at, which a returned failure has already passed; either way
        // index 3 is reported as 4.
        ++at;
        written = Status(1, e.what());
    }
    if (written.ok()) return {};
    return Status(written.code(), W1251("Ред ") + std::to_string(at) + ": " + written.message());
}

Status tkeptimport::Begin(const std::string& command, std::initializer_list<tdbfile*> tables) {
    std::string folder;
    std::vector<std::string> names;
    for (tdbfile* table : tables) {
        if (!table) continue;
        // The last table's folder serves all names, so the tables must share one.
        folder = table->Folder();
        names.push_back(table->BareName() + ".dbf");
    }
    if (names.empty()) return {};
    return before_.Begin(folder, command, names);
}

Status tkeptimport::End(const Status& written) {
    // A failed Keep takes the same way back as a failed write.
    const Status failed = written.ok() ? before_.Keep() : written;
    if (failed.ok()) return {};
    // Neither kept nor left to the next open: the tables go back now, as the user is told.
    return Status(failed.code() ? failed.code() : 1, failed.message() + "\n" + BackText(before_.PutBack()));
}

} // namespace qm
