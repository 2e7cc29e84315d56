/*
 * Takes the run's temporary folder through its whole life: it is made private, filled with new
 * names, cleared by extension and at last removed. The steps build on each other, since repeated
 * calls give the same folder and the later checks count the files the earlier ones left.
 */
#include "platform/shell/runtemp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>

namespace qm {
namespace {

namespace fs = std::filesystem;

TEST(RunTemp, PrivateFolderUniqueNamesAndOnlyOwnFilesDeleted) {
    const std::string folder = RunTempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(RunTempFolder(), folder);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    std::set<std::string> names;
    for (int i = 0; i < 300; ++i) {
        const std::string f = NewRunTempFile(".kml");
        ASSERT_FALSE(f.empty());
        EXPECT_TRUE(names.insert(f).second) << "a name was given twice: " << f;
        EXPECT_EQ(f.rfind(folder, 0), 0u);
    }
    // A file another program put into the folder, and a read-only one of ours, stay.
    const std::string foreign = folder + "foreign.kml";
    std::ofstream(foreign) << "x";
    const std::string kept = RunTempFile("12345.67.89.kml");
    std::ofstream(kept) << "x";
    fs::permissions(kept, fs::perms::owner_read, fs::perm_options::replace);
    const std::string other = NewRunTempFile(".txt");

    // The files were made as ".kml" and are asked for as ".KML", so case must not matter. The
    // exact 300 leaves out both foreign.kml and the read-only file, which bear the same extension.
    EXPECT_EQ(DeleteRunTempFiles(".KML"), 300);
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(fs::exists(other));
    for (const std::string& f : names)
        EXPECT_FALSE(fs::exists(f));

    EXPECT_TRUE(RunTempFile("../x").empty());
    EXPECT_TRUE(RunTempFile("a/b").empty());

    fs::remove(foreign);
    fs::permissions(kept, fs::perms::owner_all, fs::perm_options::replace);
    RemoveRunTempFolder();
    EXPECT_FALSE(fs::exists(folder));
}

} // namespace
} // namespace qm
