// qm_tablegen --out <folder> <source.txt>...
//
// Writes one dBASE table per source into the folder, named after the source without its
// ".txt" ("NDV.txt" gives "NDV.DBF"). A source is UTF-8 text:
//
//   # What the table lists (comment lines start with '#'; blank lines are skipped)
//   DV N 4 0          one column per line: name, type (C N D L), width, decimals
//   NAME C 30
//   %%                the rows follow
//   1|Бял бор         one row per line, the columns separated by '|'
//   < vg NVG.txt      rows taken from another source of the folder: one per row of it, of
//                     three values, the word given, its first column and its column NAME
//
// Texts are converted to Windows-1251 and must fit their column; numbers must fit their
// width and decimals; L takes T or F; D takes dd.mm.yyyy; an empty value leaves the column
// blank. A source with no rows makes an empty table with its structure. Any fault names
// the file and line and ends the run with status 1, leaving the folder's earlier tables
// as they were. Tables get the Bulgarian language driver and a fixed header date, so that
// every build writes the same bytes.
#include "platform/dbase/dbffile.h"
#include "platform/dbase/dbfformat.h"
#include "platform/dbase/dbfops.h"
#include "platform/dbase/dbftable.h"
#include "platform/dbase/dbfvalue.h"

#include "core/codepage.h"
#include "core/textutil.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace qm;

namespace {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Source {
    std::vector<DbfFieldDef> fields;
    std::vector<std::vector<DbfValue>> rows;
    std::vector<std::vector<std::string>> texts; // the rows as written
};

std::vector<std::string> SplitRow(const std::string& line) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = line.find('|', start);
        parts.push_back(
            std::string(Trim(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start), " \t\r")));
        if (bar == std::string::npos) return parts;
        start = bar + 1;
    }
}

DbfFieldDef ParseField(const std::string& line) {
    std::istringstream in(line);
    DbfFieldDef def;
    std::string type;
    in >> def.name >> type;
    if (def.name.empty() || type.size() != 1) throw Failure("a column is written as: name type width decimals");
    def.type = type[0];
    if (def.type == 'C' || def.type == 'N') {
        if (!(in >> def.width)) throw Failure("column " + def.name + " needs a width");
        if (def.type == 'N' && !(in >> def.decimals)) throw Failure("column " + def.name + " needs its decimals");
    } else if (def.type == 'D') {
        def.width = 8;
    } else if (def.type == 'L') {
        def.width = 1;
    } else {
        throw Failure("column " + def.name + ": unknown type " + type);
    }
    std::string rest;
    if (in >> rest) throw Failure("column " + def.name + ": unexpected \"" + rest + "\"");
    return def;
}

DbfValue ParseValue(const std::string& text, const DbfFieldDef& def) {
    if (text.empty()) return DbfValue{};
    switch (def.type) {
    case 'C': {
        const std::string bytes = Utf8ToWin1251(text);
        if (Win1251ToUtf8(bytes) != text)
            throw Failure(def.name + ": \"" + text + "\" has a character Windows-1251 lacks");
        if (bytes.size() > static_cast<size_t>(def.width))
            throw Failure(def.name + ": \"" + text + "\" is longer than " + std::to_string(def.width) + " characters");
        return bytes;
    }
    case 'N': {
        const DbfNumber n = DecodeDbfNumber(text);
        std::string formatted;
        if (n.state != DbfRead::Ok || !FormatDbfNumber(n.value, def.width, def.decimals, formatted).ok())
            throw Failure(def.name + ": \"" + text + "\" is no number of N(" + std::to_string(def.width) + "," +
                          std::to_string(def.decimals) + ")");
        return n.value;
    }
    case 'L':
        if (text == "T") return true;
        if (text == "F") return false;
        throw Failure(def.name + ": a logical value is T or F, not \"" + text + "\"");
    default: {
        std::optional<DbfDate> date;
        if (!ParseDbfDateText(text, date) || !date) throw Failure(def.name + ": \"" + text + "\" is no date");
        return *date;
    }
    }
}

Source ReadSource(const fs::path& file, int depth = 0);

