// The words of the program's messages on the demo project, offscreen: the platform's
// standard message box in Bulgarian (with Qt's translation and without it), and the
// system's reason for a failed save after a Bulgarian sentence.
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "app/startup.h"
#include "core/codepage.h"
#include "core/qt/qtdialogs.h"
#include "map/forest/afile.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/messages.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qm {
namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// What a message box showed: its caption and its buttons as the user reads them.
struct tshownbox {
    QString title;
    QStringList buttons;
};

class MessageWording : public test::DemoFormTest {
protected:
    void Trigger(const QString& caption) {
        QAction* action = form->Action(caption);
        ASSERT_NE(action, nullptr) << caption.toStdString();
        action->trigger();
    }
    // Answers the next message box with the button that reads answer, and keeps what it showed.
    void AnswerNextBox(const QString& answer, tshownbox& shown) {
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [this, answer, &shown, poll] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                QTimer::singleShot(10, form.get(), *poll);
                return;
            }
            shown.title = box->windowTitle();
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                const QString text = b->text().remove(QLatin1Char('&'));
                shown.buttons << text;
                if (text == answer) chosen = b;
            }
            shown.buttons.sort();
            if (chosen)
                chosen->click();
            else
                box->reject();
        };
        QTimer::singleShot(0, form.get(), *poll);
    }
};

// "Генерация на кръстове" and the visibility dialog's "Направи" ask through the platform's
// standard box: Bulgarian caption and buttons whether Qt's translation is installed or not.
TEST_F(MessageWording, StandardQuestionsSpeakBulgarianWithAndWithoutQtsTranslation) {
    QtMessageDialogs real;
    DialogsScope shown(real);
    for (const bool translated : {false, true}) {
        SCOPED_TRACE(translated ? "Qt's translation installed" : "no translation");
        QTranslator* translator = translated ? LoadQtTranslation() : nullptr;
        if (translated) {
            ASSERT_NE(translator, nullptr) << "Qt's Bulgarian translation is missing";
        }

        const int32_t lines = Window()->Child().CurFile()->LineCount();
        tshownbox crosses;
        AnswerNextBox(U("Не"), crosses);
        Trigger(U("Генерация на кръстове"));
        ASSERT_TRUE(WaitFor([&] { return !crosses.title.isEmpty(); }));
        EXPECT_EQ(crosses.title, U("Потвърждение"));
        EXPECT_EQ(crosses.buttons, (QStringList{U("Да"), U("Не")}));
        EXPECT_EQ(Window()->Child().CurFile()->LineCount(), lines); // "Не" adds nothing

        // "Видимости": the dialog's "Направи" asks before it changes the map.
        tshownbox visibility;
        QTimer::singleShot(0, form.get(), [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text() == U("Направи")) {
                    AnswerNextBox(U("Не"), visibility);
                    b->click();
                }
            dialog->reject();
        });
        Trigger(U("Видимости"));
        EXPECT_EQ(visibility.title, U("Потвърждение"));
        EXPECT_EQ(visibility.buttons, (QStringList{U("Да"), U("Не")}));

        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
}

// A save that the disk refuses names the system's reason after a sentence of our own.
TEST_F(MessageWording, AFailedSaveGivesTheSystemsReasonAfterABulgarianSentence) {
    tafile& doc = *Window()->Child().CurFile();
    doc.Saved = 0;
    {
        const test::tfilesizelimit full(1000);
        Trigger(U("Запис на файл"));
        ASSERT_TRUE(WaitFor([&] { return !dialogs.asked.empty(); }));
    }
    const std::string said = test::DialogTexts(dialogs).back();
    EXPECT_NE(said.find("Грешка при запис на файла"), std::string::npos) << said;
    EXPECT_NE(said.find("не може да се запише временният файл"), std::string::npos) << said;
    EXPECT_NE(said.find("файлът е твърде голям (File too large)"), std::string::npos) << said;
    EXPECT_EQ(doc.Saved, 0);
}

} // namespace
} // namespace qm
