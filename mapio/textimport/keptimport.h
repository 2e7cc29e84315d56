// The tables a text import writes, kept on the disk as they were from before its first row
// until its last (db/projects/tablesbefore.h): an import whose rows cannot all be written,
// or whose end cannot be kept, puts them back, so that a file is read whole or not at all;
// one the program does not live to finish is put back by the next open of the project,
// which names it. Main thread only.
#pragma once

#include "core/result.h"
#include "db/projects/tablesbefore.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace qm {

class tafile;
class tdbfile;
class tfeedback;
struct tlinecheck;

// Whether the map has no forest enterprise to write tables for: no code, or no tables.
bool NoEnterprise(const tafile& doc);

// Whether every table an import writes can be written, asked before its first row: the
// rows of a line go into several tables, and a table another program holds read-only would
// get none of what the others got. Fails naming the first that cannot.
Status TablesWritable(std::initializer_list<tdbfile*> tables);

// Writes the lines the check takes, in file order, each through write, the gauge (or none)
// set to the number of lines and advanced before each. The first failure (an exception
// too) ends the writes and is returned, naming its line ("Ред 4: ...").
Status WriteLines(const std::vector<std::string>& lines, const tlinecheck& check, tfeedback* gauge,
                  const std::function<Status(const std::string&)>& write);

class tkeptimport {
public:
    // Keeps the tables (those given that exist; each in its own folder, which is the
    // project's) under the command's name, as the next open would name it. Fails, with
    // nothing changed, when they cannot be kept.
    [[nodiscard]] Status Begin(const std::string& command, std::initializer_list<tdbfile*> tables);
    // The end of the import, given how its writes went: when they all went, the tables stay
    // as written (and when that cannot be kept, they go back); when they did not, the tables
    // go back. The message of a failure says which, after the failure's own.
    [[nodiscard]] Status End(const Status& written);

private:
    ttablesbefore before_;
};

} // namespace qm
