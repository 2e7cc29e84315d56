// `tmapwindow`: what the map model asks of the map window that shows its documents. The
// map window controller of the application shell (`TMDIChild`, app/mdichild.h) implements
// it; tests implement it with a recording canvas. Every call comes on the main thread,
// never while a render job draws the documents.
#pragma once

#include <cstdint>
#include <string_view>

namespace qm {

class tcanvasdevice;
class tmapobject;
class trealcanvas;

class tmapwindow {
public:
    virtual ~tmapwindow() = default;

    // The world canvas the window paints on.
    virtual trealcanvas& WorldCanvas() = 0;
    // The off-screen image the window paints from, or none. An element repainted on the
    // window is painted on it too (the canvas pointed at it for that drawing).
    virtual tcanvasdevice* BackBuffer() = 0;
    // The form colour (0x00BBGGRR); an element is erased by drawing it in this colour.
    virtual uint32_t FormColor() const = 0;
    // Repaints the whole map: stops a running paint and drops the cached picture.
    virtual void Redraw() = 0;
    // Shows the sub-compartment (or, with an empty name, the compartment) of the window's
    // current forest document, zooming to it when forced or when it lies outside the view.
    // Numbers are MIK bytes.
    virtual void ShowOtdelPod(std::string_view otdelNo, std::string_view podName, bool force) = 0;
    // Shows the last-found contour of the window's current cadastral document, selecting
    // it when select is set; nothing without one.
    virtual void ShowCurCadContour(bool select) = 0;
    // The element leaves the document and may be freed as soon as this returns (for a
    // compartment, with its contours): the window lets go of it wherever it holds it and
    // never draws it again. Called for every element a delete, an undo, a merge or a clip
    // takes off the map, while it still exists.
    virtual void ForgetElement(const tmapobject* element) = 0;
};

} // namespace qm
