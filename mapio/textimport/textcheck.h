// The lines of a text import that do not fit their file's format, found before anything is
// read: a field that should be a number and is not, a negative area, a line without its
// keys or its three coordinates, a territory code the settlement list does not know. Read
// as far as they go such lines would put 0 or a wrong value into the map or the tables
// without a word. A file with no line that fits is refused; a file with some asks the user
// once, before anything is written, whether to read the others without them. Blank lines
// are no lines of the format and are passed over.
#pragma once

#include "core/result.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// A line that does not fit: its number (from 1) and why (Windows-1251).
struct tbadline {
    size_t line = 0;
    std::string why;
};

// What the check of a file found.
struct tlinecheck {
    std::string file;          // the file's name for messages (Windows-1251); empty when read from bytes
    std::string kind;          // the format, as "файл с точки", Windows-1251
    std::vector<bool> takes;   // by line index (from 0): the line fits and is read
    size_t fitting = 0;        // lines that fit
    std::vector<tbadline> bad; // in line order

    bool Takes(size_t index) const { return index < takes.size() && takes[index]; }
};

// Asked once, before anything is written, when a file has lines that do not fit and others
// that do: true reads the others and leaves those out. None reads nothing.
using tbadlinesask = std::function<bool(const tlinecheck&)>;

// fits(line) is empty when the line fits, else why it does not. Lines from the first one
// past end (from 0) are not checked.
tlinecheck CheckLines(const std::vector<std::string>& lines, std::string_view file, std::string_view kind,
                      const std::function<std::string(const std::string&)>& fits, size_t end = size_t(-1));

// The first lines of the list, one a line after a line end, each with why ("ред 3: ..."),
// and how many more there are.
std::string NamedLines(const std::vector<tbadline>& lines);

// The file's name, its format and its first lines that do not fit, with why, as the
// question names them.
std::string BadLinesText(const tlinecheck& check);

// Whether the import goes on: fails when no line fits (the file is refused, naming it and
// its first lines that do not fit); false when some lines do not fit and the user (ask)
// would not read the others; true otherwise.
Result<bool> GoOnWith(const tlinecheck& check, const tbadlinesask& ask);

// The fields as the readers take them, checked whole: blanks and tabs around are allowed;
// an empty field is 0.
bool WholeField(std::string_view field);       // an integer of 32 bits ("3.0" is 3)
bool NumberField(std::string_view field);      // a decimal number with a point, finite
bool NonNegativeField(std::string_view field); // NumberField, not below 0

} // namespace qm
