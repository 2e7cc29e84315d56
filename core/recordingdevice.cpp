#include "core/recordingdevice.h"

namespace qm {

namespace {

std::string Rect(const char* name, const tdevicerect& r) {
    return std::string(name) + " " + std::to_string(r.Left) + " " + std::to_string(r.Top) + " " +
           std::to_string(r.Right) + " " + std::to_string(r.Bottom);
}

std::string Point(const char* name, tdevicepoint p) {
    return std::string(name) + " " + std::to_string(p.x) + " " + std::to_string(p.y);
}

} // namespace

void trecordingdevice::SetPenColor(uint32_t colour) {
    Calls.push_back("PenColor " + std::to_string(colour));
}

void trecordingdevice::SetPenWidth(int32_t width) {
    Calls.push_back("PenWidth " + std::to_string(width));
}

void trecordingdevice::SetPenMode(tpenmode mode) {
    Calls.push_back("PenMode " + std::to_string(int(mode)));
}

void trecordingdevice::SetBrush(const tdevicebrush& brush) {
    Calls.push_back("Brush " + std::to_string(int(brush.style)) + " " + std::to_string(brush.colour));
}

void trecordingdevice::MoveTo(tdevicepoint p) {
    Calls.push_back(Point("MoveTo", p));
}

void trecordingdevice::LineTo(tdevicepoint p) {
    Calls.push_back(Point("LineTo", p));
}

void trecordingdevice::Ellipse(const tdevicerect& box) {
    Calls.push_back(Rect("Ellipse", box));
}

void trecordingdevice::Rectangle(const tdevicerect& r) {
    Calls.push_back(Rect("Rectangle", r));
}

void trecordingdevice::FrameRect(const tdevicerect& r) {
    Calls.push_back(Rect("FrameRect", r));
}

void trecordingdevice::FillRect(const tdevicerect& r) {
    Calls.push_back(Rect("FillRect", r));
}

void trecordingdevice::Polygon(std::span<const tdevicepoint> points, const tdevicebrush& brush,
                               const tdevicerect& clip) {
    std::string line =
        "Polygon " + std::to_string(int(brush.style)) + " " + std::to_string(brush.colour) + " " + Rect("clip", clip);
    for (const tdevicepoint& p : points) {
        line += ' ';
        line += std::to_string(p.x);
        line += ' ';
        line += std::to_string(p.y);
    }
    Calls.push_back(line);
}

void trecordingdevice::Flush() {
    Calls.push_back("Flush");
}

} // namespace qm
