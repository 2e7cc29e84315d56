// Printing and plotting a map window's documents to scale inside its frame: the device
// transformations of the printer and of the HP-GL/2 plot file, the drawing order of frame,
// grid and documents, and the plot file's writing. The drawing state the print changes
// (scale, type sizes, the switches of "*" records and outer number pairs) is put back on
// every way out.
#pragma once

#include "core/canvasdevice.h"
#include "core/geometry.h"
#include "core/result.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qm {

class tafilecollection;
class tafile;
class tramka;
class trealcanvas;

// Device = S * world + O on both axes.
struct tprinttransform {
    double Sx = 0, Sy = 0, Ox = 0, Oy = 0;
};

// The printer page: dots per inch, the device rectangle's left and top, the paint size.
struct tprintpage {
    int32_t DpiX = 600, DpiY = 600;
    int32_t X0 = 0, Y0 = 0;
    int32_t Width = 0, Height = 0; // HORZRES, VERTRES
};

// The printer's transformation of the outline at the frame's scale; margins in centimetres.
tprinttransform PrintTransform(const tsinglerect& outline, double scale, double mx, double my, bool centred,
                               bool rotated, const tprintpage& page);
// The plotter's (1016 units per inch, y up) for the sheet rectangle in plotter units.
tprinttransform PlotTransform(const tsinglerect& outline, double scale, double mx, double my, bool centred,
                              bool rotated, const tdevicerect& sheet);
// The printer's transformation of a frame at the scale S (the frame's own, or the current
// one when the frame has none). Not rotated, the sheet that PrintPageRect places on the map
// (the one the preview shows) fills the page from its top-left corner; rotated, the outline
// is placed as PrintTransform places it. The frame's margins p0 are map metres.
tprinttransform FramePrintTransform(tramka& frame, double scale, const tprintpage& page);
// The map rectangle a page shows under a transformation (device = S * world + O).
tsinglerect PrintedMapRect(const tprinttransform& t, const tprintpage& page);
// Centimetres of paper of a margin held in map metres, at the scale.
double MarginCm(double metres, double scale);
// (0, 0, round(width * 400), round(length * 400)) of a sheet in centimetres.
tdevicerect PlotSheetRect(double widthCm, double lengthCm);
// The proposed sheet in centimetres: the outline at the scale plus the margins.
void ProposedSheetSize(const tsinglerect& outline, double scale, double mx, double my, double& widthCm,
                       double& lengthCm);

// Keeps the current scale and the two drawing switches; switches both off for the
// documents' drawing and puts scale, type sizes and switches back when it ends.
class tprintstate {
public:
    tprintstate();
    ~tprintstate();
    tprintstate(const tprintstate&) = delete;
    tprintstate& operator=(const tprintstate&) = delete;
    float Scale() const { return scale_; }
    // The switches off while the documents draw.
    void DocumentsBegin();
    void DocumentsEnd();

private:
    float scale_;
    bool starLabels_;
    bool podLinks_;
};

// What a print draws besides the frame and the documents.
struct tprintjob {
    tafilecollection* Files = nullptr; // not owned
    double RefX = 0, RefY = 0;         // the window's reference point
};

// The print on a canvas over the printer page: grid crosses and the documents (without "*"
// records and outer pairs) inside the print window, then the frame once, at its own scale.
// Scale and switches are back afterwards, also when the drawing throws (the exception goes
// on).
void PrintOnCanvas(trealcanvas& canvas, tramka& frame, const tprintjob& job, const tprintpage& page);

// The plot file: sheet in centimetres, overwrite already agreed, drawn at the frame's scale
// (the current one when the frame has none) with the frame drawn once. The file is written
// under a temporary name and renamed into place only when the whole drawing succeeded; a
// failure leaves an older file as it was and returns the reason (Windows-1251).
struct tplotrequest {
    std::string FileName; // UTF-8
    double WidthCm = 0, LengthCm = 0;
    bool Centred = false, Rotated = false;
};
[[nodiscard]] Status WritePlotFile(const tplotrequest& request, tramka& frame, const tprintjob& job);

// The plotter program of the settings file ("plotter" under [SYSTEM]; empty by default):
// started with the plot file as its only argument. Without one the caller shows the name.
std::string& PlotterCommand();

} // namespace qm
