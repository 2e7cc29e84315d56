// Measurements, renumbering and outer numbers of the map window.
#include "app/editops.h"
#include "app/mapdialogs.h"
#include "app/mdichild.h"
#include "app/settings.h"
#include "core/angles.h"
#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/realcanvas.h"
#include "db/forest/gs.h"
#include "db/forest/parceltables.h"
#include "map/elements/contour.h"
#include "map/elements/contourgeom.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/photo.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

namespace qm {

namespace {

// Str(v:w:d): the value right-aligned in w characters with d decimals.
std::string Str(double v, int width, int decimals) {
    // The width is a minimum: 3.14159 with width 10 and two decimals gets six leading blanks,
    // while width 1 gives the bare number.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
    return buf;
}

// The Windows-1251 text right-aligned in 12 characters, as UTF-8.
std::string Pad12(const std::string& win1251) {
    // The padding is done before the conversion: in Windows-1251 one byte is one character, while
    // in UTF-8 a Cyrillic letter takes two and the columns would shift.
    std::string text = win1251;
    if (text.size() < 12) text.insert(0, 12 - text.size(), ' ');
    return Win1251ToUtf8(text);
}

void Info(const std::string& utf8) {
    MessageBoxBg(Utf8ToWin1251(utf8), mtInformation, mbOK, 0);
}

std::string Trim(std::string text) {
    // Only blanks are cut here; tabs and carriage returns stay, unlike in the helper of the same
    // name in mdichildtext.
    while (!text.empty() && text.front() == ' ')
        text.erase(text.begin());
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

// The argument is the distance to the pointer at this moment; the total and the last leg come from
// the fields, so the text is correct only after these have been brought up to date.
std::string tmapedit::DistanceText(double d) const {
    return "разстояние " + Str(d, 10, 2) + " Общо: " + Str(totalDistance_, 10, 2) +
           " последно:" + Str(lastDistance_, 10, 2);
}

void tmapedit::MeasureDistance() {
    if (!Doc()) return;
    Prompt("посочете точка");
    // The results of an earlier measurement and its cancel flags are cleared, so neither runs into
    // this one.
    lastDistance_ = totalDistance_ = 0;
    w_.cancelled_ = false;
    w_.aborted_ = false;
    float x = w_.curX_, y = w_.curY_;
    if (!w_.GetPoint(x, y, 4)) return;
    // The point is captured by reference: when the loop moves on to the next vertex, the rubber
    // line starts from there without being set up again.
    rubber_ = [this, &x, &y](float mx, float my) {
        w_.canvas_->Line(x, y, mx, my);
        Prompt(DistanceText(PointDistanceD(x, y, mx, my)));
    };
    while (true) {
        float nx = x, ny = y;
        w_.startX_ = x;
        w_.startY_ = y;
        if (!w_.GetPoint(nx, ny, 3)) break;
        // Each leg is added to the total: the points (0, 0), (3, 4) and (3, 10) give legs of 5 and
        // 6 and a total of 11.
        lastDistance_ = PointDistanceD(x, y, nx, ny);
        totalDistance_ += lastDistance_;
        Cross(nx, ny, 255);
        // The pointer stands on the new point, so the distance still open is zero.
        Prompt(DistanceText(0));
        x = nx;
        y = ny;
    }
    // The figure refers to the local x and y and must be gone before the method returns.
    rubber_ = nullptr;
    w_.waiting_ = false;
}

void tmapedit::MeasureLineDistance() {
    tafile* doc = Doc();
    if (!doc) return;
    EachPickedLine([&](tline& picked, int32_t, tsinglepoint pick) {
        tline* line = &picked;
        // The picked line becomes the document's found line and is shown in another colour while
        // it is measured from.
        doc->FoundLine = line;
        w_.DrawElementColor(line, 255);
        lastDistance_ = 0;
        rubber_ = [this, line](float mx, float my) {
            tsinglepoint foot{};
            int32_t seg = 0;
            // NearestPoint returns the distance and fills in the foot on the line; the rubber line
            // runs from the pointer to that foot.
            const double d = line->NearestPoint({mx, my}, foot, seg);
            w_.canvas_->Line(mx, my, foot.x, foot.y);
            Prompt("Разстояние:" + Str(d, 10, 2) + " последно:" + Str(lastDistance_, 10, 2));
        };
        float x = pick.x, y = pick.y;
        // The first point starts from the place where the line was picked, later ones from the
        // point before. The loop ends when no point is given.
        while (w_.GetPoint(x, y, 3)) {
            Cross(x, y, 255);
            tsinglepoint foot{};
            int32_t seg = 0;
            lastDistance_ = line->NearestPoint({x, y}, foot, seg);
            // Direct drawing is left out without a device or during a full drawing; the measured
            // distance is shown in either case.
            if (w_.canvas_->Device && !w_.painting_) w_.canvas_->ColorLine(255, x, y, foot.x, foot.y);
            Prompt("Разстояние:" + Str(lastDistance_, 10, 2) + " последно:" + Str(lastDistance_, 10, 2));
        }
        rubber_ = nullptr;
        // The line is drawn once more in its own colour, over the marking.
        w_.DrawElem(line);
        return true;
    });
}

// The perimeter is computed from the contour now, while the area is the value stored in it. The
// number and the name are kept in the MIK code page and are converted for the message.
void tmapedit::ShowPerimeter(tcontour* contour) {
    if (!contour) return;
    Info("Подотдел " + MikToUtf8(contour->OtdelNo) + "/" + MikToUtf8(contour->Name) + " периметър " +
         Str(ContourPerimeter(*contour), 1, 2) + " м. пълна площ " + Str(contour->GrossArea, 1, 2) + " кв.м.");
}

void tmapedit::ShowCoordinates(float x, float y) {
    tafile* doc = Doc();
    if (!doc) return;
    // The point is snapped first, so the mark, the status line and the message all give the
    // snapped position.
    w_.SnapPoint(x, y);
    Cross(x, y, Nom().RedColor);
    w_.host_.ShowStatus(0, w_.PositionText(x, y));
    if (Shell().FullCoord)
        Info("Координати Изток " + Str(x + doc->Origin.X, 1, 2) + " м. Север " + Str(y + doc->Origin.Y, 1, 2) + " м.");
    else
        Info("Локални Координати Изток " + Str(x, 1, 2) + " м. Север " + Str(y, 1, 2) + " м.");
}

void tmapedit::MeasureLinesAngle() {
    if (!Doc()) return;
    EachPickedPair([&](tline& a, tline& b, int32_t s1, int32_t s2) {
        tsinglepoint a1{}, a2{}, b1{}, b2{};
        a.SegmentAt(s1, a1, a2);
        b.SegmentAt(s2, b1, b2);
        Cross(a2.x, a2.y, Nom().RedColor);
        Cross(b2.x, b2.y, Nom().RedColor);
        double angle = 0;
        // The first point is the vertex. The second segment is carried parallel to the start of
        // the first, so the two lines need not meet.
        VertexAngle(angle, a1.x, a1.y, a2.x, a2.y, a1.x + (b2.x - b1.x), a1.y + (b2.y - b1.y));
        angle = std::fabs(angle);
        // Lines have no direction, so the angle is brought into the range from 0 to 90 degrees:
        // 120 becomes 60.
        if (angle > std::numbers::pi / 2) angle = std::numbers::pi - angle;
        lastAngle_ = angle;
        const std::string text = "Ъгъл: " + Pad12(RadToGradText(-angle)) + Pad12(RadToDmsText(angle));
        Prompt(text);
        Info(text);
        w_.DrawElem(&a);
        w_.DrawElem(&b);
    });
}

void tmapedit::MeasureLineDirection() {
    if (!Doc()) return;
    EachPickedLine([&](tline& line, int32_t s, tsinglepoint) {
        w_.DrawElementColor(&line, 255);
        tsinglepoint p1{}, p2{};
        line.SegmentAt(s, p1, p2);
        Cross(p2.x, p2.y, Nom().RedColor);
        // The coordinates are widened to double before the subtraction, which keeps digits that a
        // float difference could lose.
        double a = VectorAngle(double(p2.x) - p1.x, double(p2.y) - p1.y);
        // Directions pointing to the left are turned by half a circle, so the order in which the
        // line was drawn does not matter: 225 degrees becomes 45, and 135 becomes -45, the same
        // direction as 315.
        if (a > std::numbers::pi / 2 && a < 3 * std::numbers::pi / 2) a -= std::numbers::pi;
        lastAngle_ = a;
        Info("Посочен ъгъл: " + Win1251ToUtf8(RadToBearingGradText(a)));
        w_.DrawElem(&line);
        return true;
    });
}

void tmapedit::MeasureAngle() {
    if (!Doc()) return;
    w_.aborted_ = false;
    lastAngle_ = 0;
    Prompt("Посочете първа точка");
    // The first point is the vertex and the second fixes one arm; the third gives the other arm
    // and can be given again and again.
    float fx = w_.curX_, fy = w_.curY_;
    if (!w_.GetPoint(fx, fy, 4)) return;
    Prompt("Посочете втора точка");
    float sx = fx, sy = fy;
    if (!w_.GetPoint(sx, sy, 1)) return;
    if (w_.canvas_->Device && !w_.painting_) w_.canvas_->ColorLine(255, fx, fy, sx, sy);
    Prompt("Посочете третата точка");
    // The two fixed points are captured by value, as they do not change any more. The text shows
    // the angle at the pointer beside the last one measured.
    rubber_ = [this, fx, fy, sx, sy](float mx, float my) {
        double angle = 0;
        VertexAngle(angle, fx, fy, sx, sy, mx, my);
        w_.canvas_->Line(mx, my, fx, fy);
        Prompt("Ъгъл: " + Pad12(RadToGradText(angle)) + Pad12(RadToDmsText(angle)) +
               " Последен: " + Pad12(RadToGradText(lastAngle_)) + Pad12(RadToDmsText(lastAngle_)));
    };
    float tx = sx, ty = sy;
    while (w_.GetPoint(tx, ty, 3)) {
        double angle = lastAngle_;
        VertexAngle(angle, fx, fy, sx, sy, tx, ty);
        lastAngle_ = angle;
        if (w_.canvas_->Device && !w_.painting_) w_.canvas_->ColorLine(0, tx, ty, fx, fy);
        Prompt("Ъгъл: " + Pad12(RadToGradText(angle)) + Pad12(RadToDmsText(angle)));
    }
    // The figure is removed so that it is not drawn for the next command.
    rubber_ = nullptr;
}

void tmapedit::EditOtdelNumber() {
    tafile* doc = Doc();
    if (!doc || !MapDialogs().ChooseOtdel(w_, false)) return;
    // The document is read again, because the dialog was given the window and the current document
    // may be another one now.
    doc = Doc();
    totdel* otdel = doc ? doc->CurOtdel : nullptr;
    if (!otdel) return;
    if (doc->CurPod) w_.DrawXor(doc->CurPod);
    // Numbers are stored in the OEM code page and edited in the ANSI one, so they are converted on
    // the way in and on the way out.
    std::string number = OemToAnsiStr(otdel->Number);
    std::string pod;
    if (MapDialogs().InputOtdelPod(number, pod, true, nullptr)) {
        const std::string entered = Trim(AnsiToOemStr(number));
        // An empty or unchanged entry renames nothing.
        if (!entered.empty() && entered != otdel->Number) {
            totdel* other = nullptr;
            // The new number is looked for before the renaming, so two compartments do not end up
            // with the same one.
            if (doc->FindOtdelTrimmed(entered, other)) {
                MessageBoxBg(Utf8ToWin1251("Отдел ") + OemToAnsiStr(entered) + Utf8ToWin1251(" съществува"),
                             mtInformation, mbOK, 0);
            } else if (doc->RenameOtdel(otdel->Number, entered)) {
                // Renaming carries the contours and the links to the new number.
                doc->Saved = 0;
            }
        }
    }
    // The picture is drawn again whether or not the number changed, also after the dialog was
    // cancelled.
    w_.Redraw();
    Menus();
}

void tmapedit::EditPodNumber() {
    tafile* doc = Doc();
    std::string unused;
    if (!doc || !MapDialogs().ChoosePod(w_, false, unused)) return;
    doc = Doc();
    if (!doc || !doc->CurPod) return;
    tcontour* contour = doc->CurPod;
    w_.HighlightOtdel(doc->CurOtdel);
    std::string otdelNo = OemToAnsiStr(contour->OtdelNo);
    std::string podName = OemToAnsiStr(contour->Name);
    if (!MapDialogs().InputOtdelPod(otdelNo, podName, false, nullptr)) return;
    // The cut to ten comes after the conversion to a single-byte code page, so it counts
    // characters: twelve letters keep the first ten.
    const std::string newOtdel = Trim(AnsiToOemStr(otdelNo)).substr(0, 10);
    const std::string newPod = Trim(AnsiToOemStr(podName)).substr(0, 10);
    if (newOtdel.empty() || newPod.empty() || (newOtdel == Trim(contour->OtdelNo) && newPod == Trim(contour->Name)))
        return;
    if (newOtdel != Trim(contour->OtdelNo)) {
        totdel* target = nullptr;
        // The target is looked up before anything is changed; if it is missing, the contour stays
        // where it was under its old name.
        if (!doc->FindOtdelTrimmed(newOtdel, target)) {
            MessageBoxBg(Utf8ToWin1251("Отдел ") + OemToAnsiStr(newOtdel) + Utf8ToWin1251(" липсва"), mtInformation,
                         mbOK, 0);
            return;
        }
        // The contour is taken out of its chain while it still carries the old number and name,
        // and is put into the new one after they have changed.
        doc->UnlinkPod(contour, false);
        // The number is copied from the compartment found, not from the entry: the search ignores
        // blanks, and the stored form has to match exactly.
        contour->OtdelNo = target->Number;
        contour->Name = newPod;
        doc->InsertPodInOtdel(target, contour);
    } else {
        // The compartment is found before the contour is unlinked, since afterwards the contour is
        // in no chain.
        totdel* own = doc->OtdelOfPod(contour);
        doc->UnlinkPod(contour, false);
        contour->Name = newPod;
        if (own) doc->InsertPodInOtdel(own, contour);
    }
    doc->Saved = 0;
    w_.Redraw();
    Menus();
}

void tmapedit::EditOuterNumbers(tcontour* contour) {
    tafile* doc = Doc();
    if (!doc || !contour) return;
    w_.HighlightContour(contour);
    std::string otdelNo, podName;
    // Without a link the dialog opens with both fields empty.
    if (contour->CutLink) {
        otdelNo = OemToAnsiStr(contour->CutLink->OtdelNo);
        podName = OemToAnsiStr(contour->CutLink->PodName);
    }
    if (MapDialogs().InputOtdelPod(otdelNo, podName, false, contour)) {
        otdelNo = Trim(otdelNo);
        podName = Trim(podName);
        // The outer numbers count as a pair: if either is empty after trimming, the link is
        // removed.
        if (!otdelNo.empty() && !podName.empty()) {
            // The contour owns its link, which is made only when there is a pair to store; an
            // existing one is reused.
            if (!contour->CutLink) contour->CutLink = std::make_unique<tpodlink>();
            contour->CutLink->OtdelNo = AnsiToOemStr(otdelNo).substr(0, 10);
            contour->CutLink->PodName = AnsiToOemStr(podName).substr(0, 10);
        } else {
            contour->CutLink.reset();
        }
        // Clearing the pair changes the map as much as setting it.
        doc->Saved = 0;
    }
    w_.Redraw();
    Menus();
}

namespace {

// A name in the folder that no file has yet: the file's own, else with "_1", "_2", ...
// before the extension, so that a copy never replaces another photo.
std::filesystem::path FreeName(const std::filesystem::path& folder, const std::filesystem::path& file) {
    std::filesystem::path target = folder / file.filename();
    std::error_code ec;
    // The counter is added to the original name each time: if "a.jpg" and "a_1.jpg" are there, the
    // result is "a_2.jpg", not "a_1_1.jpg".
    for (int n = 1; std::filesystem::exists(target, ec); ++n)
        target = folder / (file.stem().string() + "_" + std::to_string(n) + file.extension().string());
    return target;
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    // The folders are compared on the disk, so two spellings of one path count as the same. If
    // either cannot be read, the answer is no.
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// The text names files: they are shown whole.
void Problem(const std::string& utf8) {
    MessageBoxBg(MessageName(utf8), mtError, mbOK, 0);
}

} // namespace

void tmapedit::AddPhotos() {
    tafile* doc = Doc();
    if (!doc) return;
    Prompt("Въведете точка");
    w_.cancelled_ = false;
    w_.aborted_ = false;
    float x = w_.curX_, y = w_.curY_;
    // All files chosen in one round are placed at the same point; then the next point is asked
    // for. An empty choice ends the command.
    while (w_.GetPoint(x, y, 4)) {
        const std::vector<std::string> files = MapDialogs().ChoosePhotos();
        if (files.empty()) break;
        for (const std::string& chosen : files) {
            std::filesystem::path path(chosen);
            const std::string shown = path.filename().string();
            std::error_code ec;
            // A file that fails is reported and passed over; the others chosen with it are still
            // handled.
            if (!std::filesystem::is_regular_file(path, ec)) {
                Problem("Файлът " + shown + " не може да се прочете.");
                continue;
            }
            const std::filesystem::path folder(Nom().PictureFolder);
            bool copied = false;
            // A photo already in the picture folder is used where it is, and so is any photo when
            // no folder is set.
            if (!folder.empty() && !SameFolder(path.parent_path(), folder)) {
                const std::filesystem::path target = FreeName(folder, path);
                std::filesystem::copy_file(path, target, ec);
                if (ec) {
                    Problem("Файлът " + shown + " не може да се копира в " + folder.string() + ".");
                    continue;
                }
                path = target;
                // Remembered so that a later failure removes the copy made here and never the
                // user's own file.
                copied = true;
            }
            double latitude = 0, longitude = 0;
            doc->MapToGeo(x, y, latitude, longitude);
            tpicrec rec;
            // The row goes in with id 0 and counts as stored only if PutPic has put a positive id
            // into the record. Without a table it stays 0 and the failure is reported below.
            rec.Init(0, Utf8ToWin1251(path.filename().string()), "", "", "", latitude, longitude, 1);
            if (doc->Gs) doc->Gs->PutPic(rec);
            // The point names the row: without a stored row it is not placed.
            if (rec.pic_id <= 0) {
                if (copied) std::filesystem::remove(path, ec);
                Problem("Снимката " + shown + " не е записана в таблицата на снимките.");
                continue;
            }
            auto* photo = new tphoto(1);
            photo->X = x;
            photo->Y = y;
            photo->PhotoId = rec.pic_id;
            photo->CalcBounds();
            // After a successful insertion the document keeps the photo; a refused one still
            // belongs to this method and is deleted.
            if (doc->InsertPhoto(photo, 1)) {
                doc->Saved = 0;
                w_.DrawElem(photo);
            } else {
                delete photo;
            }
        }
    }
    Prompt("");
}

void tmapedit::NewOtdel() {
    tafile* doc = Doc();
    if (!doc) return;
    // A compartment is not started without a forestry code; one made of blanks counts as missing.
    if (!doc->Gs || Trim(doc->Gs->code).empty()) {
        Info("Липса код на лесничейство");
        return;
    }
    if (!MapDialogs().ChooseOtdel(w_, true)) return;
    // The document is read again after the dialog, and the compartment it left as current is the
    // one to be placed.
    doc = Doc();
    if (!doc || !doc->CurOtdel) return;
    totdel* otdel = doc->CurOtdel;
    doc->FoundElement = otdel;
    w_.SetCommand(0);
    w_.SetCommand(5);
    // The number label follows the pointer until the next click places it.
    otdel->SetPos(w_.curX_, w_.curY_);
    // From here DrawRubber moves the compartment itself with the pointer, beginning at the
    // position set just above.
    w_.StartMove(otdel);
}

void tmapedit::ShowPhotoInfo(tphoto* photo) {
    tafile* doc = Doc();
    if (!doc || !photo || !doc->Gs || !doc->Gs->pic) return;
    tpicrec rec;
    // If the table has no row for the photo, nothing is shown.
    if (!doc->Gs->pic->FindPic(photo->PhotoId, rec)) return;
    MessageBoxBg(std::to_string(rec.pic_id) + " " + rec.filename, mtInformation, mbOK, 0);
}

int32_t tmapedit::TestData(tfeedback* progress) {
    tafile* doc = Doc();
    // A result of -1 means that there is no document; otherwise the number comes from the check
    // itself.
    if (!doc) return -1;
    w_.host_.SetCursorShape(3);
    int32_t rows = 0;
    try {
        rows = doc->CheckMap(progress);
    } catch (...) {
        // The cursor is put back on failure as well, and the exception then goes on to the caller.
        w_.host_.SetCursorShape(0);
        throw;
    }
    w_.host_.SetCursorShape(0);
    return rows;
}

} // namespace qm
