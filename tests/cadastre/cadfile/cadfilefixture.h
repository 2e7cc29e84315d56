// What the tests of the cadastral exchange reader share: a project folder with a fixed date
// (05.03.2024), scripted dialogs and prompts, the binary cadastral map file installed for
// saving, and a nomenclature with the exchange codes the fixtures of tests/fixtures/cad use:
// line codes 146 (type 70) and 173 (type 71); text codes 1, 2, 21, 50, 51, 52 (the types of
// the same numbers); sign code 20 (type 20); point code 2 (kind 5).
#pragma once

#include "cadastre/cadfile/cadimport.h"
#include "cadastre/cadfile/cadreader.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/zeml.h"
#include "map/elements/line.h"
#include "map/elements/pnt.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/cadmap/cadmap.h"
#include "tests/db/codes/projectfixture.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qm::test {

// Only builds the path and does not check it, so a misspelt name shows up later, when the file is
// copied or read.
inline std::filesystem::path CadExchangeFixture(const std::string& name) {
    return std::filesystem::path(QM_TEST_FIXTURES) / "cad" / name;
}

// Binary mode keeps CR LF pairs and single-byte text as they are on disk. A file that cannot be
// opened gives an empty string, not an error.
inline std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class ScriptedCadPrompts : public tcadprompts {
public:
    // The offered answers and the preselected one are ignored; the script alone decides. The
    // question is recorded first, so it appears in Asked even when the script has run out and -1
    // is returned. With Answers {2, 0}, three calls give 2, 0 and -1.
    int GetAnswer(std::string_view question, const std::vector<std::string>& answers, int preselected) override {
        Asked.push_back(Win1251ToUtf8(question));
        if (Answers.empty()) return -1;
        const int answer = Answers.front();
        Answers.erase(Answers.begin());
        return answer;
    }
    std::vector<int> Answers;
    std::vector<std::string> Asked;
};

