/*
 * Decodes a Shapefile and its index into a readable text beside them. Both files are read whole,
 * and both headers must parse before any output is built. The records are then walked by their own
 * lengths, with each size tested before the bytes it covers are read. A damaged record stops the
 * walk, but the text gathered so far is still written and the problem is returned afterwards.
 */
#include "core/codepage.h"
#include "core/replacefile.h"
#include "mapio/shp/shpreader.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace qm {

namespace {

// Does no range check, so callers must first know that the bytes exist. The unsigned type keeps
// bytes above 127 from being sign-extended when they are shifted together.
const unsigned char* At(const std::string& bytes, size_t offset) {
    return reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
}

std::string F12(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%12.8f", v);
    return buffer;
}

// Reads up to byte 67, so it is called only after ParseShpHeader has accepted the bytes. FileLen
// is printed in 16-bit words as stored, unlike the record lengths below, which are doubled to
// bytes.
void HeaderLines(std::string& out, const std::string& bytes) {
    out += "FileCode =" + std::to_string(GetBigInt(At(bytes, 0))) + "\r\n";
    out += "ShapeType=" + std::to_string(GetLittleInt(At(bytes, 32))) + "\r\n";
    out += "Version  =" + std::to_string(GetLittleInt(At(bytes, 28))) + "\r\n";
    out += "MBR      =" + F12(GetDouble(At(bytes, 36))) + " " + F12(GetDouble(At(bytes, 44))) + " " +
           F12(GetDouble(At(bytes, 52))) + " " + F12(GetDouble(At(bytes, 60))) + "\r\n";
    out += "FileLen  =" + std::to_string(GetBigInt(At(bytes, 24))) + "\r\n";
}

std::string ReadAll(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    // Tells only whether the file opened; an empty file counts as read.
    ok = static_cast<bool>(in);
    return ok ? std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) : std::string();
}

} // namespace

Status DumpShpToText(const std::string& shpPath) {
    const size_t dot = shpPath.find_last_of('.');
    const std::string stem = dot == std::string::npos ? shpPath : shpPath.substr(0, dot);
    bool shpOk = false, shxOk = false;
    const std::string shp = ReadAll(shpPath, shpOk);
    const std::string shx = ReadAll(stem + ".shx", shxOk);
    if (!shpOk || !shxOk)
        return Status(1, W1251("Файлът ") + MessageName(shpOk ? stem + ".shx" : shpPath) +
                             W1251(" не може да бъде отворен."));
    Result<tshpheader> h = ParseShpHeader(shp, shpPath);
    if (!h.ok()) return h.status();
    Result<tshpheader> hx = ParseShpHeader(shx, stem + ".shx");
    if (!hx.ok()) return hx.status();
    std::string out = "filename=" + shpPath + "\r\n";
    HeaderLines(out, shp);
    out += "\r\nindex file\r\n";
    HeaderLines(out, shx);
    out += "\r\n";
    size_t pos = kShpHeaderSize;
    int32_t index = 0;
    Status problem;
    while (pos < shp.size()) {
        // The 8-byte record header and the 4-byte shape type are read before the length is judged.
        if (shp.size() - pos < 12) {
            problem = Status(1, W1251("Непълен запис ") + std::to_string(index + 1));
            break;
        }
        // Lengths are stored in 16-bit words; widening before doubling keeps a large value from
        // overflowing.
        const int64_t content = int64_t(GetBigInt(At(shp, pos + 4))) * 2;
        out += "recnumber =" + std::to_string(GetBigInt(At(shp, pos))) + "\r\n";
        out += "ContentLen=" + std::to_string(content) + "\r\n";
        out += "ShapeType =" + std::to_string(GetLittleInt(At(shp, pos + 8))) + "\r\n";
        // Index entries take 8 bytes each after the header: record 0 is at 100, record 1 at 108.
        // An index that is too short merely drops these two lines.
        const size_t entry = kShpHeaderSize + 8 * static_cast<size_t>(index);
        if (entry + 8 <= shx.size()) {
            out += "Position  =" + std::to_string(int64_t(GetBigInt(At(shx, entry))) * 2) + "\r\n";
            out += "LENGTH    =" + std::to_string(int64_t(GetBigInt(At(shx, entry + 4))) * 2) + "\r\n";
        }
        ++index;
        // Also catches negative lengths. The minimum of 4 guarantees that pos moves forward by at
        // least 12, so the loop ends.
        if (content < 4 || content > static_cast<int64_t>(shp.size() - pos - 8)) {
            problem = Status(1, W1251("Непълен запис ") + std::to_string(index));
            break;
        }
        const size_t c = pos + 8;
        // Moved on before the content is decoded, so that the continue below goes to the next
        // record.
        pos = c + static_cast<size_t>(content);
        // Type, box and the two counts fill 44 bytes; a shorter record, such as a 4-byte null
        // shape, has no counts to read.
        if (content < 44) continue;
        const int32_t parts = GetLittleInt(At(shp, c + 36));
        const int32_t points = GetLittleInt(At(shp, c + 40));
        out += "parts =" + std::to_string(parts) + "\r\n";
        out += "points=" + std::to_string(points) + "\r\n";
        out += "MBR=" + F12(GetDouble(At(shp, c + 4))) + " " + F12(GetDouble(At(shp, c + 12))) + " " +
               F12(GetDouble(At(shp, c + 20))) + " " + F12(GetDouble(At(shp, c + 28))) + "\r\n";
        // One part with five points needs 44 + 4 + 80 = 128 bytes. Longer content is accepted, and
        // the 64-bit sum cannot overflow.
        if (parts < 0 || points < 0 || 44 + 4 * int64_t(parts) + 16 * int64_t(points) > content) {
            problem = Status(1, W1251("Непълен запис ") + std::to_string(index));
            break;
        }
        const size_t base = c + 44 + 4 * static_cast<size_t>(parts);
        tdring ring;
        for (int32_t k = 0; k < points; ++k) {
            const double x = GetDouble(At(shp, base + 16 * static_cast<size_t>(k)));
            const double y = GetDouble(At(shp, base + 16 * static_cast<size_t>(k) + 8));
            char number[16];
            std::snprintf(number, sizeof number, "%3d", k);
            out += std::string(number) + " " + F12(x) + "," + F12(y) + "\r\n";
            ring.push_back({x, y});
        }
        // Negative area means clockwise with y up, printed as TRUE; zero area gives FALSE. A
        // closing point that repeats the first adds nothing to the sum.
        out += std::string("orien=") + (SignedArea2(ring) < 0 ? "TRUE" : "FALSE") + "\r\n";
    }
    // A failed write takes precedence over a damaged record in what is returned.
    Status written = WriteFileReplacing(stem + ".txt", out);
    if (!written.ok()) return written;
    return problem;
}

} // namespace qm
