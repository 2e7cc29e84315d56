// `tmaptrans`: the control points of one map window and the transformation fitted to them
// (affine or Helmert, by least squares), applied to every element of a forest map document;
// also the directly given translation, rotation and scaling. Every application appends an
// error report to the ".af" file beside the map.
//
// Coordinates: control points, centre and shift are offsets from the document's reference
// point (x = easting, y = northing, metres, doubles); the document keeps singles. Names are
// Windows-1251. Main thread only.
#pragma once

#include "core/result.h"
#include "geo/pairsystem.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class tafile;
struct tcoordtrans;

// One control point.
struct ttranspoint {
    ttranspoint() = default;
    ttranspoint(std::string aname, double oldX, double oldY, double newX, double newY)
        : name(std::move(aname)), oldx(oldX), oldy(oldY), newx(newX), newy(newY) {}

    std::string name; // the point's number as text
    double oldx = 0, oldy = 0;
    double newx = 0, newy = 0;
    double resx = 0, resy = 0; // new position minus the transformed old one, after the last fit
    uint8_t used = 1;
};

class tmaptrans {
public:
    enum Kind : uint8_t { Affine = 0, Helmert = 1 };

    uint8_t kind = Affine;
    // x' = a1 x + b1 y + c1, y' = a2 y + b2 x + c2.
    double a1 = 0, b1 = 0, c1 = 0, a2 = 0, b2 = 0, c2 = 0;
    std::vector<ttranspoint> points;
    double shiftx = 0, shifty = 0;
    double centrex = 0, centrey = 0;
    double scalex = 1, scaley = 1;
    double angle = 0; // degrees, counter-clockwise

    int UsedCount() const;
    // Computes the coefficients from the used points, then the residuals. No used point
    // gives the identity. A set that determines no transformation of the kind (affine:
    // fewer than 3 points or all on one line; Helmert: fewer than 2 distinct old
    // positions) also gives the identity, and the answer is false.
    bool Fit();
    // Whether the used points determine a transformation of the kind (see Fit).
    bool FitDetermined() const;
    void Residuals();
    void ApplySingle(float& x, float& y) const;
    void ApplyDouble(double& x, double& y) const;

    // Fits, then (when the points determine the transformation) reports, transforms the
    // document and refits. A degenerate point set is refused with a message and nothing is
    // changed.
    Status ApplyToMap(tafile& doc);
    // The direct transformations: each sets the coefficients, applies them, then turns
    // (rotation) or scales (scaling) texts and signs and recomputes the extent.
    Status Translate(tafile& doc);
    Status Rotate(tafile& doc);
    Status Scale(tafile& doc);

    // How the coordinates of a control-point file were taken.
    enum class tfileorigin { NoPoints, Absolute, Offsets, Converted, Refused };
    // Replaces the control points by those of a control-point file and fits; nothing when
    // the file is missing. Values that do not convert are read as far as they go. The old
    // positions decide for the file (ReadPairs, by the map's system, reference point and
    // area: the first tells the systems, the set where it lands): the map's own absolute
    // coordinates have the reference point
    // subtracted; those of another system are converted into the map's first; offsets are
    // taken as they are. Where the system cannot be told, ask settles it (SettlePair; none:
    // nothing is read). A file of another system that cannot be converted (or lands far from
    // the map and the user does not take it all the same, or whose question got no system)
    // changes nothing: Refused. reading (or none) gets the file's.
    tfileorigin LoadPoints(const std::string& fileName, double refEasting, double refNorthing, int system,
                           const tmaparea& area = {}, tpairreading* reading = nullptr, const tpairask& ask = {});
    // The control-point file read from its bytes (the rule of LoadPoints).
    tfileorigin LoadPointsText(std::string_view text, double refEasting, double refNorthing, int system,
                               const tmaparea& area = {}, tpairreading* reading = nullptr, const tpairask& ask = {});
    // What was taken, for the user (Windows-1251); empty for NoPoints. reading: the one
    // LoadPoints gave (Converted and Refused name its system).
    static std::string FileOriginText(tfileorigin origin, int system, double refEasting, double refNorthing,
                                      const tpairreading& reading = {});
    // Appends the error report to the file (created when missing), dated Engine().Today().
    Status WriteReport(const std::string& fileName, double refEasting, double refNorthing) const;
    // The report's text (what WriteReport appends).
    std::string ReportText(double refEasting, double refNorthing) const;

private:
    // Report, move every element by the current coefficients, refit.
    Status ApplyCoefficients(tafile& doc);
};

// The ".af" file of a map: its file name with the extension changed.
std::string ReportFileName(const std::string& mapFileName);

// Whether every point of the map, made absolute, lies inside the record's source window.
bool MapInTransformWindow(const tafile& doc, const tcoordtrans& record);
// Where the map's content lies (the positions MapInTransformWindow checks), absolute in its
// own system; unknown for a map without any.
tmaparea MapAreaOf(const tafile& doc);

// Moves every stored coordinate of the document through f(x, y) (stored offsets, doubles in
// and out): vertices once each, lines' bounds, compartment and contour label points,
// texts, signs, fraction labels, the labels placed beside linear objects, the block
// references placed on the map and their own elements, the sheet corners; then the extent.
// The undo history is cleared, since its records hold positions from before the move. Photo
// points are left to the caller.
void MoveDocument(tafile& doc, const std::function<void(double&, double&)>& f);

// The two halves of MoveDocument, for a move computed apart from the document (a
// conversion that can stop before it changes anything): every coordinate it moves, each
// once, in an order that is the same for every walk over an unchanged document; then the
// bounds of every element and the extent, and the undo history cleared.
void ForEachDocumentCoord(tafile& doc, const std::function<void(float& x, float& y)>& visit);
void RecalcAfterMove(tafile& doc);

} // namespace qm
