// The parcel card on a generated territory of 100 000 parcels (50 districts of 2 000), one
// building on every tenth parcel and two owners a parcel, with the program's code lists
// connected: 1 000 "Следващ" moves, each showing the parcel with its names, owners,
// buildings query and sub-compartments query (ms_per_move). Beside it, as the peer, the same
// 1 000 moves of the parcel table alone (x_table: the card's move over the table's).
#include "cadastre/forms/imoti.h"

#include "db/cadastre/caddata.h"
#include "db/cadastre/cadtables.h"
#include "db/projects/dbstartup.h"
#include "map/cadastre/afilec.h"
#include "platform/dbase/dbffile.h"
#include "platform/dbase/dbfops.h"
#include "platform/dbase/dbfrecord.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/programfolder.h"

#include <QApplication>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace qm;

namespace {

// Must stay a multiple that fits the numbering below: 2 000 parcels to a district give 50
// districts.
constexpr int kParcels = 100000;
// Moves in one timed turn. It has to stay below 2 000, the parcels of the first district, for the
// final check on the card's number to hold.
constexpr int kMoves = 1000;

void Fail(const std::string& what) {
    std::fprintf(stderr, "cadastre_cards_bench: %s\n", what.c_str());
    std::abort();
}

// Finds a table by its code whatever the case of the file's name, since the file system may tell
// cases apart. Only the name found is lowered, so the code must be given in lower case: "ke"
// matches 44149KE.DBF, "KE" would match nothing. The path comes back as it is spelled on disk.
fs::path TableFile(const fs::path& folder, const std::string& code) {
    for (const auto& e : fs::directory_iterator(folder)) {
        std::string name = e.path().filename().string();
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (name == "44149" + code + ".dbf") return e.path();
    }
    Fail("no table " + code);
    // Fail aborts, but it is not declared as not returning, so the function still needs a value
    // here.
    return {};
}

// Appends the rows to a table made by the territory's tables, the named columns only, in
// one write.
void Append(const fs::path& path, const std::vector<std::string>& names,
            const std::vector<std::vector<DbfValue>>& rows) {
    Result<std::shared_ptr<DbfFile>> file = DbfFile::Open(path);
    if (!file.ok()) Fail("open " + path.string());
    const DbfLayout& layout = file.value()->Layout();
    // The column names are turned into field positions once, before the rows. The comparison is
    // exact, and a name the table lacks ends the run.
    std::vector<size_t> columns;
    for (const std::string& name : names) {
        size_t at = 0;
        while (at < layout.fields.size() && layout.fields[at].name != name)
            ++at;
        if (at == layout.fields.size()) Fail("no column " + name);
        columns.push_back(at);
    }
    std::vector<uint8_t> records(rows.size() * layout.recordLength);
    // A row's values follow the order of the names, one for each name. Blanking the record first
    // is what gives the table's other columns a defined content, as the buffer starts out as zero
    // bytes.
    for (size_t r = 0; r < rows.size(); ++r) {
        uint8_t* rec = records.data() + r * layout.recordLength;
        BlankDbfRecord(layout, rec);
        for (size_t c = 0; c < columns.size(); ++c)
            if (!EncodeDbfValue(rows[r][c], layout.fields[columns[c]], rec, DbfConvert::Strict, "bench").ok())
                Fail("value of " + names[c]);
    }
    if (!file.value()->AppendMany(records.data(), static_cast<uint32_t>(rows.size())).ok()) Fail("append");
}

// The working environment of the benchmark, built in dependent steps: dialogs, program folder,
// database, empty tables, rows, and only then the document and the open parcel table. The scope
// refers to the dialogs and is declared after them, so it is destroyed first.
struct tterritory {
    fs::path root;
    ScriptedDialogs dialogs;
    std::unique_ptr<DialogsScope> scope;
    std::unique_ptr<tafilec> doc;

