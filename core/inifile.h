// An ini file held in memory: "quillmarsh.ini", "maps.ini", "toolbars.ini", "vavavav.ini",
// "ramka.ini" and the settings file beside each map are read into it whole, read and
// changed by section and key, and written back in one piece.
//
// The file is Windows-1251 text; every name and value here is a string of those bytes,
// kept exactly (no escapes, no quoting, no lists: a backslash or a comma is an ordinary
// character). Section and key names match without regard to case, Cyrillic included; the
// file keeps the spelling it was read or first written with. Sections and keys keep their
// file order, new ones are appended.
//
// Reading a line: blanks around it are dropped; "[name]" starts a section; "key=value" is
// split at the first '=' and both sides are trimmed; lines starting with ';' and other
// lines without '=' are kept as they are and written back, but are not keys. A section
// that appears twice is merged into its first appearance. A key that appears twice in a
// section answers with its first value and is changed there; the other copy stays.
//
// Not thread-safe; one owner at a time.
#pragma once

#include "core/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class MemIniFile {
public:
    // An empty ini object for the file; nothing is read (see Load).
    explicit MemIniFile(std::string fileName = {});

    // Opens the file: reads it when it exists. A missing file is not an error (every read
    // answers its default and UpdateFile creates the file); a file that exists but cannot
    // be read, or is larger than MaxFileSize, leaves the object empty and gives the failure
    // (a Windows-1251 message naming the file) in *error when error is given. Such an object never writes over the file
    // it could not read (UpdateFile fails), so the file's other sections are not lost; SetText or Clear make the
    // contents the caller's own again.
    static MemIniFile Open(const std::string& fileName, Status* error = nullptr);

    // Replaces the contents by the lines of text (any of CR LF, LF, CR ends a line).
    void SetText(std::string_view text);
    // The file as it would be written: sections in order, each followed by an empty line,
    // lines ended by CR LF.
    std::string GetText() const;

    const std::string& FileName() const { return fileName_; }
    void Rename(std::string fileName) {
        if (fileName != fileName_) unread_ = false;
        fileName_ = std::move(fileName);
    }

    // Writes the whole file: into a temporary file in the same folder, which is then
    // renamed over the file. A failure leaves the old file as it was; its message names the
    // file.
    Status UpdateFile() const;

    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // A decimal number with an optional sign, or hexadecimal after "$" or "0x"; the default
    // when the value is missing, is no such number or does not fit 32 bits.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
    // An integer other than 0 is true; the default when the value is not an integer.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    // A decimal number with "." or "," as decimal separator; the default when it is not one.
    double ReadFloat(std::string_view section, std::string_view key, double defaultValue) const;

    // Sets the value of the key (the first of that name), appending the key, and the section
    // when it is missing. Line breaks in names and values become blanks so that the file
    // keeps its lines.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);
    // Written as "1" or "0".
    void WriteBool(std::string_view section, std::string_view key, bool value);
    // Written with "." as decimal separator and up to 15 significant digits.
    void WriteFloat(std::string_view section, std::string_view key, double value);

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // Names of the sections, in file order.
    std::vector<std::string> ReadSections() const;
    // Key names of a section in file order (a repeated key is listed each time); empty when
    // the section is missing.
    std::vector<std::string> ReadSection(std::string_view section) const;
    // "key=value" for every key of a section, in file order.
    std::vector<std::string> ReadSectionValues(std::string_view section) const;
    // Removes the section with all its keys and lines; nothing when it is missing.
    void EraseSection(std::string_view section);
    // Removes the first key of that name in the section.
    void DeleteKey(std::string_view section, std::string_view key);
    void Clear();

    // Files larger than this are not read (settings files are a few kilobytes).
    static constexpr std::uintmax_t MaxFileSize = 16u << 20;

private:
    struct Line {
        std::string key; // empty with isKey false: a comment or other kept line
        std::string value;
        bool isKey = false;
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };

    const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);
    const Line* FindKey(std::string_view section, std::string_view key) const;

    std::string fileName_;
    bool unread_ = false;               // the file exists but could not be read
    std::vector<std::string> preamble_; // lines before the first section, kept
    std::vector<Section> sections_;
};

// Equality of two Windows-1251 names without regard to case (Latin and Cyrillic).
bool SameTextAnsi(std::string_view a, std::string_view b);

} // namespace qm
