#include "app/forms/mainform.h"
#include "app/startup.h"
#include "core/engine.h"

#include <QDir>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

TEST(MainForm, ShowsItsCaptionAndAnEmptyMdiArea) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    qm::Engine().ProgramFolder = temp.path().toStdString() + "/";
    qm::TMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quillmarsh"));
    ASSERT_NE(form.mdiArea(), nullptr);
    EXPECT_TRUE(form.mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(form.close());
    qm::ResetEngine();
}

TEST(MainForm, StartFileIsTheOnlyArgumentMadeAbsolute) {
    EXPECT_TRUE(qm::StartFileFromArguments({"quillmarsh"}).isEmpty());
    EXPECT_EQ(qm::StartFileFromArguments({"quillmarsh", "/maps/a.A"}), QStringLiteral("/maps/a.A"));
    EXPECT_EQ(qm::StartFileFromArguments({"quillmarsh", "b.A"}), QDir::current().absoluteFilePath("b.A"));
}

// The working folder becomes the program folder at start-up: a program folder named
// relative to where the program was started must name the same folder afterwards.
TEST(MainForm, ProgramAndDataFoldersAreAbsolute) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString startedIn = QDir::currentPath();
    const QByteArray home = qgetenv("QUILLMARSH_HOME");
    ASSERT_TRUE(QDir::setCurrent(temp.path()));
    const std::string expected = QDir::currentPath().toStdString() + "/portable/";
    qputenv("QUILLMARSH_HOME", "portable");
    const qm::StartupFolders folders = qm::PrepareFolders(temp.path() + "/bin");
    qputenv("QUILLMARSH_HOME", home);
    QDir::setCurrent(startedIn);
    EXPECT_EQ(folders.programFolder.toStdString(), expected);
    EXPECT_EQ(folders.dataFolder.toStdString(), expected + "data/");
    EXPECT_TRUE(QDir(QString::fromStdString(expected + "data")).exists());
}

// Qt's own dialogs speak Bulgarian: the buttons of a question read "Да", "Не" and "Отказ".
TEST(MainForm, QtsOwnButtonsAreInBulgarian) {
    QTranslator* translator = qm::LoadQtTranslation();
    ASSERT_NE(translator, nullptr) << "Qt's Bulgarian translation is missing (scripts/setup installs it)";
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quillmarsh"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    auto text = [&](QMessageBox::StandardButton which) { return box.button(which)->text().remove(QLatin1Char('&')); };
    EXPECT_EQ(text(QMessageBox::Yes), QStringLiteral("Да"));
    EXPECT_EQ(text(QMessageBox::No), QStringLiteral("Не"));
    EXPECT_EQ(text(QMessageBox::Cancel), QStringLiteral("Отказ"));
    // The other tests of this program read Qt's texts in English.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}