    tterritory() {
        root = fs::temp_directory_path() / ("qm-cadcards-bench-" + std::to_string(::getpid()));
        const fs::path folder = root / "cad";
        fs::remove_all(root);
        fs::create_directories(folder);
        scope = std::make_unique<DialogsScope>(dialogs);
        if (!SeedProgramFolder(QM_SHARE_DIR, root).ok()) Fail("program folder");
        Engine().ProgramFolder = root.string() + "/";
        // Needs the seeded folder and the engine's path to it, both set just above.
        StartDatabase(Engine().ProgramFolder);
        {
            // The territory's tables are made and released here, before Append opens the same
            // files on its own.
            tcadtables t;
            t.Make("44149", folder.string() + "/");
            t.Free();
        }
        std::vector<std::vector<DbfValue>> ke, sg, ot, so;
        for (int i = 0; i < kParcels; ++i) {
            // District times a million plus the place in the district times a hundred: i = 0 gives
            // 1000100, i = 1999 gives 1200000 and i = 2000 gives 2000100. The steps of a hundred
            // leave room for the building, which takes the parcel's number plus one.
            const double parcel = double(1 + i / 2000) * 1000000 + double(i % 2000 + 1) * 100;
            const std::string kind = i % 3 ? " " : "1";
            ke.push_back({parcel, std::to_string(2000 + i % 40 * 10), std::to_string(1 + i % 7), std::string(" 5"),
                          double(500 + i % 900), kind, double(i % 3)});
            if (i % 10 == 0) {
                ke.push_back({parcel + 1, std::string(), std::string(), std::string(" 5"), 90.0, kind, 0.0});
                sg.push_back({parcel + 1, double(1 + i % 5), double(100 + i % 20)});
            }
            // The two owners are neighbours in a ring of 50 000 persons: parcel 0 has 1000 and
            // 1001, and parcel 25 000 comes round to them again. The 200 000 rows thus give each
            // person four, and the person table below covers the same range, 1000 to 50999, so no
            // owner lacks a name.
            for (int k = 0; k < 2; ++k)
                ot.push_back({parcel, std::to_string(1000 + (2 * i + k) % 50000), kind, 1.0, 2.0});
        }
        for (int p = 0; p < 50000; ++p)
            so.push_back({std::to_string(1000 + p), W1251("Лице ") + std::to_string(p), 1.0});
        // The names in each list must stand in the order in which the values were pushed above;
        // nothing but the conversion checks that they agree.
        Append(TableFile(folder, "ke"), {"NOMKE", "NTP", "VT", "VS", "PLOST", "DATATYPE", "KAT"}, ke);
        Append(TableFile(folder, "sg"), {"NOMKE", "CONST", "FUNCP"}, sg);
        Append(TableFile(folder, "ot"), {"NOMKE", "EGN", "DATATYPE", "IDP1", "IDP2"}, ot);
        Append(TableFile(folder, "so"), {"EGN", "IME", "VID"}, so);
        // The document and the data module are pointed at the folder after the rows are in, so
        // what they open is the full territory.
        doc = std::make_unique<tafilec>(nullptr, tsinglerect{0, 0, 1000, 1000});
        doc->SetFileName((folder / "cad.A").string());
        doc->SelectZeml("44149");
        _dmCadData->SetDirEknm(folder.string() + "/", "44149");
        if (!_dmCadData->tNomKE.Active()) Fail("parcels not open");
    }
    // The document goes first, while the database is still running, and the files are deleted only
    // after the database has stopped.
    ~tterritory() {
        doc.reset();
        StopDatabase();
        fs::remove_all(root);
    }
};

tterritory& Territory() {
    static tterritory t;
    return t;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration runs both sides, and the side that goes first changes from one iteration to the
// next, so neither profits from always following the other. The card and the peer work with the
// same parcel table; only the card's turn is reported as the iteration's time.
void BM_ParcelCardNextMoves(benchmark::State& state) {
    tterritory& t = Territory();
    ttable& ke = _dmCadData->tNomKE;
    TfImoti card(nullptr, "1000100", *t.doc, *_dmCadData);
    card.show();
    double ours = 0, peer = 0;
    int64_t moves = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool isOurs = (turn == 0) == oursFirst;
            // Brings the shared table back to its first row before either side, outside the clock.
            ke.First();
            const auto start = std::chrono::steady_clock::now();
            if (isOurs) {
                for (int i = 0; i < kMoves; ++i)
                    card.NextButton->click();
                benchmark::DoNotOptimize(card.Number());
            } else {
                double sum = 0;
                for (int i = 0; i < kMoves; ++i) {
                    ke.Next();
                    sum += ke.FieldByName("PLOST").AsFloat();
                }
                benchmark::DoNotOptimize(sum);
            }
            const double s = Seconds(start);
            (isOurs ? ours : peer) += s;
            if (isOurs) state.SetIterationTime(s);
        }
        oursFirst = !oursFirst;
        moves += kMoves;
    }
    // The first parcel is 1000100, so a thousand moves must end on 1000000 + 1001 * 100 = 1100100.
    // Building rows, whose numbers end in 01, must not have used up moves. A card that stood still
    // or stopped early would otherwise pass as a fast one.
    if (card.Number() != static_cast<int64_t>(1000000 + (kMoves + 1) * 100)) Fail("the card is not where it should be");
    state.counters["ms_per_move"] = 1000.0 * ours / double(moves);
    state.counters["x_table"] = peer > 0 ? ours / peer : 0;
}
// Manual time is what makes the library use the value from SetIterationTime. Three iterations give
// 3 000 moves to average.
BENCHMARK(BM_ParcelCardNextMoves)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
