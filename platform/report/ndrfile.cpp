/*
 * Turns a page stream into one string of bytes and back, and puts finished bytes on disk. NdrBytes
 * appends the fields with the Put helpers; ReadNdrBytes and ReadItem take them off in the same
 * order through a treader, so a change of field, width or order must be made on both sides, with
 * kVersion raised. Reading stops at the first value out of range and returns no partial pages.
 * WriteReportFile knows nothing of the format.
 */
#include "platform/report/ndrfile.h"

#include "core/codepage.h"
#include "core/filehelpers.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qm {

namespace {

constexpr std::string_view kMagic{"QMNDR\x1A", 6};
// The reader accepts this value alone, so raising it makes files with the old number refused.
constexpr uint16_t kVersion = 1;
constexpr uint32_t kMaxString = 16u << 20;
constexpr double kMaxCoord = 1000;
// The smallest item: kind, 4 coordinates, just, shade, border, pen, empty name, size,
// style, empty text.
constexpr size_t kMinItemBytes = 1 + 4 * 8 + 3 + 8 + 4 + 8 + 1 + 4;

void PutU8(std::string& out, uint8_t v) {
    out += char(v);
}
void PutU16(std::string& out, uint16_t v) {
    out += char(v & 0xFF);
    out += char(v >> 8);
}
// Shifting the value instead of copying its memory keeps the byte order independent of the
// machine: 258 is written as 02 01 00 00.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}
// The bit pattern is stored, not a decimal text, so a double comes back exactly as it was.
void PutF64(std::string& out, double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i)
        out += char((bits >> (8 * i)) & 0xFF);
}
void PutStr(std::string& out, std::string_view s) {
    PutU32(out, uint32_t(s.size()));
    out += s;
}

// A cursor over bytes it does not own; they must outlive it. Each read checks Left() first and
// returns false when the bytes run out or a value is refused. A failed read may already have moved
// the cursor, so the caller has to give up rather than try again.
class treader {
public:
    explicit treader(std::string_view bytes) : bytes_(bytes) {}
    size_t Left() const { return bytes_.size() - pos_; }
    bool U8(uint8_t& v) {
        if (Left() < 1) return false;
        v = uint8_t(bytes_[pos_++]);
        return true;
    }
    bool U16(uint16_t& v) {
        if (Left() < 2) return false;
        // The casts to uint8_t come before the shift because char may be signed: a byte of 0x80 or
        // more would otherwise spread its sign over the other bits.
        v = uint16_t(uint8_t(bytes_[pos_]) | (uint8_t(bytes_[pos_ + 1]) << 8));
        pos_ += 2;
        return true;
    }
    bool U32(uint32_t& v) {
        if (Left() < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(uint8_t(bytes_[pos_ + size_t(i)])) << (8 * i);
        pos_ += 4;
        return true;
    }
    // The limit is inclusive and applies to the magnitude only, so callers that need a positive or
    // non-negative value test the sign themselves.
    bool F64(double& v, double limit) {
        if (Left() < 8) return false;
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= uint64_t(uint8_t(bytes_[pos_ + size_t(i)])) << (8 * i);
        pos_ += 8;
        v = std::bit_cast<double>(bits);
        return std::isfinite(v) && std::fabs(v) <= limit;
    }
    bool Str(std::string& s) {
        uint32_t n = 0;
        // The length is compared with what is left before assign, so a damaged length cannot cause
        // a huge allocation.
        if (!U32(n) || n > kMaxString || n > Left()) return false;
        s.assign(bytes_.substr(pos_, n));
        pos_ += n;
        return true;
    }
    // Gives a view into the source bytes, not a copy.
    bool Bytes(std::string_view& s, size_t n) {
        if (n > Left()) return false;
        s = bytes_.substr(pos_, n);
        pos_ += n;
        return true;
    }

private:
    std::string_view bytes_;
    // Never passes bytes_.size(), which keeps the unsigned subtraction in Left() from wrapping.
    size_t pos_ = 0;
};

// Page 0 stands for damage outside any page, and the message then leaves the page out.
Status Damaged(std::string_view fileName, int page) {
    std::string text = W1251("Файлът ") + MessageName(fileName) + W1251(" е повреден");
    if (page > 0) text += W1251(" (страница ") + std::to_string(page) + ")";
    return Status(1, text + W1251(" и не може да бъде показан."));
}

// Reads the fields in the order NdrBytes writes them. On false the item is partly filled, and
// ReadNdrBytes drops it together with all pages read so far.
bool ReadItem(treader& r, treportitem& it) {
    uint8_t kind = 0, just = 0, shade = 0, border = 0, style = 0;
    // The range is tested before the cast, so RenderPage's switch never meets a kind outside its
    // four cases from a file.
    if (!r.U8(kind) || kind < 1 || kind > 4) return false;
    it.kind = titemkind(kind);
    if (!r.F64(it.x, kMaxCoord) || !r.F64(it.y, kMaxCoord) || !r.F64(it.x2, kMaxCoord) || !r.F64(it.y2, kMaxCoord))
        return false;
    if (!r.U8(just) || just > 2 || !r.U8(shade) || shade > 100 || !r.U8(border) || border > 1) return false;
    it.just = treportjust(just);
    it.shade = shade;
    it.border = border != 0;
    if (!r.F64(it.pen, 100) || it.pen < 0) return false;
    if (!r.Str(it.font.name)) return false;
    if (!r.F64(it.font.size, 500) || it.font.size <= 0) return false;
    // Two bits are in use: 1 is bold, 2 is italic, 3 is both.
    if (!r.U8(style) || style > 3) return false;
    it.font.bold = (style & 1) != 0;
    it.font.italic = (style & 2) != 0;
    return r.Str(it.text);
}

} // namespace

