// The tokens of the SQL dialect. Statements are Windows-1251 bytes; letters above 0x7F
// may stand in names. Keywords are not told apart from names here: the parser compares
// names with keywords ignoring ASCII case.
#pragma once

#include "platform/dbase/dbferror.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qm::sql {

enum class TokenKind : unsigned char {
    Name,         // a bare word: keyword, column, table or alias
    String,       // 'text' ('' inside stands for one apostrophe); text holds the value
    QuotedString, // "text" ("" inside stands for one double quote); text holds the value
    Number,       // 12, 1.5, .5, 1e3; text holds the digits as written
    Param,        // ? (text empty) or :name (text holds the name)
    Symbol,       // ( ) , . ; * + - / = < > <= >= <> != ||
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    size_t offset = 0; // byte offset in the statement
    size_t end = 0;    // byte offset after the token
};

// Splits the statement. Comments (-- to the end of the line, /* ... */) are skipped.
// Fails on an unclosed quote or comment and on a character the dialect does not use.
Result<std::vector<Token>> Tokenize(std::string_view sql);

// Whether two names are equal ignoring the case of ASCII letters.
bool SameName(std::string_view a, std::string_view b);

// A byte string with ASCII letters upper-cased.
std::string AsciiUpper(std::string_view text);

} // namespace qm::sql
