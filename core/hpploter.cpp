/*
 * Turns drawing calls into HP-GL/2 text in a temporary file that replaces the target only at the
 * end. Init opens the file and writes the header; the drawing methods convert world points to
 * paper units and gather commands in pending_, which goes out in lines of limited length. Pen
 * changes bypass that buffer, so they flush it first to keep the commands in order. Done or
 * Abandon ends the job once, guarded by done_.
 */
#include "core/hpploter.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/replacefile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace qm {

namespace {

// Counts the commands only; WriteLine adds CR LF on top.
constexpr size_t kMaxLine = 80;
constexpr char kEsc = 27;

std::string Int(int64_t v) {
    return std::to_string(v);
}

// A whole number of device units; values no plotter can reach are pinned.
int64_t Rounded(double v) {
    // A NaN would pass through clamp, and converting it or a value beyond int64_t is undefined, so
    // both are dealt with before the cast.
    if (std::isnan(v)) return 0;
    return int64_t(std::nearbyint(std::clamp(v, -1e15, 1e15)));
}

// Exactly two decimals and a point, whatever the process locale.
std::string Fixed2(double v) {
    if (!std::isfinite(v)) v = 0;
    v = std::clamp(v, -1e12, 1e12);
    // After the pinning the longest text is -1000000000000.00, 17 characters, so the conversion
    // cannot run out of room.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    return std::string(buf, r.ptr);
}

// Paths are UTF-8; the reason is read in Windows-1251 messages.
Status Failure(const std::string& what) {
    return Status(1, MessageName(what));
}

} // namespace

// tempName_ is built from targetName_, so the members must stay declared in this order.
Thpploter::Thpploter(const std::string& fileName, const tdevicerect& deviceRect, const tsinglerect& worldRect,
                     double mapScale)
    : trealcanvas(deviceRect, worldRect), fileName_(fileName), targetName_(LinkedFileName(fileName)),
      tempName_(TempFileName(targetName_)), mapScale_(mapScale) {
    Plotter = true;
    Ellipses = false;
    PenWidth = 0;
}

Result<std::unique_ptr<Thpploter>> Thpploter::Init(const std::string& fileName, const tdevicerect& deviceRect,
                                                   const tsinglerect& worldRect, double mapScale) {
    // Runs before the constructor picks the new temporary name.
    RemoveStaleTempFiles(LinkedFileName(fileName));
    std::unique_ptr<Thpploter> plotter(new Thpploter(fileName, deviceRect, worldRect, mapScale));
    if (!plotter->tempName_.empty()) plotter->file_.open(plotter->tempName_, std::ios::binary | std::ios::trunc);
    if (!plotter->file_.is_open() || !plotter->file_) {
        // Keeps the destructor from running Done on a file that was never opened.
        plotter->done_ = true;
        return Failure("не може да се създаде временен файл до " + plotter->targetName_);
    }
    plotter->WriteHeader();
    return plotter;
}

Thpploter::~Thpploter() {
    // Destroying an unfinished plotter still puts its file in place, so after a failed drawing
    // Abandon must be called first.
    if (!done_) (void)Done();
}

Status Thpploter::Done() {
    if (done_) return Failure("чертежът вече е завършен");
    // Set before the work, so that a failed Done is not repeated by the destructor.
    done_ = true;
    WriteTrailer();
    file_.close();
    std::error_code ec;
    // Stream errors stick, so this one test after closing covers every write since the file was
    // opened, the header included.
    if (!file_) {
        std::filesystem::remove(tempName_, ec);
        return Failure("не може да се запише временният файл " + tempName_);
    }
    std::string why;
    if (!CommitTempFile(tempName_, targetName_, &why)) {
        std::filesystem::remove(tempName_, ec);
        return Failure(why);
    }
    return {};
}

void Thpploter::Abandon() {
    if (done_) return;
    done_ = true;
    file_.close();
    std::error_code ec;
    std::filesystem::remove(tempName_, ec);
}

// --- Lines of the file ---

void Thpploter::WriteLine(std::string_view line) {
    file_.write(line.data(), std::streamsize(line.size()));
    file_.write("\r\n", 2);
}

