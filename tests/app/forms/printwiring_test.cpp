// The print set-up, preview and plotter-file dialogs reached from the main window's menu.
#include "app/forms/printmap.h"
#include "app/forms/printwiring.h"
#include "map/nomenclature/nomenclature.h"
#include "map/sheet/ramka.h"
#include "reports/forms/printdlg.h"
#include "reports/forms/printpreview.h"
#include "reports/forms/printtofile.h"
#include "tests/app/forms/demoform.h"

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace {

class PrintWiring : public test::DemoFormTest {
protected:
    // Acts on each new modal dialog once.
    QTimer* OnModal(std::function<void(QWidget*)> act) {
        auto* timer = new QTimer(form.get());
        QObject::connect(timer, &QTimer::timeout, timer, [act] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->property("seen").toBool()) return;
            dialog->setProperty("seen", true);
            act(dialog);
        });
        timer->start(20);
        return timer;
    }
    void Trigger(const QString& caption) {
        for (QAction* action : form->findChildren<QAction*>())
            if (action->text() == caption) {
                action->trigger();
                return;
            }
        FAIL() << caption.toStdString();
    }
};

// "Настройки на печата" shows TprintDlg; its "Разглеждане" result opens the preview, after
// which the set-up comes back and "OK" ends the loop.
TEST_F(PrintWiring, PrintSetupLoopsThroughThePreview) {
    std::vector<std::string> seen;
    QTimer* user = OnModal([&](QWidget* dialog) {
        if (auto* setup = qobject_cast<TprintDlg*>(dialog)) {
            seen.push_back("setup");
            setup->done(seen.size() == 1 ? int(prPreview) : int(QDialog::Accepted));
        } else if (auto* preview = qobject_cast<TPrintpreview*>(dialog)) {
            seen.push_back("preview");
            preview->reject();
        } else {
            seen.push_back("other");
            dialog->close();
        }
    });
    Trigger(QStringLiteral("Настройки на печата"));
    delete user;
    EXPECT_EQ(seen, (std::vector<std::string>{"setup", "preview", "setup"}));
    ASSERT_TRUE(WaitIdle());
}

// "Принт разглеждане" opens the preview of the window's frame.
TEST_F(PrintWiring, PrintPreviewOpensFromItsMenuItem) {
    bool shown = false;
    QTimer* user = OnModal([&](QWidget* dialog) {
        shown = qobject_cast<TPrintpreview*>(dialog) != nullptr;
        dialog->close();
    });
    Trigger(QStringLiteral("Принт разглеждане"));
    delete user;
    EXPECT_TRUE(shown);
    ASSERT_TRUE(WaitIdle());
}

// "Принт във файл" asks through TFprinttofile; the file it names is the one written.
TEST_F(PrintWiring, PlotFileDialogNamesTheWrittenFile) {
    const std::string plt = dir.Folder() + "chosen.plt";
    bool asked = false;
    QTimer* user = OnModal([&](QWidget* dialog) {
        if (auto* ask = qobject_cast<TFprinttofile*>(dialog)) {
            asked = true;
            ask->FileEdit->setText(QString::fromStdString(plt));
            ask->OKButton->click();
        } else {
            dialog->close();
        }
    });
    Trigger(QStringLiteral("Принт във файл"));
    delete user;
    EXPECT_TRUE(asked);
    ASSERT_TRUE(std::filesystem::exists(plt));
    std::stringstream text;
    text << std::ifstream(plt).rdbuf();
    EXPECT_NE(text.str().find("PD"), std::string::npos);
}

// "Принт в JPG" of the print set-up exports the print window as the dialog shows it, with
// the box and the DPI just typed; "Cancel" afterwards leaves the window's frame and the
// program's DPI as they were. Qt's reader and the world file measure the picture.
TEST_F(PrintWiring, TheJpegButtonExportsWhatTheDialogShows) {
    const std::string jpg = dir.Folder() + "print.jpg";
    form->OpenFilesHook = [jpg](const QString&, bool) { return QStringList{QString::fromStdString(jpg)}; };
    tramka& frame = WindowFrame(*Window());
    frame.CalcBounds();
    const tsinglerect box = frame.box;
    const float narrower = box.Left + (box.Right - box.Left) / 2;
    Nom().BmpPpi = 300;
    QTimer* user = OnModal([&](QWidget* dialog) {
        auto* setup = qobject_cast<TprintDlg*>(dialog);
        if (!setup) {
            dialog->close();
            return;
        }
        setup->XmaxEdit->setText(QString::number(double(narrower), 'f', 0));
        setup->LabeledEdit2->setText(QStringLiteral("100"));
        setup->JpegButton->click();
        setup->CancelButton->click();
    });
    Trigger(QStringLiteral("Настройки на печата"));
    delete user;
    form->OpenFilesHook = nullptr;
    EXPECT_FLOAT_EQ(frame.box.Right, box.Right);
    EXPECT_EQ(Nom().BmpPpi, 300);
    const QImage picture(QString::fromStdString(jpg));
    ASSERT_FALSE(picture.isNull());
    // 100 dots an inch at the window's scale: metres a pixel (the world file's, of the whole
    // pixels the picture has).
    const double pixel = 25.4 / 100 * Engine().CurrentScale / 1000;
    std::ifstream world(dir.Folder() + "print.jpw");
    double size = 0;
    world >> size;
    EXPECT_NEAR(size, pixel, pixel / 1000);
    // The frame around the narrower box.
    tramka shown(frame);
    shown.box.Right = float(std::lround(narrower));
    shown.CalcBounds();
    EXPECT_NEAR(picture.width() * pixel, shown.Bounds.Right - shown.Bounds.Left, 2 * pixel);
    EXPECT_NEAR(picture.height() * pixel, shown.Bounds.Bottom - shown.Bounds.Top, 2 * pixel);
    ASSERT_TRUE(WaitIdle());
}

} // namespace
} // namespace qm

namespace qm {
namespace {

TEST(ProgramPrinter, StartsOnAnA4PageThatPrintingAndTheSetUpShare) {
    EXPECT_EQ(ProgramPrinter().pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(&ProgramPrinter(), &ProgramPrinter());
}

} // namespace
} // namespace qm
