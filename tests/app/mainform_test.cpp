/*
 * Checks the main form as first shown and how the start file is taken from the argument list: no
 * argument gives an empty name, an absolute path stays as it is, a relative one is resolved
 * against the current folder.
 */
#include "app/mainform.h"
#include "app/startup.h"

#include <QDir>
#include <QMdiArea>
#include <QTest>
#include <gtest/gtest.h>

TEST(MainForm, ShowsItsCaptionAndAnEmptyMdiArea) {
    qm::TMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quillmarsh"));
    ASSERT_NE(form.mdiArea(), nullptr);
    EXPECT_TRUE(form.mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(form.close());
}

TEST(MainForm, StartFileIsTheOnlyArgumentMadeAbsolute) {
    EXPECT_TRUE(qm::StartFileFromArguments({"quillmarsh"}).isEmpty());
    EXPECT_EQ(qm::StartFileFromArguments({"quillmarsh", "/maps/a.A"}), QStringLiteral("/maps/a.A"));
    EXPECT_EQ(qm::StartFileFromArguments({"quillmarsh", "b.A"}), QDir::current().absoluteFilePath("b.A"));
}
