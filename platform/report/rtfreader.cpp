/*
 * Turns RTF bytes, or plain Windows-1251 text, into a string with one format index per character,
 * and offers edits that keep the two in step. ReadRtf chooses the path by the opening bytes. For
 * RTF, treader walks the data once with a current tstate, saved at '{' and restored at '}';
 * control words change it or add text, and Char sends a character to the font table, drops it or
 * appends it. A font must be defined before it is selected, as UseFont looks it up at once.
 */
#include "platform/report/rtfreader.h"

#include "core/codepage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>

namespace qm {

// ---------------------------------------------------------------------------------------
// The text

void trichtext::Append(const QString& s, const trichformat& format) {
    if (s.isEmpty()) return;
    // Equal formats share one entry. The index is held to 16 bits, so beyond 65536 formats the
    // rest use entry 0xFFFF, which exists by then.
    auto it = std::find(formats.begin(), formats.end(), format);
    size_t index = size_t(it - formats.begin());
    if (it == formats.end()) {
        formats.push_back(format);
        index = formats.size() - 1;
    }
    text += s;
    fmt.insert(fmt.end(), size_t(s.size()), uint16_t(std::min<size_t>(index, 0xFFFF)));
}

int trichtext::Find(const QString& what, int from, bool caseSensitive) const {
    // An empty pattern would match at any position and keep ReplaceAll from ending.
    if (what.isEmpty()) return -1;
    return int(text.indexOf(what, from, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive));
}

void trichtext::Remove(int pos, int count) {
    pos = std::clamp(pos, 0, Size());
    // pos is clamped first because the room for count depends on it: with 10 characters, pos 8 and
    // count 5 remove 2.
    count = std::clamp(count, 0, Size() - pos);
    text.remove(pos, count);
    fmt.erase(fmt.begin() + pos, fmt.begin() + pos + count);
}

void trichtext::Insert(int pos, const QString& s) {
    if (s.isEmpty()) return;
    pos = std::clamp(pos, 0, Size());
    if (formats.empty()) formats.push_back({});
    // New text takes the format of the character at pos, or of the last one when added at the end.
    // In an empty text it takes index 0, which is why formats must hold an entry by now.
    const uint16_t f = fmt.empty() ? 0 : fmt[size_t(pos < Size() ? pos : pos - 1)];
    text.insert(pos, s);
    fmt.insert(fmt.begin() + pos, size_t(s.size()), f);
}

int trichtext::ReplaceAll(const QString& what, const QString& with, bool caseSensitive) {
    int n = 0;
    for (int pos = Find(what, 0, caseSensitive); pos >= 0; pos = Find(what, pos + int(with.size()), caseSensitive)) {
        // Read before the removal, so the replacement keeps the format of the match's first
        // character; Insert would use the one after the match. The search goes on behind the
        // inserted text, so replacing "a" by "aa" ends.
        const uint16_t f = fmt[size_t(pos)];
        Remove(pos, int(what.size()));
        text.insert(pos, with);
        fmt.insert(fmt.begin() + pos, size_t(with.size()), f);
        ++n;
    }
    return n;
}

trichtext trichtext::Mid(int pos, int count) const {
    pos = std::clamp(pos, 0, Size());
    count = std::clamp(count, 0, Size() - pos);
    trichtext r;
    // The whole format list is copied, used or not, so the indexes in fmt stay valid without
    // renumbering.
    r.formats = formats;
    r.text = text.mid(pos, count);
    r.fmt.assign(fmt.begin() + pos, fmt.begin() + pos + count);
    return r;
}

// ---------------------------------------------------------------------------------------
// The reader

namespace {

constexpr int kMaxDepth = 100;

const std::array<QChar, 256>& Cp1251() {
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const QString s = QString::fromStdString(Win1251ToUtf8(std::string(1, char(b))));
            t[size_t(b)] = s.isEmpty() ? QChar(b) : s[0];
        }
        return t;
    }();
    return table;
}

// Without Cyrillic a byte is its own character code: 0xC0 gives U+00C0, but U+0410 with Cyrillic.
QChar Decode(uint8_t b, bool cyrillic) {
    return cyrillic ? Cp1251()[b] : QChar(b);
}

