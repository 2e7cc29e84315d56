// The fixture of the text import tests: the ZEM tests' project folder and sample map
// (tests/mapio/zem/zemfixture.h), with inventory lines built from their numbered fields,
// files written into the test's folder and the rows of the enterprise BL read back.
#pragma once

#include "tests/mapio/zem/zemfixture.h"
#include "tests/support/fixtures.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <string>

namespace qm::test {

class TextImportTest : public ZemTest {
protected:
    // An inventory line of 357 fields from the fields given by number (1-based).
    static std::string PodLine(const std::map<int, std::string>& fields, int count = 357) {
        std::string line;
        for (int i = 1; i <= count; ++i) {
            if (i > 1) line += ",";
            auto it = fields.find(i);
            if (it != fields.end()) line += it->second;
        }
        return line;
    }
    std::string File(const std::string& name, const std::string& text) {
        const std::string path = (dir.path / name).string();
        WriteBytes(path, text);
        return path;
    }
    // The file of the enterprise table with the code ("po", "o") in the project folder; empty
    // when there is none.
    std::string TableFile(const std::string& code) {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path / "proj")) {
            std::string name = entry.path().filename().string();
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (name == "bl" + code + ".dbf") return entry.path().string();
        }
        return {};
    }
    tpodrec Pod(tafile& doc, const std::string& otdel, const std::string& pod) {
        tpodrec r;
        doc.Gs->po->FindPod(otdel, pod, false, r);
        return r;
    }
};

} // namespace qm::test
