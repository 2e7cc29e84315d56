/*
 * Puts one input through the whole life of a query file and aborts at the first broken promise, so
 * that a fuzzer or a replay sees a crash. The bytes go to a scratch file, the loaded lines fill
 * condition rows, and the lines made from those rows are the yardstick for a second fill and for a
 * save and reload. An orderly refusal ends the run as a success.
 */
#include "tests/forest/fuzz/queryfile_fuzz.h"

#include "core/codepage.h"
#include "forest/queryconditions.h"
#include "tests/support/fuzzfolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace qm::test {

namespace {

[[noreturn]] void Broken(const std::string& what) {
    std::fprintf(stderr, "query file: %s\n", what.c_str());
    std::abort();
}

} // namespace

int FuzzQueryFile(const uint8_t* data, size_t size) {
    // One folder serves every call in the process and the two file names are fixed, so calls must
    // not overlap.
    static const tfuzzfolder folder("queryfilefuzz");
    const std::string read = folder.File("read.lt2"), saved = folder.File("saved.lt2");
    {
        std::ofstream out(read, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    const Result<std::vector<std::string>> lines = LoadConditionFile(read);
    if (!lines.ok()) {
        if (lines.status().message().empty()) Broken("a refusal without a message");
        return 0;
    }
    if (lines.value().size() > kMaxConditionLines) Broken("more lines than the limit");
    tconditions rows(1);
    ApplyConditionLines(rows, lines.value());

    const std::vector<std::string> written = ConditionLines(rows);
    tconditions again(1);
    ApplyConditionLines(again, written);
    // The yardstick is the written lines, not the loaded ones: an input may hold unknown names or
    // surplus pieces, which the rows do not keep.
    if (ConditionLines(again) != written) Broken("rows that do not fill rows alike");

    if (!SaveConditionFile(saved, rows).ok()) Broken("rows that cannot be saved");
    const Result<std::vector<std::string>> back = LoadConditionFile(saved);
    if (!back.ok()) Broken("a saved file refused: " + Win1251ToUtf8(back.status().message()));
    tconditions reread(1);
    ApplyConditionLines(reread, back.value());
    if (ConditionLines(reread) != written) Broken("a saved file that reads back otherwise");

    // Bounds are arbitrary text here, so a refusal is a fair answer.
    const Result<std::string> sql = makezaqvka(rows, "FZ", '.');
    if (!sql.ok() && sql.status().message().empty()) Broken("a refused row without a message");
    return 0;
}

} // namespace qm::test
