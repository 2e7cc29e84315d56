// The exchange codes of the shipped nomenclature: every code of the forest layer (LESO) of
// the national classification and the common codes of its cadastre layer lead to a type,
// no two types of one kind claim a code (but for a kind of a type, read back as that type),
// and the codes with a fixed meaning keep it.
#include "map/nomenclature/nomenclature.h"
#include "map/nomenclature/nomfile.h"
#include "mapio/zem/zemcodes.h"
#include "mapio/zem/zemformat.h"
#include "tests/support/enginereset.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace {

std::vector<int> Range(int from, int to, std::vector<int> leftOut = {}) {
    std::vector<int> codes;
    for (int c = from; c <= to; ++c)
        if (std::find(leftOut.begin(), leftOut.end(), c) == leftOut.end()) codes.push_back(c);
    return codes;
}

std::vector<int> Join(std::vector<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class NomCodes : public ::testing::Test {
protected:
    void SetUp() override {
        ResetNomenclature();
        const tnomreadresult read = ReadNomenclature(std::string(QM_SHARE_DIR) + "/Quillmarsh.nom");
        ASSERT_TRUE(read.NamedFileRead) << read.Message;
    }
    void TearDown() override { ResetNomenclature(); }

    test::EngineReset reset;
};

TEST_F(NomCodes, EveryForestCodeAndTheCommonCadastreCodesLeadToAType) {
    const zem::tzemcodemaps codes(Nom());
    // Lines: the forest layer; boundaries, buildings, fences, roads, railways, power lines,
    // waters, dams, bridges, rides, contour lines and frames of the cadastre layer.
    const std::vector<int> lines = Join({Range(501, 537),
                                         {13, 14, 15, 47, 48, 49, 53, 54, 55, 60, 61, 67},
                                         Range(70, 85),
                                         Range(90, 101),
                                         {104, 105, 108, 109},
                                         Range(111, 117),
                                         {121},
                                         Range(130, 156),
                                         {171, 173, 175, 176, 497, 498, 499}});
    for (int code : lines)
        EXPECT_TRUE(codes.IsLineCode(code)) << "line " << code;
    // Texts: the forest layer and every text of the cadastre layer.
    for (int code : Join({Range(501, 543), Range(1, 52), {60}, Range(66, 74)}))
        EXPECT_TRUE(codes.IsTextCode(code)) << "text " << code;
    // Signs: the forest layer and every sign of the cadastre layer, but for 51 and 195, which
    // the reader takes as 52 and 542.
    for (int code : Join({Range(501, 552), Range(20, 283, {25, 33, 41, 51, 195, 276, 277, 278, 279})}))
        EXPECT_TRUE(codes.IsSignCode(code)) << "sign " << code;
}

TEST_F(NomCodes, NoTwoTypesOfAKindClaimOneCodeButForTheKindsOfAType) {
    // A type that is a kind of another one's entry is written with its code and read back as
    // that type, which comes first: the enterprise's boundary as the compartment boundary
    // ("Стопанска граница"), the fire lookout as the observation tower.
    const std::map<std::pair<std::string, size_t>, size_t> kindOf = {{{"line", 9}, 3}, {{"sign", 124}, 68}};
    const auto unique = [&](const char* kind, auto& types, size_t first, size_t last) {
        std::map<int, size_t> owner;
        for (size_t t = first; t <= last; ++t) {
            const int code = types[t].ZemCode;
            if (code == 0) continue;
            const auto [at, fresh] = owner.emplace(code, t);
            const auto shared = kindOf.find({kind, t});
            if (shared != kindOf.end()) {
                EXPECT_FALSE(fresh) << kind << " type " << t << " shares the code of type " << shared->second;
                EXPECT_EQ(at->second, shared->second) << kind << " code " << code;
            } else {
                EXPECT_TRUE(fresh) << kind << " code " << code << " of types " << at->second << " and " << t;
            }
        }
    };
    const tnomenclature& nom = Nom();
    unique("line", nom.LineTypes, 0, LineTypeCount - 1);
    unique("text", nom.TextTypes, 1, TextTypeCount - 1);
    unique("point", nom.UzTypes, 0, zem::LastPointSignType);
    unique("sign", nom.UzTypes, zem::LastPointSignType + 1, UzTypeCount - 1);
    const zem::tzemcodemaps codes(nom);
    EXPECT_EQ(codes.LineTypeOfCode(nom.LineTypes[9].ZemCode), 3);
    EXPECT_EQ(codes.SignTypeOfCode(nom.UzTypes[124].ZemCode), 68);
}

TEST_F(NomCodes, TheFixedCodesKeepTheirTypes) {
    const tnomenclature& nom = Nom();
    EXPECT_EQ(nom.LineTypes[70].ZemCode, 146);
    EXPECT_EQ(nom.LineTypes[73].ZemCode, 535);
    EXPECT_EQ(nom.LineTypes[74].ZemCode, 536);
    EXPECT_EQ(nom.TextTypes[3].ZemCode, zem::CodeCompartmentLabel) << "compartment numbers";
    const zem::tzemcodemaps codes(nom);
    EXPECT_TRUE(codes.IsLineCode(zem::CodeFractionBar));
    EXPECT_EQ(codes.LineTypeOfCode(146), 70);
    // The sub-compartment and compartment boundaries, roads and rivers of a forest map.
    for (int type : {2, 3, 20, 21, 30, 33, 34, 37, 40})
        EXPECT_NE(nom.LineTypes[size_t(type)].ZemCode, 0) << "line type " << type;
    for (int type : {1, 3, 10})
        EXPECT_NE(nom.TextTypes[size_t(type)].ZemCode, 0) << "text type " << type;
    // A point sign's code leads back to it through the reader's fixed table (type 11, the
    // survey point, has the classification's code 28, which the table gives to type 9).
    for (int type = 1; type <= zem::LastPointSignType; ++type) {
        const int code = nom.UzTypes[size_t(type)].ZemCode;
        ASSERT_GE(code, 0);
        ASSERT_LT(size_t(code), zem::PointSignTypes.size()) << "sign type " << type;
        if (type != 11) {
            EXPECT_EQ(zem::PointSignTypes[size_t(code)], type) << "sign type " << type;
        }
    }
}

} // namespace
} // namespace qm
