// Editing single elements of the demo through the menus, the map window and the real
// dialogs, offscreen: an element dialog confirmed unchanged gives back the element and the
// map file as they were, undoing a reversed boundary gives back its contours, a rotation
// by the pointer stores the pointer's direction, and the vertex dialog's change is one
// undo step.
#include "app/commands.h"
#include "app/forms/elementdialogs.h"
#include "app/forms/smalldialogs.h"
#include "core/angles.h"
#include "core/codepage.h"
#include "core/pointregistry.h"
#include "core/qt/uitext.h"
#include "core/undo.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "mapio/forestmap/forestmap.h"
#include "tests/app/forms/demoform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

#include <functional>

namespace qm {
namespace {

// Edits elements of the demo map as a user would: a menu item is triggered, the map window is
// clicked, and the dialog that opens is answered by a callback. The elements are found by search,
// and mostly only those that the window's own hit test returns at the click's pixel are accepted.
// After each edit the tests wait for the window to settle, then compare the element's fields and
// mostly also the whole written map file, which catches changes in fields not checked by name. A
// chosen command stays active until it is set back to cmNone, so this is done before the next tool
// is used.
class ElementEdits : public test::DemoFormTest {
protected:
    TMDIChild& Child() { return Window()->Child(); }
    tafile& Doc() { return *Child().CurFile(); }
    // The item of a menu of the main window, found by the captions a user reads.
    QAction* Item(const QString& menu, const QString& caption) {
        // Captions are compared whole, and only the menu's own items are looked at, not those of
        // its submenus; null when nothing matches.
        QMenu* m = form->Menu(menu);
        if (!m) return nullptr;
        for (QAction* a : m->actions())
            if (a->text() == caption) return a;
        return nullptr;
    }
    tdevicepoint Device(float x, float y) { return Child().WorldCanvas().ToDevice(x, y); }
    // The world point the window takes from the pixel of (x, y).
    tsinglepoint Pixel(float x, float y) {
        // Going to whole pixels and back loses the fraction, so the result may differ a little
        // from (x, y). The hit tests need this point, because it is the one a real click there
        // gives them.
        const tdevicepoint d = Device(x, y);
        double wx = 0, wy = 0;
        Child().WorldCanvas().ToWorld(d.x, d.y, wx, wy);
        return {float(wx), float(wy)};
    }
    void Click(float x, float y) {
        const tdevicepoint d = Device(x, y);
        // The pointer is moved there first, as a real mouse would be, so the window's move
        // handling runs before the press.
        QTest::mouseMove(Window(), QPoint(d.x, d.y));
        QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(d.x, d.y));
    }
    // Chooses the menu item, then clicks at (x, y) while answer runs on the dialog it opens
    // (of the class D) and closes it.
    template <class D> bool ClickWithDialog(QAction* item, float x, float y, const std::function<void(D&)>& answer) {
        // Armed before the click, because a modal dialog opened by the click could keep Click from
        // returning until it is answered.
        const std::shared_ptr<bool> seen = OnceOnDialog<D>(answer);
        item->trigger();
        Click(x, y);
        // Waits for both: the answer has run, and no modal dialog is left. The first alone could
        // be true while the dialog is still closing.
        WaitFor([&] { return *seen && !QApplication::activeModalWidget(); }, 10000);
        // Unticks the item and drops the command, so the next click on the map does not start the
        // same edit again.
        item->setChecked(false);
        Child().SetCommand(cmNone);
        // False when the dialog never came up or the window did not come to rest.
        return *seen && WaitIdle();
    }
    // The middle of a text's first line, where a click finds it.
    static tsinglepoint Middle(const ttext& text) {
        const std::vector<ttextcorners> boxes = TextBoxes(text);
        // A text without boxes has no middle, so its own place is used.
        if (boxes.empty()) return {text.X, text.Y};
        tsinglepoint m{0, 0};
        for (const tsinglepoint& corner : boxes.front()) {
            // Adding a quarter of each of the four corners gives the centre, for a turned box too:
            // corners (0,0), (8,0), (8,4) and (0,4) give (4,2).
            m.x += corner.x / 4;
            m.y += corner.y / 4;
        }
        return m;
    }
    // The first text that a click at its middle finds, turned ones first.
    ttext* ClickableText() {
        ttext* chosen = nullptr;
        for (ttext* head : Doc().TextChains)
            for (ttext* t = head; t; t = t->Next) {
                const tsinglepoint m = Middle(*t);
                const tsinglepoint p = Pixel(m.x, m.y);
                // The search may set this pointer to another file, and it leaves the text it found
                // in that file's FoundText.
                tafile* found = &Doc();
                // Where texts overlap, the click may find a neighbour; such a text is skipped, or
                // the test would edit one element and check another.
                if (t->Text.empty() || !Child().Files().TextAt(found, p.x, p.y) || found->FoundText != t) continue;
                // A turned text replaces an unturned choice but never another turned one: angles
                // 0, 0.5 and 1 in this order give the text with 0.5. Turned elements are the
                // harder case, since their angle must survive the dialog.
                if (!chosen || (chosen->Angle == 0 && t->Angle != 0)) chosen = t;
            }
        return chosen;
    }
    // The first sign that a click at its place finds, turned ones first.
    tuz* ClickableSign() {
        tuz* chosen = nullptr;
        for (tuz* head : Doc().UzChains)
            for (tuz* s = head; s; s = s->Next) {
                const tsinglepoint p = Pixel(s->X, s->Y);
                tafile* found = &Doc();
                // As with the texts, the sign must itself be the one found at its pixel and not
                // one lying nearer.
                if (!Child().Files().NearestUz(found, p.x, p.y) || found->FoundUz != s) continue;
                if (!chosen || (chosen->Angle == 0 && s->Angle != 0)) chosen = s;
            }
        return chosen;
    }
    // Everything the map format stores, in one string, so equal strings mean that nothing written
    // to the file has changed.
    std::string MapFile() { return WriteForestMap(Doc()); }
    static QString Fixed2(double v) { return QString::number(v, 'f', 2); }
};

// --- Element dialogs --------------------------------------------------------------------------

TEST_F(ElementEdits, AnElementDialogConfirmedUnchangedShowsTheElementAndChangesNothing) {
    tafile& doc = Doc();
    // Elements hold coordinates relative to the origin, while the dialogs are expected to show
    // them with it added.
    const double ox = doc.Origin.X, oy = doc.Origin.Y;
    ttext* text = ClickableText();
    tuz* sign = ClickableSign();
    tdrob* fraction = nullptr;
    for (tdrob* head : doc.DrobChains)
        for (tdrob* f = head; f; f = f->Next) {
            const tsinglepoint p = Pixel(f->X, f->Y);
            tafile* found = &doc;
            // The first fraction that a click finds is kept; later matches do not replace it.
            if (Child().Files().DrobAt(found, p.x, p.y) && found->FoundDrob == f && !fraction) fraction = f;
        }
    ASSERT_TRUE(text && sign && fraction);
    const std::string before = MapFile();

    // The text dialog shows the text's string, place and direction.
    const std::string string = text->Text;
    const float textX = text->X, textY = text->Y, textAngle = text->Angle;
    QStringList shown;
    const tsinglepoint middle = Middle(*text);
    ASSERT_TRUE(ClickWithDialog<Ttextdialog>(
        Item(QStringLiteral("Текст"), QStringLiteral("Редакция")), middle.x, middle.y, [&](Ttextdialog& d) {
            // Read while the dialog is open, and accepted with no box touched.
            shown = {d.String->currentText(), d.X->text(), d.Y->text(), d.Angle->text()};
            d.accept();
        }));
    // The string is stored in the OEM code page, so it goes through Windows-1251 to UTF-8 to be
    // compared. The angle is stored in radians and shown in degrees.
    EXPECT_EQ(shown, (QStringList{QString::fromStdString(Win1251ToUtf8(OemToAnsiStr(string))), Fixed2(textX + ox),
                                  Fixed2(textY + oy), QString::number(textAngle * 180 / std::numbers::pi, 'f', 1)}));
    EXPECT_EQ(text->Text, string);
    EXPECT_EQ(text->X, textX);
    EXPECT_EQ(text->Y, textY);
    // An exact comparison on purpose. 0.5 radians is shown as 28.6 degrees, which read back would
    // be about 0.4992, so an untouched box must not overwrite the stored value.
    EXPECT_EQ(text->Angle, textAngle);

    // The sign dialog shows the sign's place and direction.
    const float signX = sign->X, signY = sign->Y, signAngle = sign->Angle;
    ASSERT_TRUE(ClickWithDialog<TznakDlg>(Item(QStringLiteral("Знаци"), QStringLiteral("Редакция")), signX, signY,
                                          [&](TznakDlg& d) {
                                              shown = {d.X->text(), d.Y->text(), d.Direction->text()};
                                              d.accept();
                                          }));
    // The sign dialog shows two decimals of a degree where the text dialog shows one: 0.5 radians
    // is 28.65 here.
    EXPECT_EQ(shown, (QStringList{Fixed2(signX + ox), Fixed2(signY + oy),
                                  QString::number(signAngle * 180 / std::numbers::pi, 'f', 2)}));
    EXPECT_EQ(sign->X, signX);
    EXPECT_EQ(sign->Y, signY);
    EXPECT_EQ(sign->Angle, signAngle);

    // The fraction dialog shows both texts and the place.
    const std::string numerator = fraction->Numerator, denominator = fraction->Denominator;
    const float fractionX = fraction->X, fractionY = fraction->Y;
    ASSERT_TRUE(ClickWithDialog<TDrobDlg>(
        Item(QStringLiteral("Дроби"), QStringLiteral("Редакция")), fractionX, fractionY, [&](TDrobDlg& d) {
            shown = {d.Numerator->text(), d.Denominator->text(), d.X->text(), d.Y->text()};
            d.accept();
        }));
    // Blanks around the stored texts are not compared with what is shown, but the checks below
    // want the stored texts back with them.
    EXPECT_EQ(shown,
              (QStringList{FromAnsi(OemToAnsiStr(numerator)).trimmed(), FromAnsi(OemToAnsiStr(denominator)).trimmed(),
                           Fixed2(fractionX + ox), Fixed2(fractionY + oy)}));
    EXPECT_EQ(fraction->Numerator, numerator);
    EXPECT_EQ(fraction->Denominator, denominator);
    EXPECT_EQ(fraction->X, fractionX);
    EXPECT_EQ(fraction->Y, fractionY);

    // Compared inside EXPECT_TRUE so that a failure prints a short message and not two whole map
    // files.
    EXPECT_TRUE(MapFile() == before) << "the map file differs";
}

// What the line dialog changed ("Видима" and the type here) is given back by Undo and taken
// again by Redo: the map file says so.
TEST_F(ElementEdits, UndoingALineEditGivesBackEveryFieldTheDialogChanged) {
    tafile& doc = Doc();
    // A visible line that a click at the middle of its first segment finds.
    tline* line = nullptr;
    for (const auto& chain : doc.LineChains)
        for (tline* l = chain.Head; l && !line; l = l->Next) {
            // The click goes to the middle of the first segment, which needs two points, and a
            // hidden line would leave nothing for the dialog to untick.
            if (l->PointCount() < 2 || !l->Visible) continue;
            const tsinglepoint a = l->Vertex(l->First), b = l->Vertex(l->First + 1);
            const tsinglepoint p = Pixel((a.x + b.x) / 2, (a.y + b.y) / 2);
            tafile* found = &doc;
            float fx = 0, fy = 0;
            int32_t segment = 0;
            // The place and segment the search returns are not needed here, only whether it
            // settles on this very line.
            if (Child().Files().NearestLine(Child().WorldCanvas(), found, fx, fy, segment, p.x, p.y) &&
                found->FoundLine == l)
                line = l;
        }
    ASSERT_NE(line, nullptr);
    const std::string before = MapFile();
    const uint8_t type = line->Type;
    // Differs from the old type in every case: 30 becomes 31, and any other type becomes 30.
    const uint8_t newType = type == 30 ? 31 : 30;
    const tsinglepoint a = line->Vertex(line->First), b = line->Vertex(line->First + 1);
    ASSERT_TRUE(ClickWithDialog<TLineDlg>(Item(QStringLiteral("Линии"), QStringLiteral("Редакция")), (a.x + b.x) / 2,
                                          (a.y + b.y) / 2, [&](TLineDlg& d) {
                                              ASSERT_TRUE(d.VisibleBox->isEnabled());
                                              d.VisibleBox->setChecked(false);
                                              d.TypeNo->setText(QString::number(newType));
                                              // setText does not emit editingFinished, so it is
                                              // emitted by hand; otherwise the dialog would not
                                              // treat the type as typed by a user.
                                              d.TypeNo->editingFinished();
                                              d.accept();
                                          }));
    EXPECT_EQ(line->Visible, 0);
    EXPECT_EQ(line->Type, newType);
    const std::string after = MapFile();
    // If the edit had left the file unchanged, the comparisons after Undo and Redo would pass
    // without proving anything.
    ASSERT_FALSE(after == before);

    QAction* undo = form->Action(QStringLiteral("EditUndo1"));
    QAction* redo = form->Action(QStringLiteral("editredo1"));
    // The second round undoes an edit that came from Redo, which must restore as fully as the
    // first.
    for (int round = 0; round < 2; ++round) {
        undo->trigger();
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(line->Visible, 1);
        EXPECT_EQ(line->Type, type);
        EXPECT_TRUE(MapFile() == before) << "the map file differs after Undo";
        redo->trigger();
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(line->Visible, 0);
        EXPECT_TRUE(MapFile() == after) << "the map file differs after Redo";
    }
}

// --- Reversing a boundary -------------------------------------------------------------------

TEST_F(ElementEdits, UndoingAReversedBoundaryGivesItsContoursBackAndRedoKeepsTheirAreas) {
    tafile& doc = Doc();
    // A line two sub-compartments share.
    tline* shared = nullptr;
    // Two entries in the line's contour list are not enough: they must belong to different
    // contours, so that both sides can be checked.
    for (const auto& chain : doc.LineChains)
        for (tline* l = chain.Head; l && !shared; l = l->Next)
            if (l->Contours && l->Contours->Next && l->Contours->Element != l->Contours->Next->Element &&
                l->PointCount() >= 2)
                shared = l;
    ASSERT_NE(shared, nullptr);
    tcontour* first = shared->Contours->Element;
    tcontour* second = shared->Contours->Next->Element;
    // Recalculates from the boundaries each time, so a stale stored area cannot hide a contour
    // broken by the reversal.
    const auto areas = [&] {
        first->CalcArea();
        second->CalcArea();
        return std::make_pair(first->GrossArea, second->GrossArea);
    };
    // Taken before the map file, because the recalculation writes into the contours themselves.
    const auto original = areas();
    const std::string before = MapFile();
    const tsinglepoint a = shared->Vertex(shared->First), b = shared->Vertex(shared->First + 1);

    // Both ends are copied before the reversal swaps them in the line.
    const tsinglepoint end = shared->LastPoint();
    Item(QStringLiteral("Линии"), QStringLiteral("Обръщане"))->trigger();
    Click((a.x + b.x) / 2, (a.y + b.y) / 2);
    // The old last point must come first and the old first point last; only x is compared.
    ASSERT_TRUE(WaitFor([&] { return shared->FirstPoint().x == end.x && shared->LastPoint().x == a.x; }))
        << "the picked line is reversed";
    Child().SetCommand(cmNone);
    // The line now runs the other way, yet both contours must still close over it and give exactly
    // the same areas.
    EXPECT_EQ(areas(), original);

    QAction* undo = form->Action(QStringLiteral("EditUndo1"));
    QAction* redo = form->Action(QStringLiteral("editredo1"));
    undo->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(shared->FirstPoint().x, a.x);
    EXPECT_EQ(areas(), original);
    EXPECT_TRUE(MapFile() == before) << "the map file differs";

    redo->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(shared->LastPoint().x, a.x);
    EXPECT_EQ(areas(), original);
    // Undone once more, as the step that Redo made must lead back to the same file too.
    undo->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(MapFile() == before) << "the map file differs";
}

// --- Rotating by the pointer ------------------------------------------------------------------

TEST_F(ElementEdits, ARotationByThePointerStoresThePointersDirectionInRadians) {
    tafile& doc = Doc();
    ttext* text = ClickableText();
    tuz* sign = ClickableSign();
    ASSERT_TRUE(text && sign);
    struct tcase {
        const char* menu;
        tmapobject* element;
        tsinglepoint grip;
        // The offset has to be long enough in pixels to give a clear direction.
        float dx, dy; // the pointer's way from the grip, in pixels (device y grows down)
    };
    const tsinglepoint textGrip = Middle(*text);
    // The offsets point up to the right, straight right, and down to the left, so one lies along
    // an axis and the others in different quadrants. The last case turns the sign that the one
    // before it has already turned.
    for (const tcase& c : {tcase{"Текст", text, textGrip, 120, -70}, tcase{"Знаци", sign, {sign->X, sign->Y}, 90, 0},
                           tcase{"Знаци", sign, {sign->X, sign->Y}, -60, 80}}) {
        SCOPED_TRACE(std::string(c.menu) + " " + std::to_string(c.dx) + "," + std::to_string(c.dy));
        const int32_t undos = doc.Undo->Current();
        Item(QString::fromUtf8(c.menu), QStringLiteral("Въртене"))->trigger();
        // The first click picks the element up; the second one, at the pointer's new place, fixes
        // the direction.
        Click(c.grip.x, c.grip.y);
        const tdevicepoint grip = Device(c.grip.x, c.grip.y);
        const QPoint to(grip.x + int(c.dx), grip.y + int(c.dy));
        QTest::mouseMove(Window(), to);
        QTest::mouseClick(Window(), Qt::LeftButton, {}, to);
        // Exactly one more undo step marks the rotation as done, so the wait also checks that it
        // is recorded once.
        ASSERT_TRUE(WaitFor([&] { return doc.Undo->Current() == undos + 1; }));
        Child().SetCommand(cmNone);
        float x = 0, y = 0, angle = 0;
        // The direction is measured from the element's own position, not from the grip: a text is
        // picked at its middle, which may lie away from its X and Y.
        c.element->GetPos(x, y);
        c.element->GetAngle(angle);
        double px = 0, py = 0;
        // The world point is taken from the whole pixel clicked, as the window does, so rounding
        // does not enter the comparison.
        Child().WorldCanvas().ToWorld(to.x(), to.y(), px, py);
        EXPECT_NEAR(angle, VectorAngle(px - x, py - y), 1e-4);
        // The stored angle is kept within one turn, from 0 up to but not including 2π; a direction
        // below the axis must not come out negative.
        EXPECT_GE(angle, 0);
        EXPECT_LT(angle, 2 * std::numbers::pi);
    }
}

// --- The vertex dialog ----------------------------------------------------------------------

TEST_F(ElementEdits, TheVertexDialogsMoveIsOneUndoStepAfterTheEditBeforeIt) {
    tafile& doc = Doc();
    tline* line = nullptr;
    // At least three points are needed, because the second vertex is edited and the click goes on
    // the segment after it.
    for (const auto& chain : doc.LineChains)
        for (tline* l = chain.Head; l && !line; l = l->Next)
            if (l->PointCount() >= 3) line = l;
    ASSERT_NE(line, nullptr);
    const std::string original = MapFile();
    const tsinglepoint start = line->FirstPoint();
    // The edit before: the line reversed.
    const tsinglepoint a = line->Vertex(line->First), b = line->Vertex(line->First + 1);
    // Gives the undo list an earlier step, so the test can see whether undoing the vertex move
    // takes the reversal with it.
    Item(QStringLiteral("Линии"), QStringLiteral("Обръщане"))->trigger();
    Click((a.x + b.x) / 2, (a.y + b.y) / 2);
    ASSERT_TRUE(WaitFor([&] { return line->LastPoint().x == start.x && doc.Undo->CanUndo(); }));
    Child().SetCommand(cmNone);
    const std::string reversed = MapFile();

    // The vertex that starts the picked segment, typed 7.5 m east and 2.5 m south.
    const int32_t point = line->First + 1;
    // Read after the reversal, when First + 1 may be a different vertex than before.
    const tsinglepoint old = line->Vertex(point), next = line->Vertex(point + 1);
    // A quarter of the way along the segment, so the click is on the line but nearer the wanted
    // vertex: from x 100 to x 200 it falls at 125.
    ASSERT_TRUE(ClickWithDialog<Tfeditpoint>(Item(QStringLiteral("Точка"), QStringLiteral("Редакция")),
                                             old.x + (next.x - old.x) / 4, old.y + (next.y - old.y) / 4,
                                             [&](Tfeditpoint& d) {
                                                 // With full coordinates off, the boxes take values
                                                 // relative to the origin, as Vertex gives them.
                                                 d.Full()->setChecked(false);
                                                 d.East()->setText(Fixed2(old.x + 7.5));
                                                 d.North()->setText(Fixed2(old.y - 2.5));
                                                 // Stores the typed place and closes the dialog,
                                                 // which ClickWithDialog waits for.
                                                 d.Confirm();
                                             }));
    // The boxes hold two decimals, so the vertex can differ from the exact sum by up to half a
    // hundredth.
    ASSERT_NEAR(line->Vertex(point).x, old.x + 7.5, 0.01);
    ASSERT_NEAR(line->Vertex(point).y, old.y - 2.5, 0.01);
    EXPECT_EQ(doc.Saved, 0);

    QAction* undo = form->Action(QStringLiteral("EditUndo1"));
    QAction* redo = form->Action(QStringLiteral("editredo1"));
    undo->trigger();
    ASSERT_TRUE(WaitIdle());
    // Undo must put back the very value stored before, so this is compared exactly, unlike the
    // typed one.
    EXPECT_EQ(line->Vertex(point).x, old.x);
    EXPECT_EQ(line->Vertex(point).y, old.y);
    EXPECT_EQ(line->LastPoint().x, start.x) << "the reversal before stays";
    EXPECT_TRUE(MapFile() == reversed) << "the map file differs";
    redo->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_NEAR(line->Vertex(point).x, old.x + 7.5, 0.01);
    // Two steps back from the redone move: the first gives back the vertex, the second the line's
    // direction, and the file must then equal the one from the start.
    undo->trigger();
    ASSERT_TRUE(WaitIdle());
    undo->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(MapFile() == original) << "the map file differs";
}

} // namespace
} // namespace qm
