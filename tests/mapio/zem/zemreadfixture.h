// Reading small ZEM files in the tests: a file made of the standard head (a 2.11 header, a
// LESO layer with one square contour numbered 1 of 100 x 100 m, its control area) and the
// lines of a case; the error rows the reader adds, compared with their code, keys (trimmed),
// line, table kind, parameters and field index.
#pragma once

#include "core/textutil.h"
#include "mapio/zem/zemformat.h"
#include "mapio/zem/zemimport.h"
#include "tests/mapio/zem/zemfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace qm::test {

struct ErrRow {
    int code = 0;
    std::string otdel; // trimmed
    std::string pod;   // trimmed
    int line = 0;
    int table = 0;
    int ipara = 0;
    int nom = 0;
    double rpara = 0;

    bool operator==(const ErrRow& o) const {
        return code == o.code && otdel == o.otdel && pod == o.pod && line == o.line && table == o.table &&
               ipara == o.ipara && nom == o.nom && std::fabs(rpara - o.rpara) < 0.05;
    }
};

inline void PrintTo(const ErrRow& r, std::ostream* os) {
    *os << "{" << r.code << " [" << Win1251ToUtf8(r.otdel) << "/" << Win1251ToUtf8(r.pod) << "] line " << r.line
        << " table " << r.table << " i " << r.ipara << " n " << r.nom << " r " << r.rpara << "}";
}

class ErrSink : public tzemerrors {
public:
    void Add(const terrrec& rec) override {
        rows.push_back(
            {rec.code, TrimSpaces(rec.otdel), TrimSpaces(rec.pod), rec.line, rec.table, rec.ipara, rec.nom, rec.rpara});
        full.push_back(rec);
    }
    std::vector<ErrRow> rows;
    std::vector<terrrec> full;
};

class ZemReadTest : public ZemTest {
public:
    // The lines of the standard head; a case's own lines follow from line Head + 1.
    static constexpr int Head = 15;
    static std::vector<std::string> HeadLines() {
        return {"HEADER",
                "VERSION    2.11",
                "EKNM       04279",
                "REFERENCE  4600000.000 9500000.000",
                "COORDTYPE  1970," + Utf8ToMik("Балтийска") + ",K9",
                "END_HEADER",
                "LAYER LESO",
                "L 139      1 2",
                "28000000 0 0; 28000001 0 100; 28000002 100 100; 28000003 100 0; 28000004 0 0;",
                "C   2      1 50 50",
                "1",
                "END_LAYER",
                "CONTROL LESO",
                "CONTUR_AREA 1 10000.00",
                "END_CONTROL"};
    }
    // Line n of a case (1-based).
    static int L(int n) { return Head + n; }

    static std::string Join(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        return text;
    }
    // The head and the case's lines (texts as MIK bytes).
    static std::string File(const std::vector<std::string>& lines) {
        std::vector<std::string> all = HeadLines();
        all.insert(all.end(), lines.begin(), lines.end());
        return Join(all);
    }
    // A table block with the F lines of the writer for version 2.11 and the D rows.
    static std::vector<std::string> Table(int kind, const std::vector<std::string>& rows) {
        std::vector<std::string> lines = {std::string(zem::TableLine(kind))};
        for (const zem::tzemfielddef& f : zem::TableFields(kind, zem::Version211))
            lines.emplace_back(f.fline);
        for (const std::string& row : rows)
            lines.push_back("D " + row);
        lines.emplace_back("END_TABLE");
        return lines;
    }
    // The first D row of a Table block is its line FirstRow(kind) (1-based in the block).
    static int FirstRow(int kind) { return 2 + int(zem::TableFields(kind, zem::Version211).size()); }
    // A PODOTDELI row naming contour ident: otdel/pod with the data of a forest.
    static std::string PodRow(int ident, const std::string& otdel, const std::string& pod,
                              const std::string& rest = "2,1,3,1,12,21,80,22,30,0,1.9") {
        return std::to_string(ident) + ",\"BL\"," + otdel + ",\"" + pod + "\"," + rest;
    }
    // A PODOTDELI1 row of 2.11 for otdel/pod: DL BL, EKATTE 04279, SECTION 1, SOBST 1,
    // PURPOSE1 1, every other field 0 or empty; values by field number replace these.
    static std::string Pod1Row(const std::string& otdel, const std::string& pod,
                               const std::vector<std::pair<int, std::string>>& values = {}) {
        std::vector<std::string> fields(67, "0");
        for (int text : {21, 30, 32, 53})
            fields[size_t(text - 1)] = "\"\"";
        for (int i = 38; i <= 46; ++i)
            fields[size_t(i - 1)] = "\" 0\"";
        fields[0] = "\"BL\"";
        fields[1] = otdel;
        fields[2] = "\"" + pod + "\"";
        fields[3] = "04279";
        fields[5] = "1";
        fields[8] = "1";
        fields[55] = "1";
        fields[62] = fields[63] = "F";
        for (const auto& [field, value] : values)
            fields[size_t(field - 1)] = value;
        std::string row;
        for (const std::string& f : fields)
            row += (row.empty() ? "" : ",") + f;
        return row;
    }
    static std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }

protected:
    // Reads the bytes into doc (its enterprise BL opened in the test's folder).
    bool Read(tafile& doc, const std::string& bytes, tzemprompts* prompts = nullptr) {
        OpenProject(doc);
        tzemreadcontext context;
        context.ZemPath = doc.FileName;
        context.Errors = &errors;
        context.Prompts = prompts;
        context.Message = [this](std::string_view text) { messages.push_back(Win1251ToUtf8(text)); };
        return ReadZemBlocks(doc, bytes, context);
    }

    ErrSink errors;
    std::vector<std::string> messages; // UTF-8
};

} // namespace qm::test
