#include "map/elements/drob.h"
#include "map/elements/photo.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"

#include "tests/map/elements/pointfonts.h"

#include <functional>

namespace qm {
namespace {

using pointtest::ExpectRect;

class PointStore : public pointtest::PointWorld {};

// Signs, texts, fraction labels and photo points store, compare and copy only the common
// part of a map element: bounds, scale range and selection, never their own fields.
TEST_F(PointStore, ElementsStoreCompareAndCopyTheirCommonPart) {
    struct tcase {
        const char* kind;
        std::function<std::unique_ptr<tmapobject>()> make;
    };
    const tcase cases[] = {
        {"sign", [] { return std::make_unique<tuz>(7); }},
        {"text", [] { return std::make_unique<ttext>(5); }},
        {"fraction", [] { return std::make_unique<tdrob>(2); }},
        {"photo", [] { return std::make_unique<tphoto>(1); }},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.kind);
        auto a = c.make();
        a->SetPos(10, 20);
        a->Bounds = {1, 2, 3, 4};
        a->ScaleRange = {2, 9};
        std::string stream;
        a->Store(stream);
        ASSERT_EQ(stream.size(), tmapobject::StoredSize);

        auto b = c.make();
        size_t pos = 0;
        ASSERT_TRUE(b->Load(stream, pos));
        EXPECT_EQ(pos, stream.size());
        ExpectRect(b->Bounds, 1, 2, 3, 4);
        EXPECT_EQ(b->ScaleRange, (tscalerange{2, 9}));
        EXPECT_TRUE(b->Equals(*a)); // positions are not compared
        pos = 1;
        EXPECT_FALSE(b->Load(stream, pos)); // too short

        auto copy = c.make();
        a->Select();
        EXPECT_FALSE(copy->Equals(*a));
        copy->Assign(*a);
        EXPECT_TRUE(copy->Equals(*a));
        EXPECT_EQ(copy->Selected, 1);
        ExpectRect(copy->Bounds, 1, 2, 3, 4);
        float x = -1, y = -1;
        copy->GetPos(x, y);
        EXPECT_EQ(x, 0); // the position stays
        EXPECT_EQ(y, 0);
    }
}

} // namespace
} // namespace qm