// "< word source": the rows (word, first column, NAME) of every row of the named source,
// read from the folder of the file that names it.
std::vector<std::vector<std::string>> RowsFrom(const std::string& line, const fs::path& file, int depth) {
    std::istringstream in(line.substr(1));
    std::string word, name, rest;
    if (!(in >> word >> name) || (in >> rest)) throw Failure("rows from another table are written: < word source");
    if (depth > 0) throw Failure("a table that takes rows from another takes none from a third");
    const Source other = ReadSource(file.parent_path() / name, depth + 1);
    size_t column = other.fields.size();
    for (size_t i = 0; i < other.fields.size(); ++i)
        if (other.fields[i].name == "NAME") column = i;
    if (column == other.fields.size()) throw Failure(name + " has no column NAME");
    std::vector<std::vector<std::string>> rows;
    for (const std::vector<std::string>& row : other.texts)
        rows.push_back({word, row[0], row[column]});
    return rows;
}

Source ReadSource(const fs::path& file, int depth) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Failure(file.string() + ": cannot be read");
    Source source;
    bool inRows = false;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        try {
            const std::string text(Trim(line, " \t\r"));
            if (text.empty() || text[0] == '#') continue;
            if (text == "%%") {
                if (inRows) throw Failure("a second %% line");
                inRows = true;
                continue;
            }
            if (!inRows) {
                source.fields.push_back(ParseField(text));
                continue;
            }
            const std::vector<std::vector<std::string>> rows =
                text[0] == '<' ? RowsFrom(text, file, depth) : std::vector<std::vector<std::string>>{SplitRow(text)};
            for (const std::vector<std::string>& values : rows) {
                if (values.size() != source.fields.size())
                    throw Failure("the row has " + std::to_string(values.size()) + " values for " +
                                  std::to_string(source.fields.size()) + " columns");
                std::vector<DbfValue> row;
                for (size_t i = 0; i < values.size(); ++i)
                    row.push_back(ParseValue(values[i], source.fields[i]));
                source.rows.push_back(std::move(row));
                source.texts.push_back(values);
            }
        } catch (const Failure& f) {
            throw Failure(file.string() + ":" + std::to_string(number) + ": " + f.what());
        }
    }
    if (!inRows) throw Failure(file.string() + ": no %% line after the columns");
    if (Status st = ValidateFieldDefs(source.fields); !st.ok())
        throw Failure(file.string() + ": " + Win1251ToUtf8(st.message()));
    return source;
}

void Check(const Status& st, const fs::path& file) {
    if (!st.ok()) throw Failure(file.string() + ": " + Win1251ToUtf8(st.message()));
}

// Writes the table in the work folder; the caller moves it into place.
void WriteTable(const Source& source, const fs::path& target) {
    Check(DbfCreateTable(target, source.fields, kDbfBulgarianDriver), target);
    DbfTable table;
    Check(table.Open(target), target);
    for (const std::vector<DbfValue>& row : source.rows) {
        Check(table.Append(), target);
        for (size_t i = 0; i < row.size(); ++i)
            Check(table.SetValue(static_cast<int>(i), row[i]), target);
        Check(table.Post(), target);
    }
    table.Close();
}

int Run(int argc, char* argv[]) {
    fs::path out;
    std::vector<fs::path> sources;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else
            sources.emplace_back(arg);
    }
    if (out.empty() || sources.empty()) {
        std::cerr << "usage: qm_tablegen --out <folder> <source.txt>...\n";
        return 2;
    }
    if (out.filename().empty()) out = out.parent_path(); // "share/quillmarsh/"
    SetDbfClock([] { return DbfDate{2024, 1, 1}; });

    // Every table is read and written in a work folder beside the output folder first: a
    // fault leaves the folder's tables as they were, and nothing half-made lies in it.
    const fs::path work = out.parent_path() / (out.filename().string() + ".nomgen");
    fs::remove_all(work);
    fs::create_directories(work);
    std::vector<fs::path> made;
    for (const fs::path& file : sources) {
        const Source source = ReadSource(file);
        const fs::path target = work / (file.stem().string() + ".DBF");
        WriteTable(source, target);
        made.push_back(target);
    }
    for (const fs::path& table : made) {
        const fs::path final = out / table.filename();
        fs::rename(table, final);
    }
    fs::remove_all(work);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "qm_tablegen: " << e.what() << "\n";
        return 1;
    }
}