void Thpploter::Emit(std::string_view command) {
    // A command is never split: with 75 characters pending, one of 8 starts a new line. Commands
    // need no separator, since the letters of the next mnemonic end the numbers before them.
    if (pending_.size() + command.size() > kMaxLine) FlushLine();
    pending_ += command;
}

void Thpploter::FlushLine() {
    if (pending_.empty()) return;
    WriteLine(pending_);
    pending_.clear();
}

tdevicepoint Thpploter::OnPaper(tdevicepoint p) const {
    // The differences are taken in 64 bits so that they cannot overflow. On a sheet 100 wide and
    // 200 high the point (10, 20) goes to (180, 10); a square sheet is not turned.
    if (int64_t(DeviceRect.Bottom) - DeviceRect.Top <= int64_t(DeviceRect.Right) - DeviceRect.Left) return p;
    return {DeviceRect.Bottom - p.y, p.x - DeviceRect.Left};
}

void Thpploter::EmitPoint(const char* mnemonic, double x, double y) {
    const tdevicepoint p = OnPaper(ToDevice(x, y));
    Emit(mnemonic + Int(p.x) + "," + Int(p.y));
}

// Pen 1 is redefined with the current width (millimetres on paper) and colour.
void Thpploter::WritePen() {
    FlushLine();
    // White stands in when a width is set before the first colour.
    const uint32_t c = currentColour_ < 0 ? 0xFFFFFF : uint32_t(currentColour_);
    // The width is in world units: 5 m at a scale of 10000 is 0.50 mm on paper. A scale of zero or
    // less gives 0.00.
    const double millimetres = mapScale_ > 0 ? PenWidth / mapScale_ * 1000 : 0;
    // Red is the low byte: 0x0000FF is written as PC1,255,0,0.
    WriteLine("PW" + Fixed2(millimetres) + ";PC1," + Int(c & 0xFF) + "," + Int((c >> 8) & 0xFF) + "," +
              Int((c >> 16) & 0xFF) + ";");
}

void Thpploter::WriteHeader() {
    // The longer side is the length (see the file comment).
    const int64_t across = int64_t(DeviceRect.Right) - DeviceRect.Left;
    const int64_t up = int64_t(DeviceRect.Bottom) - DeviceRect.Top;
    // The sizes change places exactly when OnPaper turns the points; the two must agree, or the
    // drawing would not fit the declared sheet.
    const int64_t length = std::max(across, up), width = std::min(across, up);
    const std::string esc(1, kEsc);
    WriteLine(esc + "%-12345X@PJL JOB NAME = \"PRYX\"");
    WriteLine("@PJL SET DRIVERVERSION = v4.31 ( Win3.1/95 )");
    WriteLine("@PJL SET PALETTESOURCE = SOFTWARE");
    WriteLine("@PJL SET RENDERMODE = COLOR");
    WriteLine("@PJL SET COLORSPACE = SRGB");
    WriteLine("@PJL SET RET = OFF");
    WriteLine("@PJL SET PRINTAREA = FULLSIZE");
    WriteLine("@PJL SET RESOLUTION = 300");
    WriteLine("@PJL SET PAPERLENGTH = " + Int(length));
    WriteLine("@PJL SET PAPERWIDTH = " + Int(width));
    WriteLine("@PJL SET ORIENTATION = PORTRAIT");
    WriteLine("@PJL SET MEDIANUMBER = 32753");
    WriteLine("@PJL SET PAGE_MEMORY = 0");
    WriteLine("@PJL SET NUM_BANDS = 0");
    WriteLine("@PJL ENTER LANGUAGE = HPGL2");
    WriteLine(esc + "%0B");
    WriteLine("in;PS" + Int(length) + "," + Int(width) + ";SP1");
}

void Thpploter::WriteTrailer() {
    FlushLine();
    WriteLine(std::string(1, kEsc) + "%-12345X@PJL EOJ");
    file_.flush();
}

void Thpploter::NoClip() {
    FlushLine();
    Emit("IW;");
}

