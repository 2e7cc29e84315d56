// The settings and visibility dialogs as the main window opens them on the demo project:
// the thematic map list offers the sub-compartment fields, and "Видимости" shows its dialog.
#include "app/forms/optionsdlg.h"
#include "app/forms/thematicdlgs.h"
#include "forest/querycatalogue.h"
#include "tests/app/forms/demoform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTimer>

namespace qm {
namespace {

class SettingsWiring : public test::DemoFormTest {
protected:
    // Runs act on the first modal dialog of class T, which it then closes.
    template <class T> QTimer* OnDialog(std::function<void(T*)> act) {
        auto* timer = new QTimer(form.get());
        QObject::connect(timer, &QTimer::timeout, timer, [act, timer] {
            T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog) return;
            timer->stop();
            act(dialog);
            dialog->reject();
        });
        timer->start(20);
        return timer;
    }
};

TEST_F(SettingsWiring, ThematicMapListOffersTheSubCompartmentFields) {
    std::vector<tmapfield> fields;
    OnDialog<TOptionPagesDlg>([&](TOptionPagesDlg* d) {
        ASSERT_TRUE(d->MapFields);
        fields = d->MapFields();
    });
    form->ShowOptions();
    ASSERT_EQ(fields.size(), size_t(kPodFieldCount));
    bool found = false;
    for (const tmapfield& f : fields)
        if (f.Name == "VG") {
            found = true;
            // The catalogue's Windows-1251 caption reaches the dialog as UTF-8.
            EXPECT_EQ(f.Caption, Win1251ToUtf8(PodField(PodFieldNumber("VG"))->Caption));
            EXPECT_NE(f.Caption, PodField(PodFieldNumber("VG"))->Caption);
        }
    EXPECT_TRUE(found);
}

TEST_F(SettingsWiring, VisibilitiesItemShowsItsDialog) {
    QMenu* objects = form->Menu(QStringLiteral("Обекти"));
    ASSERT_NE(objects, nullptr);
    QAction* item = nullptr;
    for (QAction* a : objects->actions())
        if (a->text() == QStringLiteral("Видимости")) item = a;
    ASSERT_NE(item, nullptr);
    int shown = 0;
    OnDialog<Tfvidimost>([&](Tfvidimost* d) {
        ++shown;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Определяне на видимостите"));
        EXPECT_GT(d->List(0)->count(), 0);
    });
    item->trigger();
    EXPECT_EQ(shown, 1);
}

} // namespace
} // namespace qm
