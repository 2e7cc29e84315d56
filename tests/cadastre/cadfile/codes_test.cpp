// The types a reading gives what it reads, with the nomenclature shipped with the program:
// every code of the national classification reaches a type of its own (or, for the few the
// nomenclature has no room for, its nearest kind's), the protocol names only codes the
// classification lacks, and the control block's counts and areas pass without a word.
#include "tests/cadastre/cadfile/cadfilefixture.h"

#include "cadastre/cadfile/cadcodes.h"
#include "map/nomenclature/nomfile.h"

#include <cmath>
#include <map>
#include <sstream>

namespace qm::test {
namespace {

namespace fs = std::filesystem;

struct tclassified {
    std::string kind; // point, line, text, sign
    int32_t code = 0;
    std::string name; // UTF-8
};

// tests/fixtures/cad/classifier-codes.txt
std::vector<tclassified> Classification() {
    std::vector<tclassified> codes;
    std::istringstream in(ReadWhole(CadExchangeFixture("classifier-codes.txt")));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const size_t a = line.find('\t'), b = line.find('\t', a + 1);
        codes.push_back({line.substr(0, a), std::stoi(line.substr(a + 1, b - a - 1)), line.substr(b + 1)});
    }
    return codes;
}

// The name of a type without its number.
std::string NameOf(const tnomtype& t) {
    return Win1251ToUtf8(t.Name.size() > 4 ? t.Name.substr(4) : std::string());
}

class CadFileCodes : public CadFileTest {
protected:
    void SetUp() override {
        CadFileTest::SetUp();
        // The nomenclature the program ships, not the fixture's few codes.
        ResetNomenclature();
        const tnomreadresult read = ReadNomenclature(std::string(QM_SHARE_DIR) + "/Quillmarsh.nom");
        ASSERT_TRUE(read.NamedFileRead) << read.Message;
        SetNomenclatureScale(1000);
    }
};

TEST_F(CadFileCodes, EveryCodeOfTheClassificationReachesAType) {
    const std::vector<tclassified> codes = Classification();
    ASSERT_EQ(codes.size(), 805u);
    // One record per code: a line and a sign at x = n, text "n", point number n; then a code
    // of each kind the classification lacks. Each at its own place, so that it can be found.
    std::string layer;
    int32_t lineNo = 0;
    for (const tclassified& c : codes) {
        const std::string n = std::to_string(c.code);
        if (c.kind == "point") layer += "P " + n + " " + n + " 150.00 150.00\r\n";
        if (c.kind == "line")
            layer +=
                "L " + n + " " + std::to_string(++lineNo) + " 0 0 0\r\n1 100.00 " + n + ".00;2 200.00 " + n + ".00\r\n";
        if (c.kind == "text") layer += "T " + n + " 0 150.00 150.00 0 0 0 100.0 L\r\n\"" + n + "\"\r\n";
        if (c.kind == "sign") layer += "S " + n + " 0 150.00 " + std::to_string(c.code) + ".00 0 1\r\n";
    }
    layer += "L 999 9999 0 0 0\r\n1 100.00 999.00;2 200.00 999.00\r\nT 999 0 150.00 150.00\r\n\"999\"\r\n"
             "S 999 0 150.00 999.00 0 1\r\n";
    const std::string file = "HEADER\r\nVERSION 4.00\r\nEKATTE 12345\r\nREFERENCE 0 0\r\nEND_HEADER\r\n"
                             "LAYER CADASTER\r\n" +
                             layer +
                             "END_LAYER\r\nCONTROL CADASTER\r\nNUMBER_POINTS 31\r\nNUMBER_LINES 281\r\n"
                             "NUMBER_SYMBOLS 373\r\nNUMBER_TEXTS 120\r\nNUMBER_CONTURS 1\r\n"
                             "CONTUR_AREA 501.1 10000.00\r\nCONTUR_SURROUND 501.1 501.2\r\nEND_CONTROL\r\n";
    std::ofstream(dir.path / "codes.cad", std::ios::binary) << file;
    tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
    ASSERT_TRUE(Open(doc, (dir.path / "codes.cad").string()).ok());

    // The protocol names the codes the classification lacks, and nothing else.
    std::vector<std::string> named;
    for (const std::string& line : ProtocolOf((dir.path / "codes.cad").string()))
        if (line.find("Грешен тип") != std::string::npos || line.find("Непозната команда") != std::string::npos)
            named.push_back(line.substr(0, line.find(" на ред ")));
    EXPECT_EQ(named, (std::vector<std::string>{"Грешен тип на линия 999", "Грешен тип на текст 999",
                                               "Грешен тип на условен знак 999"}));

    // What each code became: the line and the sign at its place, the text of its content,
    // the point of its number.
    std::map<std::pair<std::string, int32_t>, int32_t> typeOf;
    for (const tline* head : doc.LineChains)
        for (const tline* l = head; l; l = l->Next)
            typeOf[{"line", int32_t(std::lround(l->FirstPoint().x))}] = l->Type;
    for (int type = 0; type < TextTypeCount; ++type)
        for (const ttext* t = doc.TextChains[type]; t; t = t->Next)
            typeOf[{"text", std::stoi(t->Text)}] = type;
    for (int type = 0; type < UzTypeCount; ++type)
        for (const tuz* s = doc.UzChains[type].Head; s; s = s->Next)
            typeOf[{"sign", int32_t(std::lround(s->X))}] = type;
    for (int kind = 0; kind < PntTypeCount; ++kind)
        for (const tpnt* p = (*doc.PntKinds)[kind].Head; p; p = p->Next)
            typeOf[{"point", std::stoi(p->Number)}] = kind;

    const tnomenclature& nom = Nom();
    int own = 0, nearest = 0;
    for (const tclassified& c : codes) {
        SCOPED_TRACE(c.kind + " " + std::to_string(c.code));
        ASSERT_EQ(typeOf.count({c.kind, c.code}), 1u) << "read";
        const int32_t t = typeOf[{c.kind, c.code}];
        const tnomtype& type = c.kind == "line"   ? static_cast<const tnomtype&>(nom.LineTypes[size_t(t)])
                               : c.kind == "text" ? static_cast<const tnomtype&>(nom.TextTypes[size_t(t)])
                               : c.kind == "sign" ? static_cast<const tnomtype&>(nom.UzTypes[size_t(t)])
                                                  : static_cast<const tnomtype&>(nom.PntTypes[size_t(t)]);
        if (type.ZemCode == c.code) {
            ++own;
        } else {
            // Read as its nearest kind: a line code the nomenclature has no room for.
            ASSERT_EQ(c.kind, "line");
            EXPECT_EQ(type.ZemCode, NearestLineCode(c.code));
            ++nearest;
        }
    }
    EXPECT_EQ(nearest, 39);
    EXPECT_EQ(own, 805 - 39);

    // The codes the files of the engineers carried, and what they are drawn as.
    const struct {
        int32_t code;
        int32_t type;
        const char* name;
    } lines[] = {{13, 51, "Контур на сграда"},
                 {146, 70, "Граница, нематериализирана"},
                 {178, 226, "Граница на улична отсечка"},
                 {188, 236, "Подземна или надземна сграда"},
                 {1004, 56, "Водопроводни тръби за питейна вода"}};
    for (const auto& l : lines) {
        EXPECT_EQ(typeOf[std::make_pair(std::string("line"), l.code)], l.type) << l.code;
        EXPECT_EQ(NameOf(nom.LineTypes[size_t(l.type)]), l.name) << l.code;
    }
}

TEST_F(CadFileCodes, TypesMadeForTheClassificationBearItsNames) {
    // A type that carries a code of the classification is named by it: the official name,
    // without the drawing instructions in brackets at its end. The program's own types named
    // before the classification came keep their names.
    const tnomenclature& nom = Nom();
    std::map<std::pair<std::string, int32_t>, std::string> official;
    for (const tclassified& c : Classification())
        official[{c.kind, c.code}] = c.name;
    const auto check = [&](const char* kind, const auto& types, int first) {
        int named = 0;
        for (size_t t = size_t(first); t < types.size(); ++t) {
            const auto it = official.find({kind, types[t].ZemCode});
            if (types[t].ZemCode == 0 || it == official.end()) continue;
            const std::string name = NameOf(types[t]);
            if (it->second.rfind(name, 0) == 0) ++named;
        }
        return named;
    };
    // Every type made for a code by the classification (at least those added for it).
    EXPECT_GE(check("line", nom.LineTypes, 1), 118);
    EXPECT_GE(check("text", nom.TextTypes, 1), 15);
    EXPECT_GE(check("sign", nom.UzTypes, 1), 66);
}

} // namespace
} // namespace qm::test