// Destinations whose text is not part of the document.
bool SkippedDestination(std::string_view word) {
    static const std::set<std::string_view> words = {
        "colortbl",
        "stylesheet",
        "info",
        "pict",
        "object",
        "header",
        "footer",
        "headerl",
        "headerr",
        "headerf",
        "footerl",
        "footerr",
        "footerf",
        "fldinst",
        "xe",
        "tc",
        "bkmkstart",
        "bkmkend",
        "nonshppict",
        "shppict",
        "listtable",
        "listoverridetable",
        "revtbl",
        "rsidtbl",
        "generator",
        "themedata",
        "colorschememapping",
        "datastore",
        "latentstyles",
        "pgdsctbl",
        "filetbl",
        "footnote",
        "annotation",
        "atnid",
        "atnauthor",
        "xmlnstbl",
        "mmathPr",
        "sp",
        "sn",
        "sv",
        "shpinst",
        "template",
    };
    return words.count(word) != 0;
}

struct tstate {
    trichformat f;
    bool skip = false;
    bool fontTable = false;
    bool cyrillic = false;
    int uc = 1;
};

class treader {
public:
    explicit treader(std::string_view data) : d_(data) {}

    Result<trichtext> Run() {
        std::vector<tstate> stack;
        tstate st;
        st.cyrillic = false;
        while (p_ < d_.size()) {
            const char c = d_[p_];
            if (c == '{') {
                ++p_;
                // 100 open groups are allowed; the 101st ends the reading with an error.
                if (stack.size() >= size_t(kMaxDepth))
                    return Status(1, W1251("Файлът не е четим RTF: твърде дълбоко влагане."));
                // The outer state is saved before StartGroup may set skip, so the skipping ends
                // with this group.
                stack.push_back(st);
                StartGroup(st);
            } else if (c == '}') {
                ++p_;
                if (!stack.empty()) {
                    // The last font entry may lack its ';', and FinishFont needs fontTable from
                    // the inner state, so it runs before the restore. A '}' without a partner is
                    // ignored.
                    FinishFont(st);
                    st = stack.back();
                    stack.pop_back();
                }
            } else if (c == '\\') {
                ControlWord(st);
            } else {
                ++p_;
                // Bare line breaks in RTF are not text; paragraphs come from control words.
                if (c == '\r' || c == '\n') continue;
                Char(st, Decode(uint8_t(c), st.cyrillic));
            }
        }
        return out_;
    }

private:
    std::string_view d_;
    size_t p_ = 0;
    trichtext out_;
    bool ansi1251_ = false;
    std::map<int, std::pair<std::string, bool>> fonts_; // number -> name, Cyrillic
    int defaultFont_ = 0;
    int tableFont_ = -1;
    bool tableCyrillic_ = false;
    std::string tableName_;

    void StartGroup(tstate& st) {
        // A group opening with "\*" or a known destination is skipped whole.
        if (p_ + 1 < d_.size() && d_[p_] == '\\' && d_[p_ + 1] == '*') {
            st.skip = true;
            p_ += 2;
            return;
        }
        if (p_ < d_.size() && d_[p_] == '\\') {
            size_t q = p_ + 1;
            while (q < d_.size() && std::isalpha(uint8_t(d_[q])))
                ++q;
            const std::string_view word = d_.substr(p_ + 1, q - p_ - 1);
            if (SkippedDestination(word)) st.skip = true;
        }
    }

    void FinishFont(tstate& st) {
        if (!st.fontTable || tableFont_ < 0) return;
        std::string name = tableName_;
        while (!name.empty() && (name.back() == ';' || name.back() == ' '))
            name.pop_back();
        fonts_[tableFont_] = {name, tableCyrillic_};
        // Marks the entry as stored, so a '}' after the ';' does not store it again with an empty
        // name.
        tableFont_ = -1;
        tableName_.clear();
        tableCyrillic_ = false;
    }

    void Char(tstate& st, QChar ch) {
        // Tested before skip, because "\fonttbl" sets both and its text holds the font names.
        if (st.fontTable) {
            if (ch == QLatin1Char(';')) {
                FinishFont(st);
            } else if (tableFont_ >= 0) {
                tableName_ += QString(ch).toStdString();
            }
            return;
        }
        if (st.skip) return;
        out_.Append(QString(ch), st.f);
    }

