// "Обекти › трансформации › Координатни системи" › "Трансформация на файла" on the active map
// window, as the user runs it: the pair of systems and the two part boxes set in the dialog,
// the questions that follow answered as given.
#pragma once

#include "app/forms/mainform.h"
#include "georef/forms/transdialog.h"
#include "tests/support/messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

#include <cstdint>
#include <deque>

namespace qm::test {

inline void ConvertThroughDialog(TMainForm& form, ScriptedDialogs& dialogs, std::deque<int32_t> answers, int source,
                                 int target, bool forest = true, bool cadastre = true) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<Tfedittrans*>(QApplication::activeModalWidget());
        if (!dialog || dialog->property("seen").toBool()) return;
        dialog->setProperty("seen", true);
        dialog->SetPair(source, target);
        dialog->ForestBox()->setChecked(forest);
        dialog->CadastreBox()->setChecked(cadastre);
        dialogs.answers = answers;
        dialog->RunClick();
        if (dialog->isVisible()) dialog->done(TransResultRun);
    });
    poll.start(20);
    form.Action(QStringLiteral("Координатни системи"))->trigger();
}

} // namespace qm::test
