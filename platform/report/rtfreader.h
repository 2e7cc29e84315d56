// Rich text of report templates: the text of an RTF file as characters that each carry a
// format (font, size, bold, italic, underline and the alignment of their paragraph), with
// the search, replace and cut operations a template needs. Its layout into lines is
// richlayout.h.
//
// The reader takes what a word processor saves for a simple document: paragraphs,
// alignment, bold, italic, underline, font and size, "\uN" and "\'xx" in the file's code
// page (Windows-1251 for Cyrillic fonts and "\ansicpg1251", Latin-1 otherwise); other
// destinations, pictures and binary data are skipped. A file that is not RTF is read as
// plain Windows-1251 text. Qt Core only.
#pragma once

#include "core/result.h"
#include "platform/report/pagestream.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct trichformat {
    std::string font = "Times New Roman";
    double size = 12; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    treportjust align = treportjust::Left; // of the paragraph
    bool operator==(const trichformat&) const = default;
};

// The text: '\n' ends a paragraph (the end of the text ends the last one). Each character
// has an index into formats.
class trichtext {
public:
    QString text;
    std::vector<uint16_t> fmt;
    std::vector<trichformat> formats;

    // Appends a character or text in a format.
    void Append(const QString& s, const trichformat& format);
    int Find(const QString& what, int from = 0, bool caseSensitive = false) const;
    void Remove(int pos, int count);
    // Inserts in the format of the character at pos (of the one before at the end).
    void Insert(int pos, const QString& s);
    // Replaces every occurrence; the replacement takes the format of the first character
    // it replaces. Returns the number replaced.
    int ReplaceAll(const QString& what, const QString& with, bool caseSensitive = false);
    trichtext Mid(int pos, int count) const;
    bool Empty() const { return text.isEmpty(); }
    int Size() const { return int(text.size()); }
};

// Reads an RTF file's bytes. Fails only for a file nested deeper than 100 groups;
// unbalanced braces end the text where the data end.
Result<trichtext> ReadRtf(std::string_view bytes);

} // namespace qm