// Fixed three decimals keep dumps comparable as text: 1.23456 becomes 1.235. The buffer bounds the
// result to 63 characters, so a huge value is cut short rather than overflowing.
inline std::string F3(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// The document as the reader left it, one element a line (texts as UTF-8).
inline std::string DumpCad(const tafilec& doc, bool withAreas = true) {
    std::string out;
    auto line = [&](const std::string& text) { out += text + "\n"; };
    line("origin " + F3(doc.OriginX) + " " + F3(doc.OriginY) + " coordsys " + std::to_string(doc.CoordSystem));
    // Elements come out in chain order, so a change in how the reader links them changes the dump
    // even when the elements are the same.
    for (const tline* head : doc.LineChains)
        for (const tline* l = head; l; l = l->Next) {
            std::string points;
            // Last is inclusive: the vertices run from First to Last, and First need not be zero.
            for (int32_t n = l->First; n <= l->Last; ++n) {
                const tsinglepoint p = l->Vertex(n);
                points += " " + F3(p.x) + "," + F3(p.y);
            }
            line("line " + std::to_string(l->Number) + " type " + std::to_string(l->Type) + " layer " +
                 std::to_string(l->Layer) + " visible " + std::to_string(l->Visible) + " levels " +
                 std::to_string(l->Levels) + points);
        }
    // The cast is unchecked and relies on Zemls holding nothing but tzeml objects.
    for (tbaseobject* item : doc.Zemls->Items()) {
        const tzeml& zeml = *static_cast<tzeml*>(item);
        line("zeml " + zeml.Code);
        // Groups are numbered from 1, and a territory may lack some of them; a missing one is
        // skipped without a line in the dump.
        for (int32_t n = 1; n <= 6; ++n) {
            const tcadgroup* group = zeml.Group(n);
            if (!group) continue;
            for (int32_t i = 0; i < group->Members->Count(); ++i) {
                const tcontour& c = *group->Members->Member(i);
                std::string refs, pairs;
                for (const tlineref* ref = c.Lines; ref; ref = ref->Next)
                    refs += std::string(" ") + (ref->Forward ? "+" : "-") + std::to_string(ref->Line->Number);
                // InnerRefs may be null, so it is tested in the loop condition; such a contour
                // ends with an empty pairs list.
                for (int32_t k = 0; c.InnerRefs && k < c.InnerRefs->Count(); ++k)
                    pairs += " [" + c.InnerRefs->Item(k)->First + "|" + c.InnerRefs->Item(k)->Second + "]";
                line("contour " + std::to_string(n) + " [" + c.Name + "] object " + std::to_string(c.ObjectNo) +
                     " layer " + std::to_string(c.Layer) + " word " + std::to_string(c.CadWord) + " label " +
                     F3(c.LabelX) + " " + F3(c.LabelY) + " second " + F3(c.Label2X) + " " + F3(c.Label2Y) + " third " +
                     F3(c.Label3X) + " " + F3(c.Label3Y) + " value " + std::to_string(c.CadValue) +
                     (withAreas ? " area " + F3(c.Area) : std::string()) + " sides" + refs + " pairs" + pairs);
            }
        }
    }
    // The type printed is the index of the chain that holds the text. The content goes through
    // MikToUtf8, while prompts and protocol lines are decoded from Windows-1251.
    for (int type = 0; type < TextTypeCount; ++type)
        for (const ttext* t = doc.TextChains[type]; t; t = t->Next)
            line("text " + std::to_string(type) + " \"" + MikToUtf8(t->Text) + "\" at " + F3(t->X) + " " + F3(t->Y) +
                 " style " + std::to_string(t->Style) + " angle " + F3(t->Angle));
    for (int type = 0; type < UzTypeCount; ++type)
        for (const tuz* s = doc.UzChains[type].Head; s; s = s->Next)
            line("sign " + std::to_string(type) + " at " + F3(s->X) + " " + F3(s->Y) + " angle " + F3(s->Angle) +
                 " scale " + F3(s->Scale));
    // The four flags are written without separators, so 1, 0, 0, 1 reads as 1001.
    for (int kind = 0; kind < PntTypeCount; ++kind)
        for (const tpnt* p = (*doc.PntKinds)[kind].Head; p; p = p->Next)
            line("point " + std::to_string(kind) + " " + p->Number + " at " + F3(p->X) + " " + F3(p->Y) + " height " +
                 F3(p->Height) + " class " + std::to_string(p->Class) + " byte2 " + std::to_string(p->LabelAngle) +
                 " values " + F3(p->Values[0]) + " " + F3(p->Values[1]) + " " + F3(p->Values[2]) + " flags " +
                 std::to_string(p->Flags[0]) + std::to_string(p->Flags[1]) + std::to_string(p->Flags[2]) +
                 std::to_string(p->Flags[3]));
    return out;
}

// Frees the tables of every territory of the document, so that their files can be read.
inline void CloseTables(tafilec& doc) {
    for (tbaseobject* item : doc.Zemls->Items())
        static_cast<tzeml*>(item)->Tables.Free();
}

class CadFileTest : public ProjectFixture {
protected:
    // The nomenclature, the prompts and the file links are global, so each test sets up its own
    // state here and TearDown undoes it. The reset comes before the codes are assigned, since it
    // would otherwise wipe them.
    void SetUp() override {
        ProjectFixture::SetUp();
        ResetNomenclature();
        tnomenclature& nom = Nom();
        // The index is the program's type and ZemCode is the code written in the file, so a line
        // recorded as "L 146" becomes type 70.
        nom.LineTypes[70].ZemCode = 146;
        nom.LineTypes[71].ZemCode = 173;
        for (int t : {1, 2, 21, 50, 51, 52})
            nom.TextTypes[size_t(t)].ZemCode = t;
        nom.UzTypes[20].ZemCode = 20;
        nom.PntTypes[5].ZemCode = 2;
        SetNomenclatureScale(1000);
        InstallCadMapFile();
        InstallCadImport();
        // The global now points into this fixture, so TearDown must clear it before the object is
        // destroyed.
        CadPrompts() = &prompts;
    }
    void TearDown() override {
        CadPrompts() = nullptr;
        CadFileLinks() = tcadfilelinks{};
        ResetNomenclature();
        ProjectFixture::TearDown();
    }

    // Copies the fixture into the project folder (under another name when given).
    std::string Copy(const std::string& fixture, std::string as = {}) {
        if (as.empty()) as = fixture;
        const std::filesystem::path target = dir.path / as;
        // Without overwrite_existing, a second copy to the same name would throw.
        std::filesystem::copy_file(CadExchangeFixture(fixture), target,
                                   std::filesystem::copy_options::overwrite_existing);
        return target.string();
    }
    // The protocol file beside the map, as UTF-8 lines.
    std::vector<std::string> ProtocolOf(const std::string& cadPath) {
        std::filesystem::path p(cadPath);
        // The protocol shares the map's folder and base name: terr.cad gives terr.txt. If it was
        // never written, the result is an empty list.
        p.replace_extension(".txt");
        std::vector<std::string> lines;
        std::istringstream in(ReadWhole(p));
        std::string l;
        while (std::getline(in, l)) {
            // The file is read as binary, so getline leaves the carriage return of each CR LF at
            // the end of the line.
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(Win1251ToUtf8(l));
        }
        return lines;
    }
    // Every line gets a newline, the last included: "a" and "b" give "a\nb\n", and an empty list
    // gives an empty string.
    static std::string Join(const std::vector<std::string>& lines) {
        std::string out;
        for (const std::string& l : lines)
            out += l + "\n";
        return out;
    }
    // The golden file's text, or, with QM_UPDATE_GOLDEN set, the actual text written there.
    static std::string Golden(const std::string& name, const std::string& actual) {
        const std::filesystem::path path = CadExchangeFixture(name);
        // The temporary stream closes at the end of this statement, so the read below sees the
        // complete text. In this mode the expected text comes from the actual one, so a comparison
        // proves nothing about the reader.
        if (std::getenv("QM_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << actual;
        return ReadWhole(path);
    }

    // Opens the file by its extension with the scripted dialogs.
    Result<tcadfilereport> Open(tafilec& doc, const std::string& path) {
        // The scope ends on return, so a test that calls code showing dialogs outside Open needs a
        // scope of its own.
        DialogsScope scope(dialogs);
        return doc.OpenByExt(path, nullptr, 1);
    }

    ScriptedDialogs dialogs;
    ScriptedCadPrompts prompts;
};

} // namespace qm::test
