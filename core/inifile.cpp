/*
 * Parses ini text into a preamble and a list of sections, answers and changes values there, and
 * turns the lists back into text for saving. Lookups go through FindSection and FindKey, which
 * scan in order and stop at the first match; the typed writers format their value and hand it to
 * WriteString. Text read and written again is normalised: blank lines and blanks around '=' are
 * dropped, and an empty line follows each section. A failed read sets unread_, which blocks
 * UpdateFile until Clear, SetText or a Rename to another name resets it.
 */
#include "core/inifile.h"

#include "core/codepage.h"
#include "core/replacefile.h"
#include "core/systemerror.h"
#include "core/textutil.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

namespace qm {

namespace {

// Names and values must stay on their line.
std::string OneLine(std::string_view s) {
    std::string out(s);
    // Each break character becomes its own blank, so CR LF leaves two. A break left in would make
    // GetText write an extra line, which SetText would then read as a separate entry.
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

// Parses a whole integer as the settings files hold them; false when the text is none.
bool ParseInteger(std::string_view text, int64_t& value) {
    text = Trim(text, kControlBlanks);
    bool negative = false;
    // The sign comes before the base prefix: "-$10" is -16, while "$-10" fails at the '-' below.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        // A bare "$" or "0x" leaves no digits and is refused below, while a lone "0" stays
        // decimal.
        text.remove_prefix(1);
    } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // Sixteen hexadecimal digits fill exactly 64 bits and sixteen decimal ones need fewer, so the
    // sum cannot wrap. Leading zeros count towards the limit.
    if (text.empty() || text.size() > 16) return false;
    // Sixteen hexadecimal digits may pass 63 bits: the sum is made unsigned and checked.
    uint64_t result = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        result = result * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    // From here result fits int64_t, so the negation below cannot overflow.
    if (result > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    value = negative ? -static_cast<int64_t>(result) : static_cast<int64_t>(result);
    return true;
}

} // namespace

bool SameTextAnsi(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Both texts have one byte per character, so equal length and bytewise comparison are enough.
    // The casts keep Cyrillic bytes, which are above 127, from turning negative where char is
    // signed.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Win1251Upper(static_cast<unsigned char>(a[i])) != Win1251Upper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

MemIniFile::MemIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

MemIniFile MemIniFile::Open(const std::string& fileName, Status* error) {
    MemIniFile ini(fileName);
    if (error) *error = {};
    std::error_code ec;
    const std::filesystem::path path(fileName);
    if (!std::filesystem::exists(path, ec)) return ini;
    // Marks the object unread even when the caller passed no error, so a later UpdateFile refuses
    // in either case.
    auto fail = [&](std::string_view why) {
        ini.unread_ = true;
        if (error)
            *error = Status(1, W1251("Файлът ") + MessageName(fileName) + W1251(" не може да бъде прочетен: ") +
                                   std::string(why));
        return ini;
    };
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return fail(SystemErrorText(ec));
    // Checked before the buffer of that size is allocated.
    if (size > MaxFileSize) return fail(W1251("файлът е твърде голям"));
    // Binary mode leaves line ends untranslated, so the count of bytes read can be compared with
    // the file size.
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(SystemErrorText(errno));
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A short read counts as a failure and nothing of it is parsed; otherwise a later save could
    // replace the file with only part of its contents.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) return fail(W1251("грешка при четене"));
    ini.SetText(bytes);
    return ini;
}

void MemIniFile::SetText(std::string_view text) {
    // Also resets unread_, so the new text may be saved over a file that could not be read.
    Clear();
    Section* current = nullptr;
    bool started = false; // a line other than blanks was read
    while (!text.empty()) {
        std::size_t end = text.find_first_of("\r\n");
        std::string_view raw = text.substr(0, end);
        if (end == std::string_view::npos) {
            text = {};
        } else {
            // CR LF is taken as one line end; a CR or LF on its own also ends a line.
            const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
            text.remove_prefix(end + (crlf ? 2 : 1));
        }
        std::string_view line = Trim(raw, kControlBlanks);
        // A file last saved by an editor that marks UTF-8 starts with a byte-order mark,
        // after any blank lines, and one saved by two such editors with two; a mark would
        // otherwise hide the first section's heading.
        while (!started && line.starts_with("\xEF\xBB\xBF"))
            line = Trim(line.substr(3), kControlBlanks);
        // Blank lines are not stored, so the empty line GetText puts after each section does not
        // pile up over repeated saves.
        if (line.empty()) continue;
        started = true;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string_view name = Trim(line.substr(1, line.size() - 2), kControlBlanks);
            current = FindSection(name);
            if (!current) {
                sections_.push_back(Section{std::string(name), {}});
                // Taken after push_back, since growing the vector may move the sections. The same
                // holds in WriteString.
                current = &sections_.back();
            }
            continue;
        }
        Line entry;
        const std::size_t eq = line.find('=');
        // Only the first '=' splits: "a=b=c" is key "a" with value "b=c". A ';' in front wins over
        // any '=', so a commented-out key stays a plain line.
        if (line.front() != ';' && eq != std::string_view::npos) {
            entry.isKey = true;
            entry.key = std::string(Trim(line.substr(0, eq), kControlBlanks));
            entry.value = std::string(Trim(line.substr(eq + 1), kControlBlanks));
        } else {
            entry.value = std::string(line);
        }
        // Lines before the first heading are stored as text, even those shaped like keys, so
        // FindKey does not see them and they are written back with their inner blanks.
        if (current)
            current->lines.push_back(std::move(entry));
        else
            preamble_.push_back(entry.isKey ? std::string(line) : entry.value);
    }
}

std::string MemIniFile::GetText() const {
    std::string out;
    for (const std::string& line : preamble_)
        out += line + "\r\n";
    for (const Section& section : sections_) {
        out += "[" + section.name + "]\r\n";
        for (const Line& line : section.lines)
            out += (line.isKey ? line.key + "=" + line.value : line.value) + "\r\n";
        out += "\r\n";
    }
    return out;
}

Status MemIniFile::UpdateFile() const {
    if (unread_)
        return Status(1, W1251("Файлът ") + MessageName(fileName_) +
                             W1251(" не беше прочетен и не се презаписва, за да не се загуби съдържанието му"));
    const Status written = WriteFileReplacing(fileName_, GetText());
    if (written.ok()) return {};
    // Keeps the code of the failed write and puts the file name before its message.
    return Status(written.code(),
                  W1251("Файлът ") + MessageName(fileName_) + W1251(" не може да бъде записан: ") + written.message());
}

const MemIniFile::Section* MemIniFile::FindSection(std::string_view name) const {
    // The pointer returned here or by FindKey points into the vectors, so it must not be used
    // after sections or lines are added or removed.
    for (const Section& section : sections_)
        if (SameTextAnsi(section.name, name)) return &section;
    return nullptr;
}

MemIniFile::Section* MemIniFile::FindSection(std::string_view name) {
    // Casting const away is sound here because this overload is called on an object that is not
    // const.
    return const_cast<Section*>(static_cast<const MemIniFile*>(this)->FindSection(name));
}

const MemIniFile::Line* MemIniFile::FindKey(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    // A missing section and a missing key give the same null, so the readers answer their default
    // for both.
    if (!s) return nullptr;
    for (const Line& line : s->lines)
        if (line.isKey && SameTextAnsi(line.key, key)) return &line;
    return nullptr;
}

std::string MemIniFile::ReadString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) const {
    const Line* line = FindKey(section, key);
    // A key that is present with an empty value gives the empty text, not the default.
    return std::string(line ? std::string_view(line->value) : defaultValue);
}

int32_t MemIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const {
    const Line* line = FindKey(section, key);
    int64_t value = 0;
    if (!line || !ParseInteger(line->value, value)) return defaultValue;
    // Hexadecimal texts name bit patterns ("$FFFFFFFF" is -1), decimal ones must fit.
    const bool hex = line->value.find_first_of("$xX") != std::string::npos;
    // "$FFFFFFFF" parses to 4294967295 and wraps to -1, whereas decimal "4294967295" falls through
    // to the range check and gives the default. So does "$100000000", which needs 33 bits; "-$10"
    // passes that check as -16.
    if (hex && value >= 0 && value <= int64_t{std::numeric_limits<uint32_t>::max()})
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return defaultValue;
    return static_cast<int32_t>(value);
}

bool MemIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    const Line* line = FindKey(section, key);
    int64_t value = 0;
    // Words such as "true" or "yes" are not integers and give the default. The value need not fit
    // 32 bits here.
    if (!line || !ParseInteger(line->value, value)) return defaultValue;
    return value != 0;
}

