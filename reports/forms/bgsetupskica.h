// `TfBGSetupskica`: the output dialog of the compartment sketch. The report output dialog
// with "Отказ", "Принтер" and "Избран принтер", no "към WORD", the sketch's file formats
// (PDF, HTML, plain text) beside the snapshot, "Параметри" (the options page "Схема",
// shown by the program through a handler) and "Редакция", which opens the current
// template in the desktop's program for it. Main thread only.
#pragma once

#include "reports/forms/bgsetup.h"

#include <functional>

class QPushButton;
class QToolButton;

namespace qm {

class TfBGSetupskica : public TBGSetup {
    Q_OBJECT
public:
    explicit TfBGSetupskica(QWidget* owner = nullptr);

    // The program's options dialog on its page "Схема" (the margins of the sketch); set at
    // start-up by the program, empty until then.
    static std::function<void(QWidget* parent)>& ShowSchemeOptions();

    void FormShow() override;

    QPushButton* Button1;      // "Параметри"
    QToolButton* SpeedButton4; // "Редакция"

    // The file formats the sketch adds: items 2 to 4 of the format list.
    static const char* const RendererNames[4];
    static const char* const RendererExtensions[4];

private:
    void OkClick();
};

} // namespace qm
