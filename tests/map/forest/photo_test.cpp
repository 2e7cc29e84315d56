#include "map/elements/photo.h"

#include "map/forest/afile.h"

#include "tests/map/elements/pointfonts.h"

namespace qm {
namespace {

using pointtest::ExpectRect;

class PhotoElement : public pointtest::PointWorld {};

TEST_F(PhotoElement, DrawsThePictureCentredOnItsPoint) {
    const tdevicebitmap& picture = PhotoPointBitmap();
    ASSERT_EQ(picture.width, 16);
    ASSERT_EQ(picture.height, 16);
    ASSERT_EQ(picture.pixels.size(), 256u);
    EXPECT_TRUE(picture.hasTransparent);
    EXPECT_EQ(picture.pixels[0], picture.transparent); // the corners are background

    tphoto a(0), b(10);
    a.SetPos(500, 500);
    b.SetPos(500, 500);
    b.Select();
    a.Draw(stop, *canvas);
    b.Draw(stop, *canvas); // every kind and selection looks the same
    b.DrawHighlight(stop, *canvas);
    b.DrawColor(stop, *canvas, 255);
    EXPECT_EQ(Take(), std::vector<std::string>(4, "Bitmap 492 492 16 16"));

    stop = true; // only the coloured form ignores the stop flag
    a.Draw(stop, *canvas);
    a.DrawColor(stop, *canvas, 255);
    EXPECT_EQ(Take(), std::vector<std::string>{"Bitmap 492 492 16 16"});
    stop = false;

    a.SetPos(1000.5f, 500); // outside the world rectangle
    a.Draw(stop, *canvas);
    EXPECT_TRUE(Take().empty());
}

TEST_F(PhotoElement, BoundsArePoints) {
    tphoto p(3);
    EXPECT_EQ(p.Kind, 3);
    EXPECT_EQ(p.PhotoId, 0);
    ExpectRect(p.Bounds, 0, 0, 0, 0);
    p.SetPos(12, 34); // the bounds wait for CalcBounds
    ExpectRect(p.Bounds, 0, 0, 0, 0);
    p.CalcBounds();
    ExpectRect(p.Bounds, 12, 34, 12, 34);
    float x = 0, y = 0, angle = 7;
    p.GetPos(x, y);
    p.SetAngle(1);
    p.GetAngle(angle);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
    EXPECT_EQ(angle, 7);
}

TEST_F(PhotoElement, TreesKeepPointsInPositionOrderAsTheyMove) {
    tphoto a(0), b(0), c(0), d(0);
    a.SetPos(300, 100);
    b.SetPos(100, 900);
    c.SetPos(100, 200);
    d.SetPos(300, 100);
    EXPECT_EQ(ComparePhotoPos(a, a), 0);
    EXPECT_EQ(ComparePhotoPos(a, d), 0);
    EXPECT_EQ(ComparePhotoPos(c, b), -1);
    EXPECT_EQ(ComparePhotoPos(b, a), -1);
    EXPECT_EQ(ComparePhotoPos(a, c), 1);

    tphototree* tree = new tphototree;
    for (tphoto* p : {&a, &b, &c})
        EXPECT_TRUE(tree->Add(p));
    EXPECT_FALSE(tree->Add(&d)); // the place is taken
    EXPECT_EQ(d.Tree, nullptr);
    DrawPhotoTree(tree, stop, *canvas); // in order of x, then y
    EXPECT_EQ(Take(), (std::vector<std::string>{"Bitmap 92 792 16 16", "Bitmap 92 92 16 16", "Bitmap 292 892 16 16"}));

    a.SetPos(50, 50); // moved points are filed under their new place
    c.SetPos(700, 700);
    DrawPhotoTree(tree, stop, *canvas);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Bitmap 42 942 16 16", "Bitmap 92 92 16 16", "Bitmap 692 292 16 16"}));
    EXPECT_TRUE(tree->Add(&d)); // the old place of a is free now
    {
        tphoto gone(0);
        gone.SetPos(600, 600);
        EXPECT_TRUE(tree->Add(&gone));
    }                   // a destroyed point leaves the tree
    b.SetPos(700, 700); // onto the place of c: b leaves the tree and stays out
    EXPECT_EQ(b.Tree, nullptr);
    DrawPhotoTree(tree, stop, *canvas);
    EXPECT_EQ(Take().size(), 3u);

    tphototree other;
    EXPECT_TRUE(other.Add(&d)); // a point is filed in one tree at a time
    EXPECT_EQ(d.Tree, &other);
    DrawPhotoTree(tree, stop, *canvas);
    EXPECT_EQ(Take().size(), 2u);

    stop = true;
    DrawPhotoTree(tree, stop, *canvas);
    EXPECT_TRUE(Take().empty());
    DisposePhotoTree(tree);
    EXPECT_EQ(tree, nullptr);
    EXPECT_EQ(a.Tree, nullptr);
    DisposePhotoTree(tree);
}

TEST_F(PhotoElement, TreeWalksSkipWhatLiesLeftAndRightOfTheView) {
    std::vector<std::unique_ptr<tphoto>> points;
    tphototree tree;
    for (int i = 0; i < 64; ++i) {
        points.push_back(std::make_unique<tphoto>(1));
        points.back()->SetPos(float(-3000 + 100 * i), 10);
        tree.Add(points.back().get());
    }
    canvas->SetClipToView();
    int visited = 0;
    canvas->InterHook = [&](trealcanvas&) { ++visited; };
    DrawPhotoTree(&tree, stop, *canvas);
    EXPECT_EQ(Take().size(), 11u);
    EXPECT_LT(visited, 30);
}

TEST_F(PhotoElement, ADocumentFreesItsPhotoPointsAndTheirTrees) {
    auto doc = std::make_unique<tafile>(nullptr);
    tafile::tphotochain& chain = doc->PhotoChains[4];
    for (int i = 0; i < 3; ++i) {
        auto* p = new tphoto(4);
        p->SetPos(float(100 * i), 100);
        p->Next = chain.Head;
        chain.Head = p;
        EXPECT_TRUE(chain.Tree->Add(p));
    }
    chain.Head->SetPos(900, 900); // moved within the document's tree
    EXPECT_EQ(chain.Head->Tree, chain.Tree.get());
    DrawPhotoTree(chain.Tree.get(), stop, *canvas);
    EXPECT_EQ(Take().back(), "Bitmap 892 92 16 16"); // drawn last, as the rightmost point
    doc.reset();                                     // every point leaves its tree before the tree goes
}

} // namespace
} // namespace qm
