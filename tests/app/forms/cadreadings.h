// What the tests of the cadastre readings on the demo share: exchange files made from the
// fixtures by plain edits, the python3 oracles of tests/support, the table key of a contour,
// and the answer to the choice dialog of a territory read again.
#pragma once

#include "app/forms/smalldialogs.h"
#include "tests/support/peers.h"

#include <QApplication>
#include <QObject>
#include <QRadioButton>
#include <QString>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qm::test {

// The text with each (old, new) pair replaced once; every old text must be there.
inline std::string Edited(std::string text, const std::vector<std::pair<std::string, std::string>>& edits) {
    for (const auto& [from, to] : edits) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
}

// What a python3 script of tests/support prints for the mode and the file.
inline std::string SupportScript(const char* script, const char* mode, const std::filesystem::path& file) {
    const std::filesystem::path path = std::filesystem::path(QM_TEST_FIXTURES).parent_path() / "support" / script;
    return RunCapture("/usr/bin/python3 " + path.string() + " " + mode + " '" + file.string() + "'");
}

// The table key (NOMKE) of a contour an exchange file names "6846.184.1": district x 1 000 000
// + parcel x 100 + building.
inline std::string CadKey(const std::string& ident) {
    int64_t parts[3] = {0, 0, 0};
    std::istringstream words(ident);
    std::string word;
    for (int k = 0; k < 3 && std::getline(words, word, '.'); ++k)
        parts[k] = std::stoll(word);
    return std::to_string(parts[0] * 1000000 + parts[1] * 100 + parts[2]);
}

// Answers each choice dialog of an existing territory ("Отказ", "Заместваване", "Смесване")
// with the answer of that caption, until the timer it gives, owned by `owner`, is deleted.
inline QTimer* AnswerTerritory(QObject* owner, const QString& answer) {
    auto* timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, timer, [answer] {
        auto* dialog = qobject_cast<TFgetans*>(QApplication::activeModalWidget());
        if (!dialog) return;
        for (QRadioButton* b : dialog->findChildren<QRadioButton*>())
            if (b->text() == answer) b->setChecked(true);
        dialog->accept();
    });
    timer->start(20);
    return timer;
}

} // namespace qm::test