std::string NdrBytes(const tpagestream& pages) {
    std::string out;
    out += kMagic;
    PutU16(out, kVersion);
    PutF64(out, pages.width);
    PutF64(out, pages.height);
    PutStr(out, pages.title);
    PutU32(out, uint32_t(pages.pages.size()));
    for (const treportpage& p : pages.pages) {
        PutU32(out, uint32_t(p.items.size()));
        for (const treportitem& it : p.items) {
            PutU8(out, uint8_t(it.kind));
            PutF64(out, it.x);
            PutF64(out, it.y);
            PutF64(out, it.x2);
            PutF64(out, it.y2);
            PutU8(out, uint8_t(it.just));
            PutU8(out, it.shade);
            PutU8(out, it.border ? 1 : 0);
            PutF64(out, it.pen);
            PutStr(out, it.font.name);
            PutF64(out, it.font.size);
            PutU8(out, uint8_t((it.font.bold ? 1 : 0) | (it.font.italic ? 2 : 0)));
            PutStr(out, it.text);
        }
    }
    return out;
}

Result<tpagestream> ReadNdrBytes(std::string_view bytes, std::string_view fileName) {
    treader r(bytes);
    std::string_view magic;
    uint16_t version = 0;
    // The tests run left to right, each relying on the bytes the one before has consumed. A short
    // file, a wrong magic and another version share one message.
    if (!r.Bytes(magic, kMagic.size()) || magic != kMagic || !r.U16(version) || version != kVersion)
        return Status(1, W1251("Файлът ") + MessageName(fileName) + W1251(" не е отчет (.ndr)."));
    tpagestream out;
    uint32_t pageCount = 0;
    // Every page takes at least the 4 bytes of its item count, so 40 bytes left allow 10 pages at
    // most. This bounds the reserve below by the real size of the file.
    if (!r.F64(out.width, kMaxCoord) || out.width <= 0 || !r.F64(out.height, kMaxCoord) || out.height <= 0 ||
        !r.Str(out.title) || !r.U32(pageCount) || pageCount > r.Left() / 4)
        return Damaged(fileName, 0);
    out.pages.reserve(pageCount);
    for (uint32_t p = 0; p < pageCount; ++p) {
        uint32_t itemCount = 0;
        // The same bound for items, which take at least 61 bytes each: with 610 bytes left, a
        // count of 11 is refused.
        if (!r.U32(itemCount) || itemCount > r.Left() / kMinItemBytes) return Damaged(fileName, int(p) + 1);
        treportpage page;
        page.items.reserve(itemCount);
        for (uint32_t i = 0; i < itemCount; ++i) {
            treportitem it;
            if (!ReadItem(r, it)) return Damaged(fileName, int(p) + 1);
            page.items.push_back(std::move(it));
        }
        out.pages.push_back(std::move(page));
    }
    // Surplus bytes are reported against the last page, or without a page when there are none.
    if (r.Left() != 0) return Damaged(fileName, int(pageCount));
    return out;
}

Status WriteReportFile(const std::string& path, std::string_view bytes) {
    namespace fs = std::filesystem;
    const std::string shown = MessageName(path);
    const fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    // A bare file name has an empty parent and means the current folder, so it is not tested. The
    // error_code form reports trouble as false instead of throwing.
    if (!folder.empty() && !fs::is_directory(folder, ec))
        return Status(1, W1251("Папката на файла ") + shown + W1251(" не съществува."));
    const std::string temp = TempFileName(path);
    if (temp.empty()) return Status(1, W1251("Файлът ") + shown + W1251(" не може да бъде записан."));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (out) out.write(bytes.data(), std::streamsize(bytes.size()));
        // Closing flushes the last buffered bytes, so the stream is tested only afterwards; a full
        // disk may show up only here. A failed open is caught by the same test.
        out.close();
        if (!out) {
            std::remove(temp.c_str());
            return Status(1, W1251("Файлът ") + shown + W1251(" не може да бъде записан."));
        }
    }
    // Up to here only the temporary file has been touched, so each failure path just removes it.
    if (!CommitTempFile(temp, path)) {
        std::remove(temp.c_str());
        return Status(1, W1251("Файлът ") + shown + W1251(" не може да бъде записан."));
    }
    return Status();
}

Status WriteNdrFile(const tpagestream& pages, const std::string& path) {
    return WriteReportFile(path, NdrBytes(pages));
}

Result<tpagestream> ReadNdrFile(const std::string& path) {
    // Binary mode matters: in text mode Windows would translate line ends and take the 0x1A of the
    // magic as the end of the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) return Status(1, W1251("Файлът ") + MessageName(path) + W1251(" не може да бъде отворен."));
    std::ostringstream buf;
    buf << in.rdbuf();
    // The temporary string lives until the call returns, and the result holds its own copies of
    // the texts. An empty file arrives as no bytes and is refused as not being a report.
    return ReadNdrBytes(buf.str(), path);
}

} // namespace qm
