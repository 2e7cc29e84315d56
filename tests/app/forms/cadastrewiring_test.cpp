// The cadastre entries of the main window on the demo project, offscreen: the parcel search
// and the projects register with the main window's side of its commands.
#include "app/forms/cadastrewiring.h"
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "cadastre/forms/projcad.h"
#include "db/cadastre/caddata.h"
#include "db/projects/dbstartup.h"
#include "map/forest/afile.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/messages.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace qm {
namespace {

class CadastreWiring : public test::DemoFormTest {
protected:
    tafile& Doc() { return *Window()->Child().CurFile(); }
    void Trigger(const QString& caption) {
        QAction* action = form->Action(caption);
        ASSERT_NE(action, nullptr) << caption.toStdString();
        action->trigger();
    }
    // Acts on each modal dialog of class T as it comes up, until the test ends.
    template <class T> void OnDialog(std::function<void(T*)> act) {
        auto* timer = new QTimer(form.get());
        QObject::connect(timer, &QTimer::timeout, timer, [act] {
            T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || dialog->property("seen").toBool()) return;
            dialog->setProperty("seen", true);
            act(dialog);
        });
        timer->start(20);
    }
    bool Said(const std::string& text) const {
        for (const std::string& m : test::DialogTexts(dialogs))
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(CadastreWiring, TheProgramKeepsOneCadastreModuleThatPointsNowhereAtStart) {
    ASSERT_NE(_dmCadData, nullptr);
    EXPECT_TRUE(_dmCadData->Ekatte().empty());
}

TEST_F(CadastreWiring, ParcelSearchOnTheDemoWithoutCadastreSaysSo) {
    Trigger(QStringLiteral("Търсене на имоти"));
    EXPECT_TRUE(Said("Нямате заредени данни от кадастъра"));
    EXPECT_TRUE(_dmCadData->Ekatte().empty());
}

TEST_F(CadastreWiring, ProjectsOpenTheRegisterOnTheActiveDocument) {
    bool shown = false;
    OnDialog<Tfprojcad>([&](Tfprojcad* dialog) {
        shown = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Файл на проекта"));
        dialog->reject();
    });
    Trigger(QStringLiteral("Проекти"));
    EXPECT_TRUE(shown);
}

TEST_F(CadastreWiring, TheRegisterReachesTheMainAndMapWindows) {
    const tprojectwindows w = ProjectWindows(*form);
    ASSERT_TRUE(w.ActiveDocument && w.OpenFile && w.ZoomToDocument && w.ZoomToCadastre && w.AddProject &&
                w.AddCadastre && w.CloseProject && w.FillComboFiles);
    EXPECT_EQ(w.ActiveDocument(), &Doc());

    // Zooming to the document repaints the window on the whole map.
    const int drawn = Window()->CompletedDrawings();
    Window()->Child().ZoomByFactor(0.25);
    w.ZoomToDocument();
    ASSERT_TRUE(WaitFor([&] { return Window()->CompletedDrawings() > drawn; }));
    ASSERT_TRUE(WaitIdle());

    // Opening the map that is shown brings no second window.
    const std::string path = Doc().FileName;
    w.OpenFile(path);
    EXPECT_EQ(form->MapWindows().size(), 1);

    // Closing the project closes the active map window.
    for (int32_t i = 0; i < Window()->Child().Files().Count(); ++i)
        Window()->Child().Files().Doc(i)->Saved = 1;
    w.CloseProject();
    ASSERT_TRUE(WaitFor([&] { return form->MapWindows().isEmpty(); }));
    EXPECT_EQ(w.ActiveDocument(), nullptr);
}

} // namespace
} // namespace qm
