/*
 * Turns a document description into RTF text and writes files by way of a temporary. RtfText emits
 * the header tables, the page set-up, the page header and footer, then the body blocks in order,
 * each through a helper that appends to one output string. Each helper starts its paragraphs with
 * a formatting reset, so blocks do not depend on what came before them. Table widths are fitted to
 * the page width that RtfText works out from the margins. The file functions touch the disk only
 * once the whole text is in memory.
 */
#include "platform/richtext/rtfwriter.h"

#include "core/codepage.h"
#include "core/filehelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace qm {

namespace {

constexpr int kA4Short = 11906; // twips
constexpr int kA4Long = 16838;

// Escapes the three characters that are RTF syntax and keeps the output 7-bit. A line feed becomes
// "\line" rather than "\par", so the text stays one paragraph with one alignment.
void AppendText(std::string& out, const std::string& text) {
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '\n') {
            out += "\\line ";
        } else if (ch == '\r') {
            // CR LF pairs of the report texts: the LF makes the break.
        } else if (ch == '\t') {
            out += "\\tab ";
        } else if (ch == '\\' || ch == '{' || ch == '}') {
            out += '\\';
            out += ch;
        } else if (byte < 0x80) {
            out += ch;
        } else {
            const char32_t code = Win1251ToUnicode(byte);
            // \uN takes a signed 16-bit number; the byte stands for it where \u is unknown.
            const int n = code > 0x7FFF ? static_cast<int>(code) - 0x10000 : static_cast<int>(code);
            char buf[24];
            std::snprintf(buf, sizeof buf, "\\u%d\\'%02x", n, byte);
            out += buf;
        }
    }
}

const char* AlignWord(trtfalign align) {
    switch (align) {
    case trtfalign::Center:
        return "\\qc";
    case trtfalign::Right:
        return "\\qr";
    case trtfalign::Left:
        break;
    }
    return "\\ql";
}

// Leaves the paragraph open: the caller ends it with "\par" or "\cell". "\pard\plain" clears
// earlier settings, so "\intbl" and the alignment have to follow it.
void AppendParagraph(std::string& out, const trtfparagraph& p, int defaultSize, bool inTable) {
    out += "\\pard\\plain";
    if (inTable) out += "\\intbl";
    out += AlignWord(p.align);
    // "\fs" counts half-points, so 10 points become "\fs20".
    out += "\\f0\\fs" + std::to_string((p.size > 0 ? p.size : defaultSize) * 2);
    if (p.bold) out += "\\b";
    // This space ends the last control word; without it a text starting with a digit would be read
    // as part of the font size.
    out += ' ';
    AppendText(out, p.text);
    // The 1 is only the stored result, shown until the reader updates the field.
    if (p.pageNumber) out += "{\\field{\\*\\fldinst PAGE }{\\fldrslt 1}}";
}

// Each side is stated, also when absent. A width of 15 twips is three quarters of a point, and
// colour 1 is the black of the colour table.
void AppendBorders(std::string& out, uint8_t sides) {
    static const struct {
        uint8_t side;
        const char* word;
    } kSides[] = {{kRtfTop, "\\clbrdrt"}, {kRtfLeft, "\\clbrdrl"}, {kRtfBottom, "\\clbrdrb"}, {kRtfRight, "\\clbrdrr"}};
    for (const auto& s : kSides) {
        out += s.word;
        out += (sides & s.side) ? "\\brdrs\\brdrw15\\brdrcf1" : "\\brdrnone";
    }
}

struct towner {
    int row = -1, col = -1;
};

