// "Обекти › Подотдели › Нов" on the demo with the program's own picker and message boxes,
// answered by Enter keys alone: Enter moves through the picker's number boxes to "ОК"
// without pressing it, and the question about building an existing sub-compartment again
// answers an Enter with "Не", so Enters typed on never rebuild one.
#include "app/commands.h"
#include "app/editops.h"
#include "app/forms/pickers.h"
#include "core/qt/qtdialogs.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "tests/app/forms/editdemo.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <memory>
#include <string>

namespace qm {
namespace {

using NewPodKeys = test::EditDemo;

// What the user saw while pressing Enter.
struct tseen {
    bool pickerOpenAfterTwo = false;
    QWidget* focusAfterTwo = nullptr;
    QWidget* okButton = nullptr;
    QStringList boxes;    // the texts of the message boxes, in order
    QStringList defaults; // the button each box had as its default
    int enters = 0;
};

TEST_F(NewPodKeys, EntersTypedOnNeverRebuildTheSubCompartment) {
    QtMessageDialogs real;
    DialogsScope shown(real);
    totdel* otdel = nullptr;
    ASSERT_TRUE(Doc().FindOtdelTrimmed("27", otdel));
    ASSERT_NE(otdel->Pods, nullptr);
    Doc().CurOtdel = otdel;
    const int32_t lines = Doc().LineCount();

    // Each Enter goes to what has the focus in the modal window that is up, as the keyboard's
    // would, the first into "Отдел"; the next one waits until the last has changed what is
    // shown. Five Enters: they went as far as the question.
    constexpr int Enters = 5;
    auto seen = std::make_shared<tseen>();
    auto* timer = new QTimer(form.get());
    QObject::connect(timer, &QTimer::timeout, timer, [seen, timer, last = QString()]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || seen->enters == Enters) return;
        auto* picker = qobject_cast<tpicker*>(modal);
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (seen->enters == 0) {
            if (!picker) return;
            seen->okButton = picker->OkButton;
            picker->OtdelField->setFocus();
        }
        QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
        const QString state = QString::asprintf("%p %p ", static_cast<void*>(modal), static_cast<void*>(target)) +
                              (box ? box->text() : QString());
        if (state == last) return;
        last = state;
        if (seen->enters == 2) {
            seen->pickerOpenAfterTwo = picker != nullptr;
            seen->focusAfterTwo = picker ? target : nullptr;
        }
        if (box) {
            seen->boxes << box->text();
            seen->defaults << (box->defaultButton() ? box->defaultButton()->text() : QString());
        }
        // Posted, as typed keys come: a box it opens runs its own loop.
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
        ++seen->enters;
    });
    timer->start(20);
    // Whatever is still up after the Enters is closed, so that a failure ends.
    auto* closer = new QTimer(form.get());
    QObject::connect(closer, &QTimer::timeout, closer, [seen, before = QPointer<QWidget>()]() mutable {
        QWidget* modal = seen->enters < Enters ? nullptr : QApplication::activeModalWidget();
        if (modal && modal == before) modal->close();
        before = modal;
    });
    closer->start(1000);

    PodItem("Нов")->trigger();
    timer->stop();
    closer->stop();

    EXPECT_EQ(seen->enters, Enters);
    EXPECT_TRUE(seen->pickerOpenAfterTwo) << "two Enters pressed the picker's ОК";
    EXPECT_EQ(seen->focusAfterTwo, seen->okButton);
    ASSERT_EQ(seen->boxes.size(), 2) << seen->boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(seen->boxes[0], QStringLiteral("Номерът съществува"));
    EXPECT_TRUE(seen->boxes[1].startsWith(QStringLiteral("Контур с номер ")) &&
                seen->boxes[1].endsWith(QStringLiteral(" вече съществува. Желаете ли да го създадете отново?")))
        << seen->boxes[1].toStdString();
    EXPECT_EQ(seen->defaults[1], QStringLiteral("Не"));
    // Nothing is being built again and the map is as it was.
    EXPECT_TRUE(Child().Edit().ContourNumber().empty()) << Child().Edit().ContourNumber();
    EXPECT_NE(Child().Command(), cmContourAddLine);
    EXPECT_EQ(Doc().LineCount(), lines);
}

} // namespace
} // namespace qm
