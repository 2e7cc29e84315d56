// The HP-GL/2 plotter device: a world canvas without a surface whose drawing calls become
// HP-GL/2 commands inside a PJL job, written to a ".plt" text file for a large-format
// colour plotter. Device units are plotter units (40 per millimetre); the sheet is the
// device rect (0, 0, width, height). The map drawing code runs unchanged against it and
// picks plotter colours by the canvas's Plotter flag.
//
// The file: lines ended by CR LF; the PJL header, "in;PS<L>,<W>;SP1", the command lines
// (commands concatenated, at most 80 characters a line; a pen command is a line of its
// own, a fill sequence and an input window start a new line), then the PJL trailer.
//
// HP-GL/2 takes PS's first size as the length: the paper's feed direction, along which
// the x axis runs, and plotters (and hp2xx) lay the longer side there. A sheet higher than
// wide is therefore written turned a quarter to the left, as "RO90" would turn it: the
// header names the longer side first, and a device point (x, y) lies on the paper at
// (Bottom - y, x - Left). A sheet at least as wide as high is written as it is.
//
// The canvas has no surface for desktop fonts or pictures: map texts, also those whose type
// draws with a desktop font on the screen, come to it as the strokes of their stroked font
// (map/elements/text.h); pictures are left out of the file. Its y axis points up like the
// world's, so its WorldRect is the sheet as every other canvas's is.
//
// The file is written beside its target under a temporary name and renamed over the
// target by Done, so a failed plot never leaves a half-written ".plt" in its place.
#pragma once

#include "core/realcanvas.h"
#include "core/result.h"

#include <fstream>
#include <memory>
#include <string>

namespace qm {

class Thpploter : public trealcanvas {
public:
    // Opens the output and writes the header. mapScale is the denominator of the map scale
    // (CurrentScale), used for pen widths. When the file cannot be created the status gives
    // an English reason naming it (Windows-1251, as file names in messages are).
    [[nodiscard]] static Result<std::unique_ptr<Thpploter>>
    Init(const std::string& fileName, const tdevicerect& deviceRect, const tsinglerect& worldRect, double mapScale);
    // Finishes the file when Done was not called; its outcome is then lost.
    ~Thpploter() override;

    // Writes the pending line and the trailer, closes the file and renames it into place.
    // When anything failed the target is left as it was and the status gives the reason
    // as Init does.
    [[nodiscard]] Status Done();
    // Drops the temporary file without touching the target (a drawing that failed).
    void Abandon();

    const std::string& FileName() const { return fileName_; }
    double MapScale() const { return mapScale_; }

    void Flush(std::string_view label = {}) override;
    void Line(double x1, double y1, double x2, double y2) override;
    void MoveTo(double x, double y) override;
    void LineTo(double x, double y) override;
    void Point(double x, double y) override;
    void Rectangle(const tsinglerect& rect) override;
    void FrameRect(const tsinglerect& rect) override;
    void FillRect(const tsinglerect& rect) override;
    // Style, colour and bitmap are ignored: the plotter fills with the current pen.
    void FillPolygon(tbrushstyle style, std::span<const tsinglepoint> points, uint32_t colour,
                     const tbrushbitmap* bitmap) override;
    void Circle(double cx, double cy, double r) override;
    double SetPenWidth(double w) override;
    void SetPenColor(uint32_t colour) override;
    void SetPenMode(tpenmode mode) override;

    void WriteHeader();
    void WriteTrailer();
    // No input window ("IW;").
    void NoClip();
    // Input window on the device corners of the world rect.
    void SetClip(const tsinglerect& rect);

    // Appends a command to the pending line; a full line is written first.
    void Emit(std::string_view command);
    // Writes the pending line, when not empty, as one line.
    void FlushLine();

private:
    Thpploter(const std::string& fileName, const tdevicerect& deviceRect, const tsinglerect& worldRect,
              double mapScale);

    void WriteLine(std::string_view line);
    // The device point where it lies on the paper (see the file comment).
    tdevicepoint OnPaper(tdevicepoint p) const;
    void EmitPoint(const char* mnemonic, double x, double y);
    void WritePen();

    std::string fileName_;
    std::string targetName_; // the file the name stands for, through any symbolic link
    std::string tempName_;   // beside the target, so the rename never replaces a link
    std::ofstream file_;
    bool done_ = false;
    int64_t currentColour_ = -1; // -1 until the first SetPenColor
    double mapScale_ = 0;
    std::string pending_;
};

} // namespace qm