double MemIniFile::ReadFloat(std::string_view section, std::string_view key, double defaultValue) const {
    const Line* line = FindKey(section, key);
    if (!line) return defaultValue;
    std::string text(Trim(line->value, kControlBlanks));
    if (text.empty()) return defaultValue;
    for (char& c : text) {
        // Every comma becomes a point, so "3,5" reads as 3.5. Grouped digits do not pass:
        // "1,234.5" turns into "1.234.5", parsing stops at the second point, and the default is
        // returned.
        if (c == ',') c = '.';
        // Only plain decimal numbers: no hexadecimal floats, infinities or NaN words.
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return defaultValue;
    }
    // std::from_chars accepts a leading '-' but no '+'.
    if (text.front() == '+') text.erase(0, 1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "5-3" gives the default, as does "1e999", which is out of
    // range for a double.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return defaultValue;
    return value;
}

void MemIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Section* s = FindSection(section);
    if (!s) {
        sections_.push_back(Section{OneLine(section), {}});
        s = &sections_.back();
    }
    for (Line& line : s->lines) {
        if (line.isKey && SameTextAnsi(line.key, key)) {
            // Only the value changes; the key keeps its spelling and its place among the lines.
            line.value = OneLine(value);
            return;
        }
    }
    // Goes after the section's last line, kept comments included.
    s->lines.push_back(Line{OneLine(key), OneLine(value), true});
}

void MemIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void MemIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void MemIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
    char buffer[64];
    // Fifteen digits hide binary rounding noise: 0.1 + 0.2 is written as "0.3". A double at this
    // precision takes far fewer than 64 characters. Like std::from_chars in ReadFloat, this
    // ignores the locale.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    WriteString(section, key, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

bool MemIniFile::SectionExists(std::string_view section) const {
    return FindSection(section) != nullptr;
}

bool MemIniFile::ValueExists(std::string_view section, std::string_view key) const {
    // True also for a key whose value is empty, which ReadString alone cannot tell from a missing
    // key with an empty default.
    return FindKey(section, key) != nullptr;
}

std::vector<std::string> MemIniFile::ReadSections() const {
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const Section& section : sections_)
        names.push_back(section.name);
    return names;
}

std::vector<std::string> MemIniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> keys;
    if (const Section* s = FindSection(section))
        for (const Line& line : s->lines)
            if (line.isKey) keys.push_back(line.key);
    return keys;
}

std::vector<std::string> MemIniFile::ReadSectionValues(std::string_view section) const {
    std::vector<std::string> pairs;
    if (const Section* s = FindSection(section))
        for (const Line& line : s->lines)
            if (line.isKey) pairs.push_back(line.key + "=" + line.value);
    return pairs;
}

void MemIniFile::EraseSection(std::string_view section) {
    // Passes over the whole list instead of stopping at the first match as FindSection does.
    std::erase_if(sections_, [&](const Section& s) { return SameTextAnsi(s.name, section); });
}

void MemIniFile::DeleteKey(std::string_view section, std::string_view key) {
    Section* s = FindSection(section);
    if (!s) return;
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (it->isKey && SameTextAnsi(it->key, key)) {
            s->lines.erase(it);
            // Leaves at once because erase has invalidated the iterator. If the key was repeated,
            // its next copy now answers the reads.
            return;
        }
    }
}

void MemIniFile::Clear() {
    // With the flag down UpdateFile writes again. The file name is kept, so saving now would
    // replace that file with empty text.
    unread_ = false;
    preamble_.clear();
    sections_.clear();
}

} // namespace qm
