// The row, insert-position and number dialogs offscreen.
// The data module before any Qt header (Qt's qInfo macro).
#include "forest/forms/rowdialogs.h"

#include "forest/forms/numberdialogs.h"

#include "forest/rowlists.h"

#include "tests/forest/forms/formfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using namespace qm;
using namespace qm::test;

namespace {

// Each modal test queues its user actions first and then makes the blocking call, such as
// EditRecDV or InputOtdelPod. The zero timer fires inside the dialog's own event loop, where the
// action finds the dialog as the active modal widget, fills it and closes it; the test then checks
// the returned flag and the values handed back. Queued after the call, the action would come too
// late, because the call returns only once the dialog is closed. The insert-position dialog is
// built directly and its OK handler called, without a modal loop.
class Dialogs : public FormFixture {
protected:
    template <class Dialog> void OnModal(std::function<void(Dialog&)> action) {
        // The action is captured by copy, because OnModal has returned by the time the timer
        // fires.
        QTimer::singleShot(0, [action] {
            auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            action(*d);
        });
    }
};

TEST_F(Dialogs, TreeSpeciesDialogReadsBack) {
    trecdv rec;
    rec.OTDEL = "   12";
    rec.POD = A();
    rec.NUMBER = 3;
    rec.USAGE = 4.5;
    // OK without a change: false, the record as it was.
    OnModal<Tfdv>([](Tfdv& d) {
        EXPECT_FALSE(d.eNumber->isEnabled());
        EXPECT_EQ(d.eNumber->text().toStdString(), "3");
        EXPECT_EQ(d.eU->text().toStdString(), ""); // 0 shows empty
        d.accept();
    });
    trecdv same = rec;
    // Accepting is not enough for true: the fields still give the values of rec, so the caller is
    // told that nothing changed.
    EXPECT_FALSE(EditRecDV(nullptr, same));
    EXPECT_FALSE(RecordsDiffer(same, rec));
    // An empty use keeps the value; the diameter counts as a change.
    OnModal<Tfdv>([](Tfdv& d) {
        d.eUsage->clear();
        d.eD->setText(QStringLiteral("31"));
        d.accept();
    });
    trecdv changed = rec;
    EXPECT_TRUE(EditRecDV(nullptr, changed));
    EXPECT_EQ(changed.USAGE, 4.5);
    EXPECT_EQ(changed.D, 31);
    // A use with the decimal comma.
    OnModal<Tfdv>([](Tfdv& d) {
        d.eUsage->setText(QStringLiteral("12,34"));
        d.accept();
    });
    // This edit starts from the record of the previous one, so only the use changes, from 4.5 to
    // 12.34, and the diameter stays 31.
    EXPECT_TRUE(EditRecDV(nullptr, changed));
    EXPECT_DOUBLE_EQ(changed.USAGE, 12.34);
    // Cancel: false.
    OnModal<Tfdv>([](Tfdv& d) {
        d.eD->setText(QStringLiteral("1"));
        d.reject();
    });
    EXPECT_FALSE(EditRecDV(nullptr, changed));
    // The typed 1 is dropped with the dialog; 31 is still the value from the second edit.
    EXPECT_EQ(changed.D, 31);
}

TEST_F(Dialogs, FutureCompositionAndInsertPosition) {
    trecco rec;
    rec.NUMBER = 1;
    OnModal<Tffutcomp>([](Tffutcomp& d) {
        d.eAr->setText(QStringLiteral("2.5"));
        d.eShemal->setText(QStringLiteral("2x1"));
        d.accept();
    });
    EXPECT_TRUE(EditRecCO(nullptr, rec));
    EXPECT_EQ(rec.AR, 2.5);
    EXPECT_EQ(rec.SHEMAL, "2x1");

    TfInsMethod ins;
    EXPECT_EQ(ins.Position(), ipEnd);
    // Position -1 stands for no choice: OK then only gives the message and leaves result() at 0,
    // so the dialog is not accepted.
    ins.SetPosition(-1);
    ins.OkClick();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Моля изберете метод на добавяне или натиснете бутона \"ОТКАЗ\"."});
    EXPECT_EQ(ins.result(), 0);
    ins.SetPosition(ipBefore);
    ins.OkClick();
    EXPECT_EQ(ins.result(), QDialog::Accepted);
}

TEST_F(Dialogs, NumberDialogsNormalise) {
    std::string otdel = "   12", pod;
    OnModal<TfNewPod>([](TfNewPod& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Нов номер на подотдел.");
        d.eOtdel->setText(QStringLiteral("15"));
        d.ePod->setText(QStringLiteral(" 3 "));
        d.accept();
    });
    ASSERT_TRUE(InputOtdelPod(nullptr, otdel, pod, false, nullptr));
    // The compartment comes back right-aligned to five characters, "15" as "   15", and the blanks
    // around " 3 " do not reach the sub-compartment's key.
    EXPECT_EQ(otdel, "   15");
    EXPECT_EQ(pod, PodKey("3"));
    OnModal<TfNewPod>([](TfNewPod& d) {
        // The title follows the number passed in: pod was empty in the first call and now holds
        // the key of 3, so this is an edit.
        EXPECT_EQ(d.windowTitle().toStdString(), "Редакция на номер на подотдел.");
        EXPECT_EQ(d.ePod->text().toStdString(), PodKey("3"));
        d.reject();
    });
    EXPECT_FALSE(InputOtdelPod(nullptr, otdel, pod, false, nullptr));
    OnModal<TfNewPod>([](TfNewPod& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Нов номер на отдел.");
        EXPECT_TRUE(d.ePod->isHidden());
        d.accept();
    });
    // With the flag set only the compartment is asked for, and OK counts as true even though
    // nothing was changed, unlike in EditRecDV.
    EXPECT_TRUE(InputOtdelPod(nullptr, otdel, pod, true, nullptr));

    OnModal<TfNewOtdel>([](TfNewOtdel& d) {
        d.eOtdel->setText(QStringLiteral("  "));
        // Blanks alone give the message and keep the dialog open, so the same action can go on to
        // a second try.
        d.OkClick();
        EXPECT_TRUE(d.isVisible());
        d.eOtdel->setText(QStringLiteral("7a"));
        d.OkClick();
    });
    std::string number;
    ASSERT_TRUE(InputOtdel(nullptr, number));
    // "7a" is taken as 7 and padded to five characters.
    EXPECT_EQ(number, "    7");
    EXPECT_EQ(Messages().back(), "Моля въведете валиден номер за отдел или натиснете бутона \"ОТКАЗ\".");
}

} // namespace