// Works in three steps: column edges, then a map of which cell owns each grid place, then the
// rows. A table without columns or rows writes nothing.
void AppendTable(std::string& out, const trtftable& t, int defaultSize, int pageTwips) {
    const int cols = static_cast<int>(t.widths.size());
    if (cols == 0 || t.rows.empty()) return;
    // Column edges in twips, scaled down together when the table is wider than the page.
    long total = 0;
    for (const int w : t.widths)
        total += PixelsToTwips(std::max(w, 1));
    // With 72-point margins an upright A4 page leaves 9026 twips. Two columns of 400 pixels need
    // 12000, so their edges land at 4513 and 9026.
    const double scale = total > pageTwips ? static_cast<double>(pageTwips) / static_cast<double>(total) : 1.0;
    std::vector<int> edge(static_cast<size_t>(cols) + 1, 0);
    long run = 0;
    for (int c = 0; c < cols; ++c) {
        run += PixelsToTwips(std::max(t.widths[static_cast<size_t>(c)], 1));
        // The running sum is rounded, not each width, so rounding errors do not pile up and the
        // last edge meets the page limit.
        edge[static_cast<size_t>(c) + 1] = static_cast<int>(static_cast<double>(run) * scale + 0.5);
    }

    // Which cell covers each grid place.
    const int rows = static_cast<int>(t.rows.size());
    std::vector<towner> owner(static_cast<size_t>(rows * cols));
    // Static because cellAt returns a reference to it, and emitted keeps a pointer to it.
    static const trtfcell kEmpty;
    auto cellAt = [&](int r, int c) -> const trtfcell& {
        const auto& cells = t.rows[static_cast<size_t>(r)].cells;
        return c < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(c)] : kEmpty;
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            towner& o = owner[static_cast<size_t>(r * cols + c)];
            // Places are visited row by row, so a place already owned lies under an earlier merge
            // and its own cell is dropped. A 2 by 2 merge at the top left of three columns takes
            // places 0, 1, 3 and 4.
            if (o.row >= 0) continue;
            const trtfcell& cell = cellAt(r, c);
            // Spans are cut to the grid, and zero or negative ones count as 1, which keeps the
            // writes below inside owner.
            const int cs = std::clamp(cell.colSpan, 1, cols - c);
            const int rs = std::clamp(cell.rowSpan, 1, rows - r);
            for (int dr = 0; dr < rs; ++dr)
                for (int dc = 0; dc < cs; ++dc) {
                    towner& covered = owner[static_cast<size_t>((r + dr) * cols + c + dc)];
                    if (covered.row < 0) covered = {r, c};
                }
        }

    const int size = t.fontSize > 0 ? t.fontSize : defaultSize;
    for (int r = 0; r < rows; ++r) {
        const trtfrow& row = t.rows[static_cast<size_t>(r)];
        out += "\\trowd\\trgaph0\\trleft0\\trpaddl30\\trpaddr30\\trpaddfl3\\trpaddfr3";
        if (row.heading) out += "\\trhdr";
        out += '\n';
        struct temit {
            const trtfcell* cell;
            bool continued;
        };
        // RTF wants all cell definitions of a row before the cell contents, so the cells are
        // remembered here and their texts written in a second pass. The number of "\cellx" and
        // "\cell" must agree.
        std::vector<temit> emitted;
        for (int c = 0; c < cols; ++c) {
            const towner o = owner[static_cast<size_t>(r * cols + c)];
            if (o.col != c) continue; // inside a horizontal merge
            const trtfcell& start = cellAt(o.row, o.col);
            const int cs = std::clamp(start.colSpan, 1, cols - c);
            const int rs = std::clamp(start.rowSpan, 1, rows - o.row);
            const bool continued = o.row < r;
            // Unlike a horizontal merge, a vertical one needs a cell in every row: the first is
            // marked "\clvmgf", those below "\clvmrg" with an empty text.
            if (rs > 1) out += continued ? "\\clvmrg" : "\\clvmgf";
            out += "\\clvertalt";
            // In a table without borders a cell with all four sides, the default, counts as not
            // asking for a frame. A cell set to kRtfTop alone still gets its top line.
            AppendBorders(out, t.borders || start.borders != kRtfAllSides ? start.borders : 0);
            if (start.shaded) out += "\\clcbpat2";
            // The right edge of the whole merge: a cell at column 0 spanning two columns uses edge
            // 2.
            out += "\\cellx" + std::to_string(edge[static_cast<size_t>(c + cs)]) + '\n';
            emitted.push_back({&start, continued});
        }
        for (const temit& e : emitted) {
            trtfparagraph p;
            if (!e.continued) {
                p.text = e.cell->text;
                p.bold = e.cell->bold;
            }
            p.align = e.cell->align;
            p.size = size;
            AppendParagraph(out, p, defaultSize, true);
            out += "\\cell\n";
        }
        out += "\\row\n";
    }
    // Resets the paragraph state so that what follows is not taken as part of the table.
    out += "\\pard\\plain\n";
}

void AppendPicture(std::string& out, const trtfpicture& picture) {
    static const char* const kHex = "0123456789abcdef";
    // RTF wants the size in twips, 1440 to the inch: 5.08 cm gives 2880.
    const auto twips = [](double cm) { return std::to_string(std::lround(cm / 2.54 * 1440)); };
    out += "\\pard\\plain";
    out += picture.align == trtfalign::Center ? "\\qc" : picture.align == trtfalign::Right ? "\\qr" : "\\ql";
    out += "{\\pict\\pngblip\\picwgoal" + twips(picture.widthCm) + "\\pichgoal" + twips(picture.heightCm) + "\n";
    size_t column = 0;
    for (const char byte : picture.png) {
        // Unsigned, because a negative char would shift to a negative index into the digits. The
        // line break after every 64 bytes only keeps lines short; readers skip it in hex data.
        const auto b = static_cast<unsigned char>(byte);
        out += kHex[b >> 4];
        out += kHex[b & 15];
        if (++column == 64) {
            out += '\n';
            column = 0;
        }
    }
    out += "}\\par\n";
}

} // namespace