// Sets only the plotter's own window; ClipRect, which Point and Rectangle test against, is not
// changed.
void Thpploter::SetClip(const tsinglerect& rect) {
    FlushLine();
    const tdevicepoint lt = OnPaper(ToDevice(rect.Left, rect.Top));
    const tdevicepoint rb = OnPaper(ToDevice(rect.Right, rect.Bottom));
    Emit("IW " + Int(lt.x) + "," + Int(lt.y) + "," + Int(rb.x) + "," + Int(rb.y) + ";");
}

// --- Drawing ---

void Thpploter::Flush(std::string_view) {
    FlushLine();
}

void Thpploter::Line(double x1, double y1, double x2, double y2) {
    if (!ClipLine(x1, y1, x2, y2)) return;
    EmitPoint("PU", x1, y1);
    EmitPoint("PD", x2, y2);
}

// Unlike Line, this and LineTo send the point without clipping it.
void Thpploter::MoveTo(double x, double y) {
    EmitPoint("PU", x, y);
}

void Thpploter::LineTo(double x, double y) {
    EmitPoint("PD", x, y);
}

void Thpploter::Point(double x, double y) {
    if (!ClipRect.Contains(float(x), float(y))) return;
    EmitPoint("PU", x, y);
    // CI draws around the current pen position, hence the move before it. The radius is half the
    // pen width, and 10 is the chord angle in degrees.
    Emit("CI" + Int(Rounded(PenWidth / 2 * ScaleX)) + ",10");
}

void Thpploter::Rectangle(const tsinglerect& rect) {
    tsinglerect r = rect;
    // The outline is that of the clipped rect, so a rect crossing the clip boundary gets edges
    // along that boundary.
    r.Intersect(ClipRect);
    if (r.Empty()) return;
    EmitPoint("PU", r.Left, r.Top);
    EmitPoint("PD", r.Left, r.Bottom);
    EmitPoint("PD", r.Right, r.Bottom);
    EmitPoint("PD", r.Right, r.Top);
    EmitPoint("PD", r.Left, r.Top);
}

void Thpploter::FrameRect(const tsinglerect& rect) {
    Rectangle(rect);
}

void Thpploter::FillRect(const tsinglerect&) {}

void Thpploter::FillPolygon(tbrushstyle, std::span<const tsinglepoint> points, uint32_t, const tbrushbitmap*) {
    if (points.empty()) return;
    FlushLine();
    // The pen position on entering polygon mode becomes the first vertex, so this move must
    // precede PM0. PM1 closes the polygon, PM2 leaves the mode, and FP fills it at the 100 percent
    // shading chosen by FT10.
    EmitPoint("PU", points[0].x, points[0].y);
    Emit("PM0");
    for (size_t i = 1; i < points.size(); ++i)
        EmitPoint("PD", points[i].x, points[i].y);
    Emit("PM1;PM2");
    Emit("FT10,100FP");
}

void Thpploter::Circle(double cx, double cy, double r) {
    // Only the enclosing square is tested; a circle partly outside the clip rect still goes on to
    // be drawn.
    if (!CircleSquare(cx, cy, r).Overlaps(ClipRect)) return;
    // The constructor clears Ellipses, so circles become chords unless the flag is set later.
    if (!Ellipses) {
        ArcChords(cx, cy, r, 0, 360);
        return;
    }
    EmitPoint("PU", cx, cy);
    Emit("CI" + Int(Rounded(r * ScaleX)) + ",10");
}

double Thpploter::SetPenWidth(double w) {
    const double previous = PenWidth;
    // An unchanged width writes nothing; the previous one is returned so that a caller can restore
    // it.
    if (w != PenWidth) {
        PenWidth = w;
        WritePen();
    }
    return previous;
}

void Thpploter::SetPenColor(uint32_t colour) {
    // The comparison is in 64 bits, so the initial -1 equals no colour and the first call writes
    // the pen even for black.
    if (int64_t(colour) == currentColour_) return;
    currentColour_ = colour;
    PenColor = colour;
    WritePen();
}

void Thpploter::SetPenMode(tpenmode) {}

} // namespace qm