    // Skips what follows a "\uN": uc characters, a "\'xx" or a control word counting as one.
    void SkipFallback(int count) {
        while (count > 0 && p_ < d_.size()) {
            const char c = d_[p_];
            if (c == '{' || c == '}') return;
            if (c == '\\') {
                if (p_ + 1 < d_.size() && d_[p_ + 1] == '\'') {
                    p_ = std::min(d_.size(), p_ + 4);
                } else {
                    size_t q = p_ + 1;
                    while (q < d_.size() && std::isalpha(uint8_t(d_[q])))
                        ++q;
                    // A symbol such as "\~" has no letters, so its one character is stepped over
                    // here.
                    if (q == p_ + 1) ++q;
                    while (q < d_.size() && (d_[q] == '-' || std::isdigit(uint8_t(d_[q]))))
                        ++q;
                    if (q < d_.size() && d_[q] == ' ') ++q;
                    p_ = q;
                }
            } else if (c == '\r' || c == '\n') {
                ++p_;
                continue;
            } else {
                ++p_;
            }
            --count;
        }
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    void ControlWord(tstate& st) {
        ++p_; // the backslash
        if (p_ >= d_.size()) return;
        const char c = d_[p_];
        if (!std::isalpha(uint8_t(c))) {
            ++p_;
            switch (c) {
            case '\'': {
                // Two hex digits form one byte: "\'c0" gives 12 * 16 + 0 = 192. A pair with a bad
                // digit is consumed and gives no character.
                if (p_ + 1 < d_.size()) {
                    const int h = Hex(d_[p_]), l = Hex(d_[p_ + 1]);
                    p_ += 2;
                    if (h >= 0 && l >= 0) Char(st, Decode(uint8_t(h * 16 + l), st.cyrillic));
                } else {
                    p_ = d_.size();
                }
                break;
            }
            case '\\':
            case '{':
            case '}':
                Char(st, QLatin1Char(c));
                break;
            case '~':
                Char(st, QLatin1Char(' '));
                break;
            case '_':
                Char(st, QLatin1Char('-'));
                break;
            case '\r':
            case '\n':
                Paragraph(st);
                break;
            default:
                break; // "\-", "\|", "\:" and the like
            }
            return;
        }
        const size_t start = p_;
        while (p_ < d_.size() && std::isalpha(uint8_t(d_[p_])) && p_ - start < 32)
            ++p_;
        const std::string word(d_.substr(start, p_ - start));
        bool hasParam = false;
        long long param = 0;
        bool negative = false;
        if (p_ < d_.size() && d_[p_] == '-') {
            negative = true;
            ++p_;
        }
        int digits = 0;
        while (p_ < d_.size() && std::isdigit(uint8_t(d_[p_]))) {
            // Digits after the tenth are read but not used, so param cannot overflow: 99999999999
            // becomes 9999999999 and is clamped to 2147483647 below.
            if (digits < 10) param = param * 10 + (d_[p_] - '0');
            ++digits;
            ++p_;
            hasParam = true;
        }
        if (negative) param = -param;
        // One blank ends the control word and belongs to it; a second one is text.
        if (p_ < d_.size() && d_[p_] == ' ') ++p_;
        const int n = int(std::clamp<long long>(param, -2147483647, 2147483647));

        // Handled ahead of the other words and in any state, so that braces inside the data are
        // not taken for groups. Comparing with the bytes left avoids an overflowing sum.
        if (word == "bin") {
            // Binary data: skipped, never read past the end.
            const size_t count = hasParam && param > 0 ? size_t(param) : 0;
            p_ = count > d_.size() - p_ ? d_.size() : p_ + count;
            return;
        }
        if (word == "fonttbl") {
            st.fontTable = true;
            st.skip = true;
            return;
        }
        // Inside the font table "\f" defines a font instead of selecting one, and words other than
        // it and "\fcharset" have no effect.
        if (st.fontTable) {
            if (word == "f" && hasParam) {
                tableFont_ = n;
                tableName_.clear();
                tableCyrillic_ = false;
            } else if (word == "fcharset") {
                tableCyrillic_ = n == 204;
            }
            return;
        }
        if (word == "ansicpg") {
            // Reaches beyond the current group: while the code page is 1251, UseFont keeps
            // Cyrillic decoding on whatever the font's charset.
            ansi1251_ = n == 1251;
            st.cyrillic = ansi1251_;
        } else if (word == "deff") {
            defaultFont_ = n;
        } else if (word == "u" && hasParam) {
            // RTF writes N as a signed 16-bit number: -4051 means 65536 - 4051 = 61485. The
            // fallback is skipped even when the code itself is dropped.
            const int code = n < 0 ? n + 65536 : n;
            if (code > 0 && code < 0x10000) Char(st, QChar(char16_t(code)));
            SkipFallback(st.uc);
        } else if (word == "uc") {
            st.uc = std::clamp(n, 0, 10);
        } else if (word == "par" || word == "sect" || word == "page" || word == "row") {
            Paragraph(st);
        } else if (word == "line") {
            Paragraph(st);
        } else if (word == "tab" || word == "cell") {
            Char(st, QLatin1Char(' '));
        } else if (word == "pard") {
            st.f.align = treportjust::Left;
        } else if (word == "ql" || word == "qj") {
            st.f.align = treportjust::Left;
        } else if (word == "qc") {
            st.f.align = treportjust::Center;
        } else if (word == "qr") {
            st.f.align = treportjust::Right;
        } else if (word == "plain") {
            // Alignment belongs to the paragraph, so it survives the reset of the character
            // format.
            const treportjust a = st.f.align;
            st.f = trichformat{};
            st.f.align = a;
            UseFont(st, defaultFont_);
        } else if (word == "b") {
            st.f.bold = !hasParam || n != 0;
        } else if (word == "i") {
            st.f.italic = !hasParam || n != 0;
        } else if (word == "ul") {
            st.f.underline = !hasParam || n != 0;
        } else if (word == "ulnone") {
            st.f.underline = false;
        } else if (word == "f" && hasParam) {
            UseFont(st, n);
        } else if (word == "fs" && hasParam) {
            // Sizes come in half points: "\fs24" is 12 points. Values outside 2 to 2000 leave the
            // size as it is.
            if (n >= 2 && n <= 2000) st.f.size = n / 2.0;
        } else if (word == "emdash") {
            Char(st, QChar(0x2014));
        } else if (word == "endash") {
            Char(st, QChar(0x2013));
        } else if (word == "lquote") {
            Char(st, QChar(0x2018));
        } else if (word == "rquote") {
            Char(st, QChar(0x2019));
        } else if (word == "ldblquote") {
            Char(st, QChar(0x201C));
        } else if (word == "rdblquote") {
            Char(st, QChar(0x201D));
        } else if (word == "bullet") {
            Char(st, QChar(0x2022));
        }
    }

    void UseFont(tstate& st, int number) {
        auto it = fonts_.find(number);
        if (it == fonts_.end()) {
            // An unknown number keeps the current font name but returns to the decoding set by the
            // document's code page.
            st.cyrillic = ansi1251_;
            return;
        }
        if (!it->second.first.empty()) st.f.font = it->second.first;
        st.cyrillic = it->second.second || ansi1251_;
    }

    void Paragraph(tstate& st) {
        if (st.skip || st.fontTable) return;
        // The newline carries the format in force here, and LayoutRich aligns by it, so an
        // alignment word counts for the whole paragraph even if it comes after some of its text.
        out_.Append(QStringLiteral("\n"), st.f);
    }
};

} // namespace

Result<trichtext> ReadRtf(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size() && std::isspace(uint8_t(bytes[i])))
        ++i;
    // Leading white space is passed over only for this test; the plain path starts again at the
    // first byte and keeps it.
    if (bytes.substr(i, 5) != "{\\rtf") {
        // Not RTF: the bytes as plain Windows-1251 text.
        trichtext plain;
        QString s;
        for (size_t k = 0; k < bytes.size(); ++k) {
            const uint8_t b = uint8_t(bytes[k]);
            if (b == '\r') {
                s += QLatin1Char('\n');
                // A CR with its LF gives one newline, a lone CR too: "a\r\nb\rc" becomes
                // "a\nb\nc".
                if (k + 1 < bytes.size() && bytes[k + 1] == '\n') ++k;
            } else {
                s += Decode(b, true);
            }
        }
        plain.Append(s, trichformat{});
        return plain;
    }
    return treader(bytes).Run();
}

} // namespace qm
