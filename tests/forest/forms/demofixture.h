// The inventory forms on a copy of the demo project, as the program runs them: a program
// folder copied from the build's share folder, the database and the inventory module
// started, the demo map read, and helpers that act on each modal dialog as it comes up.
// Skipped when the demo has not been built.
#pragma once

#include "forest/forms/forestforms.h"

#include "db/forest/gs.h"
#include "db/projects/dbstartup.h"
#include "map/forest/afile.h"
#include "mapio/forestmap/forestmap.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "tests/support/messages.h"
#include "tests/support/tempdir.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qm::test {

class DemoForms : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        if (!fs::exists(fs::path(QM_SHARE_DIR) / "data" / "demo" / "MT2025.A"))
            GTEST_SKIP() << "the demo project is not built";
        fs::copy(QM_SHARE_DIR, dir.path, fs::copy_options::recursive);
        Engine().ProgramFolder = dir.Folder();
        Engine().DataFolder = dir.Folder() + "data/";
        InitCodePages();
        database = std::make_unique<DatabaseSession>(Engine().ProgramFolder);
        session = std::make_unique<ForestDataSession>();
        doc = std::make_unique<tafile>(nullptr);
        tmapreadoptions options;
        options.FileName = Folder() + "MT2025.A";
        options.OpenTables = true;
        ASSERT_TRUE(LoadForestMap(*doc, options.FileName, options).ok());
        ASSERT_EQ(doc->Gs->code, "MT");
    }
    void TearDown() override {
        doc.reset();
        session.reset();
        database.reset();
    }
    std::string Folder() const { return dir.Folder() + "data/demo/"; }

    // The rows of a demo table, column name -> the field's bytes (Windows-1251, blanks kept),
    // scanned from the file's bytes: header, field descriptors, records, deleted flag. No
    // code of the program reads it.
    using trawrow = std::map<std::string, std::string>;
    std::vector<trawrow> ScanTable(const std::string& file) const {
        std::ifstream in(Folder() + file, std::ios::binary);
        const std::string b((std::istreambuf_iterator<char>(in)), {});
        std::vector<trawrow> rows;
        if (b.size() < 32) return rows;
        auto u16 = [&](size_t at) { return size_t(uint8_t(b[at])) | size_t(uint8_t(b[at + 1])) << 8; };
        const size_t count = u16(4) | u16(6) << 16, head = u16(8), width = u16(10);
        struct tcol {
            std::string name;
            size_t at, len;
        };
        std::vector<tcol> cols;
        size_t pos = 1;
        for (size_t d = 32; d + 32 <= head && b[d] != '\r'; d += 32) {
            const size_t len = uint8_t(b[d + 16]);
            std::string name = b.substr(d, 11);
            name = name.substr(0, name.find('\0'));
            for (char& c : name)
                c = char(std::toupper(uint8_t(c)));
            cols.push_back({name, pos, len});
            pos += len;
        }
        for (size_t r = 0; r < count && head + (r + 1) * width <= b.size(); ++r) {
            const std::string rec = b.substr(head + r * width, width);
            if (rec[0] == '*') continue;
            trawrow row;
            for (const tcol& c : cols)
                row[c.name] = rec.substr(c.at, c.len);
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // Acts on each modal dialog of class T as it comes up (once per dialog) while alive.
    template <class T> std::unique_ptr<QTimer> OnDialog(std::function<void(T*)> act) {
        auto timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [act] {
            T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || dialog->property("seen").toBool()) return;
            dialog->setProperty("seen", true);
            act(dialog);
        });
        timer->start(20);
        return timer;
    }
    std::vector<std::string> Messages() const { return DialogTexts(dialogs); }

    TempDir dir;
    std::unique_ptr<DatabaseSession> database;
    std::unique_ptr<ForestDataSession> session;
    std::unique_ptr<tafile> doc;
    ScriptedDialogs dialogs;
    DialogsScope scope{dialogs};
};

} // namespace qm::test
