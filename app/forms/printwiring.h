// The print set-up, plotter-file and preview dialogs of the map print, put into the print
// loop's hooks (app/forms/printmap.h).
#pragma once

#include <cstdint>
#include <functional>

class QPrinter;
class QWidget;

namespace qm {

class TMapWindow;
class tramka;

// The printer the set-up dialog and the preview describe.
QPrinter& ProgramPrinter();

// From now on the print loop shows TprintDlg and "Принт във файл" TFprinttofile.
// printToJpeg: the main window's "Принт в JPG" of the frame and the pixels per inch the
// dialog shows (may be empty).
void InstallPrintDialogs(std::function<void(const tramka& frame, int32_t ppi)> printToJpeg);

// "Принт разглеждане": the preview of the window's documents within its frame. setup and
// print: the main window's print set-up and print commands (either may be empty).
void ShowPrintPreview(TMapWindow& window, QWidget* parent, std::function<void()> setup, std::function<void()> print);

} // namespace qm