std::string RtfText(const trtfdocument& d) {
    std::string out;
    out.reserve(4096);
    out += "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n";
    out += "{\\fonttbl{\\f0\\fswiss\\fcharset204 ";
    AppendText(out, d.fontName);
    out += ";}}\n";
    // The empty first entry is colour 0, the automatic one. That makes black number 1, used by the
    // borders, and the light grey number 2, used by shaded cells.
    out += "{\\colortbl;\\red0\\green0\\blue0;\\red240\\green240\\blue240;}\n";
    const int width = d.landscape ? kA4Long : kA4Short;
    const int height = d.landscape ? kA4Short : kA4Long;
    out += "\\paperw" + std::to_string(width) + "\\paperh" + std::to_string(height);
    out += "\\margl" + std::to_string(PointsToTwips(d.marginLeft)) + "\\margr" +
           std::to_string(PointsToTwips(d.marginRight));
    out += "\\margt" + std::to_string(PointsToTwips(d.marginTop)) + "\\margb" +
           std::to_string(PointsToTwips(d.marginBottom));
    if (d.landscape) out += "\\landscape";
    // Page size and margins are repeated as section properties, with the same values as for the
    // document.
    out += "\n\\sectd";
    if (d.landscape) out += "\\lndscpsxn";
    out += "\\pgwsxn" + std::to_string(width) + "\\pghsxn" + std::to_string(height);
    out += "\\marglsxn" + std::to_string(PointsToTwips(d.marginLeft)) + "\\margrsxn" +
           std::to_string(PointsToTwips(d.marginRight));
    out += "\\margtsxn" + std::to_string(PointsToTwips(d.marginTop)) + "\\margbsxn" +
           std::to_string(PointsToTwips(d.marginBottom));
    out += "\\headery" + std::to_string(PointsToTwips(d.headerDistance)) + "\\footery" +
           std::to_string(PointsToTwips(d.footerDistance)) + '\n';
    if (!d.header.empty()) {
        out += "{\\header ";
        for (const trtfparagraph& p : d.header) {
            AppendParagraph(out, p, d.fontSize, false);
            out += "\\par\n";
        }
        out += "}\n";
    }
    if (!d.footer.empty()) {
        out += "{\\footer ";
        for (const trtfparagraph& p : d.footer) {
            AppendParagraph(out, p, d.fontSize, false);
            out += "\\par\n";
        }
        out += "}\n";
    }
    const int pageTwips = width - PointsToTwips(d.marginLeft) - PointsToTwips(d.marginRight);
    for (const trtfblock& b : d.body) {
        if (const auto* p = std::get_if<trtfparagraph>(&b)) {
            AppendParagraph(out, *p, d.fontSize, false);
            out += "\\par\n";
        } else if (const auto* t = std::get_if<trtftable>(&b)) {
            AppendTable(out, *t, d.fontSize, pageTwips);
        } else if (const auto* s = std::get_if<trtfspace>(&b)) {
            for (int i = 0; i < s->lines; ++i)
                out += "\\pard\\plain\\f0\\fs" + std::to_string(d.fontSize * 2) + "\\par\n";
        } else if (const auto* picture = std::get_if<trtfpicture>(&b)) {
            AppendPicture(out, *picture);
        } else if (std::holds_alternative<trtfpagebreak>(b)) {
            out += "\\pard\\plain\\page\n";
        }
    }
    out += "}\n";
    return out;
}

// The target is replaced only after the temporary is completely written, so a failure before that
// leaves the old file as it was. Each failure returns the same message.
Status WriteTextFileAtomically(const std::string& path, const std::string& bytes) {
    const std::string failed = W1251("Файлът не може да бъде записан: ") + MessageName(path);
    RemoveStaleTempFiles(path);
    const std::string temp = TempFileName(path);
    if (temp.empty()) return Status(1, failed);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return Status(1, failed);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the test because buffered bytes may reach the disk only now; the
        // destructor would hide that error.
        out.close();
        if (!out) {
            DeleteFileIfExists(temp);
            return Status(1, failed);
        }
    }
    if (!CommitTempFile(temp, path)) {
        DeleteFileIfExists(temp);
        return Status(1, failed);
    }
    return Status();
}

Status WriteRtfFile(const std::string& path, const trtfdocument& document) {
    return WriteTextFileAtomically(path, RtfText(document));
}

} // namespace qm
