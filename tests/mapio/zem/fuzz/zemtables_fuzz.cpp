/*
 * Reads raw bytes into a document with database tables on disk, queries those tables back through
 * SQL, then writes the document and repeats both steps with the result in a second folder. Refused
 * input returns 0 before the tables are looked at. Failed expectations go through Broken, which
 * prints the reason and aborts.
 */
#include "tests/mapio/zem/fuzz/zemtables_fuzz.h"

#include "core/codepage.h"
#include "db/checks/errtable.h"
#include "db/forest/gs.h"
#include "map/forest/afile.h"
#include "mapio/zem/zemimport.h"
#include "mapio/zem/zemwriter.h"
#include "platform/sql/sqlquery.h"
#include "tests/support/fuzzfolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace qm::test {

namespace {

[[noreturn]] void Broken(const std::string& what) {
    std::fprintf(stderr, "ZEM tables: %s\n", what.c_str());
    std::abort();
}

class tknownerrors : public tzemerrors {
public:
    void Add(const terrrec& rec) override {
        if (rec.TitleText().find("Грешка код") != std::string::npos || rec.code == 0)
            Broken("an error row of unknown code " + std::to_string(rec.code));
    }
};

// Reads the bytes into a new document of the folder's project, its tables emptied first.
bool Read(tafile& doc, std::string_view bytes, const std::filesystem::path& folder) {
    // The name comes first because Open takes doc.FileName. The folders outlive a single call, so
    // without EmptyAll the rows of an earlier input would mix with those of this one.
    doc.SetFileName((folder / "FZ0001.A").string());
    doc.Gs->Open("FZ", doc.FileName);
    doc.Gs->EmptyAll();
    tknownerrors errors;
    tscriptedzemprompts prompts;
    prompts.Codes = {"FZ"};
    tzemreadcontext context;
    context.ZemPath = (folder / "FZ0001.zem").string();
    context.Errors = &errors;
    context.Prompts = &prompts;
    context.Message = [](std::string_view) {};
    return ReadZemBlocks(doc, bytes, context);
}

void CheckTables(tafile& doc, const std::filesystem::path& folder) {
    doc.Gs->Open("FZ", doc.FileName); // written rows reach the files
    for (const char* table : {"FZpo.dbf", "FZdv.dbf", "FZco.dbf", "FZo.dbf", "FZtu.dbf", "FZze.dbf", "FZsl.dbf"}) {
        Result<SqlQuery> q = SqlQuery::Prepare(folder, std::string("select * from '") + table + "'");
        if (!q.ok()) Broken(std::string(table) + " does not read back: " + Win1251ToUtf8(q.status().message()));
        // A successful Prepare does not show that the rows can be read, so they are fetched to the
        // end: a table of two rows takes three calls of Next, the last giving false.
        for (;;) {
            const Result<bool> next = q.value().Next();
            if (!next.ok()) Broken(std::string("a row of ") + table + " does not read back");
            if (!next.value()) break;
        }
    }
}

} // namespace

int FuzzZemTables(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Two projects of the run: the one read and the one its written file is read into.
    static const tfuzzfolder read("zemtablesfuzz_read"), reread("zemtablesfuzz_again");
    tafile doc(nullptr);
    if (!Read(doc, bytes, read.Path())) return 0;
    CheckTables(doc, read.Path());
    const tzemoutput written = WriteZem(doc, 211, nullptr);
    tafile again(nullptr);
    // The first document is still alive here, so the second needs a folder of its own; in a shared
    // one EmptyAll would clear the first one's tables.
    if (!Read(again, written.Zem, reread.Path())) Broken("a written file was refused");
    CheckTables(again, reread.Path());
    return 0;
}

} // namespace qm::test
