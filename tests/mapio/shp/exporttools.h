// What the exchange-format tests share: running the independent readers (ogrinfo,
// ogr2ogr, xmllint, cs2cs, python3 with dbfread) and the sample document with a hole, a
// "*" sub-compartment, a contour without inventory row and Cyrillic names.
#pragma once

#include "tests/mapio/zem/zemfixture.h"

#include <array>
#include <cstdio>
#include <string>

namespace qm::test {

struct ToolRun {
    int status = -1;
    std::string output; // standard output and error
};

inline ToolRun RunTool(const std::string& command) {
    ToolRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), n);
    const int rc = ::pclose(pipe);
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return run;
}

inline bool HaveTool(const std::string& name) {
    return RunTool("command -v " + name).status == 0;
}

inline std::string Quote(const std::string& path) {
    std::string q = "'";
    for (char c : path)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The number of times text occurs in output.
inline int Occurrences(const std::string& output, const std::string& text) {
    int n = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size()))
        ++n;
    return n;
}

class ExportTest : public ZemTest {
protected:
    // The ZEM sample, and in compartment 2 a "*" sub-compartment and one without a row
    // whose name holds a ";" and a quote.
    void BuildExportSample(tafile& doc) {
        BuildSample(doc);
        totdel* two = Otdel(doc, "2", 450, 50);
        tline* star = MakeLine(doc, {{600, 0}, {700, 0}, {700, 100}, {600, 100}, {600, 0}});
        tline* odd = MakeLine(doc, {{800, 0}, {900, 0}, {900, 100}, {800, 100}, {800, 0}});
        doc.InsertLine(star, 2);
        doc.InsertLine(odd, 2);
        AddPod(doc, two, "*1", {star}, 650, 50);
        AddPod(doc, two, "x;\"y", {odd}, 850, 50);
    }
};

} // namespace qm::test
