// Printing and plotting a map window: the window's print frame (kept in "ramka.ini" beside
// its map), the print on a QPrinter (a printer or a PDF file) and the HP-GL/2 plot file
// handed to the plotter program. The print set-up and plotter-file dialogs come in through
// hooks with plain defaults here.
#pragma once

#include "core/geometry.h"
#include "core/result.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QPrinter;
class QWidget;

namespace qm {

class TMapWindow;
class tramka;
class trealcanvas;

// The window's frame: made on first use from "ramka.ini" of the current map's folder, else
// around the current map at the current scale. Lives as long as the window and goes back
// into "ramka.ini" when the window closes (a failure is reported).
tramka& WindowFrame(TMapWindow& window);
// The window's frame in a full drawing of its picture, at the frame's own scale. A window
// that holds no map yet has no frame to draw.
void DrawWindowFrame(TMapWindow& window, bool& stop, trealcanvas& canvas);
// What the window's frame covers as it is drawn (its lines, corner squares and title
// texts), for a view of the whole map; false when the window draws no frame.
bool WindowFrameExtent(TMapWindow& window, tsinglerect& extent);

// Stores the window's frame in "ramka.ini" of its current map's folder (a temporary file
// renamed into place), as the window does when it closes. A window whose frame was never
// used, or whose map lies in no folder, writes nothing.
[[nodiscard]] Status StoreWindowFrame(TMapWindow& window);

// Prints the window's documents within its frame on the printer. A printer that writes a PDF
// prints on a page of the frame's sheet (the size of the plot file's, without margins of its
// own) and has its own page back afterwards.
[[nodiscard]] Status PrintMapWindow(TMapWindow& window, QPrinter& printer);

// The print set-up dialog's results the loop understands.
inline constexpr int PrintSetupDrawFrame = 100;
inline constexpr int PrintSetupMoveFrame = 101;
inline constexpr int PrintSetupPreview = 102;
// The print set-up dialog ("Настойка на Принтера") for the window's frame; its result. The
// default offers the three frame buttons and "OK".
using tprintsetupdialog = std::function<int(QWidget* parent, TMapWindow& window, tramka& frame, bool withButtons)>;
void SetPrintSetupDialog(tprintsetupdialog dialog);
// PrintSetup: shown once, or with the frame buttons again after drawing the print window
// (100), moving the frame (101) or the preview (102) until another result.
void PrintSetup(TMapWindow& window, bool withButtons, const std::function<void()>& preview);
// DrawFrameRect: two corners that differ in x and y become the print window. False when a
// capture failed (the frame unchanged).
bool DrawFrameRect(TMapWindow& window);
// PlaceFrame: the print window's (left, top) corner moves to the captured point.
bool PlaceFrame(TMapWindow& window);

// What the plotter-file dialog edits.
struct tplotfileask {
    QString FileName;
    double WidthCm = 0, LengthCm = 0;
    bool Centred = false, Rotated = false;
};
// The plotter-file dialog ("Име на плотерски файл"): true on OK. The default asks for the
// file name only.
using tplotfiledialog = std::function<bool(QWidget* parent, tplotfileask& ask)>;
void SetPlotFileDialog(tplotfiledialog dialog);

// "Принт във файл": the dialog, the overwrite question, the file, then the plotter program
// (PlotterCommand) or, without one, the file's name in a message. A failed drawing or
// writing is reported, leaves an older file as it was and starts nothing. A file refuse
// answers true for (it has said why) is not written.
void PlotToFile(TMapWindow& window, QWidget* parent,
                const std::function<bool(const std::vector<std::string>&)>& refuse = {});

} // namespace qm
