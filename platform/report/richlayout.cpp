/*
 * Breaks formatted text into lines that fit a width, then prints a chosen range of them.
 * LayoutRich sums single-character widths once, cuts each paragraph greedily against those sums,
 * and splits a line into pieces of one format. LinesHeight and PrintRichLines take the same lines,
 * first and count, so a caller can measure a range before printing it. Printing borrows the
 * writer's font and Y, gives the font back and leaves Y below the last line.
 */
#include "platform/report/richlayout.h"

#include "core/codepage.h"
#include "platform/report/reportwriter.h"

#include <algorithm>
#include <map>

namespace qm {

// ---------------------------------------------------------------------------------------
// Layout

namespace {

// Underline and alignment are left out: the piece carries the underline, and the offsets of the
// pieces express the alignment.
treportfont ReportFont(const trichformat& f) {
    treportfont r;
    r.name = f.font;
    r.size = f.size;
    r.bold = f.bold;
    r.italic = f.italic;
    return r;
}

std::string Ansi(const QString& s) {
    return Utf8ToWin1251(s.toStdString());
}

struct tword {
    int from, to; // characters [from, to) without the blanks after them
    int next;     // where the next word starts
};

} // namespace

std::vector<trichline> LayoutRich(const trichtext& text, double width, const treportmetrics& metrics) {
    std::vector<trichline> lines;
    const int size = text.Size();
    auto format = [&text](int i) -> const trichformat& { return text.formats[text.fmt[size_t(i)]]; };
    // Widths of single characters (cached per format and character), summed: breaking a
    // line costs no more than the characters it holds.
    std::map<std::pair<uint16_t, char16_t>, double> charWidths;
    // prefix[i] is the width of the characters before i, hence one entry more than there are
    // characters. Widths 0.2, 0.3, 0.2 give 0, 0.2, 0.5, 0.7, so measure(1, 3) is 0.7 - 0.2 = 0.5.
    std::vector<double> prefix(size_t(size) + 1, 0);
    for (int i = 0; i < size; ++i) {
        const auto key = std::make_pair(text.fmt[size_t(i)], text.text[i].unicode());
        auto it = charWidths.find(key);
        if (it == charWidths.end())
            it = charWidths.emplace(key, metrics.TextWidth(ReportFont(format(i)), Ansi(QString(text.text[i])))).first;
        prefix[size_t(i) + 1] = prefix[size_t(i)] + it->second;
    }
    auto measure = [&prefix](int a, int b) { return prefix[size_t(b)] - prefix[size_t(a)]; };
    auto addLine = [&](int a, int b, int paraFormatIndex) {
        trichline line;
        const trichformat& pf = format(paraFormatIndex);
        double asc = 0, height = 0;
        // An empty line has no piece to take its height from, so it gets that of the paragraph's
        // format.
        if (a == b) {
            height = metrics.LineHeight(ReportFont(pf));
            asc = metrics.Ascent(ReportFont(pf));
        }
        double x = 0;
        for (int i = a; i < b;) {
            int j = i;
            while (j < b && text.fmt[size_t(j)] == text.fmt[size_t(i)])
                ++j;
            const treportfont f = ReportFont(format(i));
            trichpiece piece{x, 0, f, format(i).underline, Ansi(text.text.mid(i, j - i))};
            piece.width = metrics.TextWidth(f, piece.text);
            x += piece.width;
            height = std::max(height, metrics.LineHeight(f));
            asc = std::max(asc, metrics.Ascent(f));
            line.pieces.push_back(std::move(piece));
            i = j;
        }
        // With a width of 10 and 6 of text, centring shifts by 2 and right alignment by 4. A
        // negative shift is ignored, so an over-wide line starts at the left edge.
        const double shift = pf.align == treportjust::Center  ? (width - x) / 2
                             : pf.align == treportjust::Right ? width - x
                                                              : 0;
        if (shift > 0)
            for (trichpiece& p : line.pieces)
                p.x += shift;
        line.height = height;
        line.ascent = asc;
        lines.push_back(std::move(line));
    };

    int start = 0;
    while (start < size) {
        int end = int(text.text.indexOf(QLatin1Char('\n'), start));
        if (end < 0) end = size;
        // The newline's own format decides the alignment of its paragraph; a last paragraph
        // without a newline uses its last character.
        const int paraFormat = end < size ? end : std::max(start, end - 1);
        if (start == end) {
            addLine(start, start, std::min(paraFormat, size - 1));
        } else {
            int lineStart = start;
            while (lineStart < end) {
                // Words of the paragraph from lineStart while they fit.
                int i = lineStart, lastFit = -1;
                while (i < end) {
                    int w = i;
                    while (w < end && text.text[w] != QLatin1Char(' '))
                        ++w;
                    // At 0.2 per character and a width of 1.1, "aa bb cc" keeps "aa bb" (1.0) and
                    // breaks before "cc" (1.6).
                    if (measure(lineStart, w) > width && lastFit >= 0) break;
                    if (measure(lineStart, w) > width) {
                        // A word longer than the line: as many characters as fit.
                        int k = lineStart + 1;
                        // k starts one past lineStart, so at least one character is taken even if
                        // it is wider than the line.
                        while (k < w && measure(lineStart, k + 1) <= width)
                            ++k;
                        lastFit = k;
                        i = k;
                        break;
                    }
                    lastFit = w;
                    while (w < end && text.text[w] == QLatin1Char(' '))
                        ++w;
                    i = w;
                }
                if (lastFit < 0) lastFit = end;
                addLine(lineStart, lastFit, paraFormat);
                // lastFit equals lineStart when the line opens with a blank and no word after it
                // fits; going one character on keeps the loop from standing still.
                int next = std::max(lastFit, lineStart + 1);
                while (next < end && text.text[next] == QLatin1Char(' '))
                    ++next;
                lineStart = std::min(next, end);
            }
        }
        // A closing newline adds no empty line, since start then equals size.
        start = end + 1;
    }
    return lines;
}

double LinesHeight(const std::vector<trichline>& lines, size_t first, size_t count) {
    double h = 0;
    // Tested as a difference because first + count could wrap around with the default SIZE_MAX.
    for (size_t i = first; i < lines.size() && i - first < count; ++i)
        h += lines[i].height;
    return h;
}

void PrintRichLines(treportwriter& writer, const std::vector<trichline>& lines, double left, size_t first,
                    size_t count) {
    const treportfont kept = writer.font;
    for (size_t i = first; i < lines.size() && i - first < count; ++i) {
        const trichline& line = lines[i];
        const double top = writer.Y, baseline = top + line.ascent;
        // The writer's single texts stand on the cursor's Y.
        writer.Y = baseline;
        for (const trichpiece& p : line.pieces) {
            writer.font = p.font;
            writer.PrintLeft(p.text, left + p.x);
            if (p.underline) writer.Line(left + p.x, baseline + 0.05, left + p.x + p.width, baseline + 0.05, 0.5);
        }
        writer.Y = top + line.height;
    }
    writer.font = kept;
}

} // namespace qm
