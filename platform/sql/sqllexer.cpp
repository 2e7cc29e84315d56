/*
 * Cuts a statement into tokens in one pass from left to right. Tokenize looks at the byte at i,
 * chooses the kind of token by it, and moves i past what it read. Each token keeps its byte
 * offsets, from which the parser quotes the source and gives error positions. SameName and
 * AsciiUpper serve the parser for keywords, type names and function names.
 */
#include "platform/sql/sqllexer.h"

#include "core/textutil.h"

#include "platform/sql/sqlquery.h"

namespace qm::sql {

namespace {

bool IsNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

// Byte 0 is no name character, so a name scan also stops at the end of the text, where at() gives
// 0.
bool IsNameChar(unsigned char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#';
}

// offset counts from 0, the message from 1: a fault at offset 0 is reported as character 1.
Status LexError(std::string_view what, size_t offset) {
    return DbfError(kSqlErrSyntax, "Грешка в SQL: " + std::string(what) + " (знак " + std::to_string(offset + 1) + ")");
}

// A control character is named by its code, so that the message holds no NUL.
Status UnknownCharacter(unsigned char c, size_t offset) {
    if (c < ' ') return LexError("непознат знак с код " + std::to_string(c), offset);
    return LexError("непознат знак \"" + std::string(1, static_cast<char>(c)) + "\"", offset);
}

} // namespace

// Bytes above 0x7F must be equal, so Cyrillic names match only when written in the same case.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

Result<std::vector<Token>> Tokenize(std::string_view sql) {
    std::vector<Token> tokens;
    size_t i = 0;
    const size_t n = sql.size();
    // Gives 0 past the end, so that the tests below can look ahead without checking the length.
    auto at = [&](size_t k) -> unsigned char { return k < n ? static_cast<unsigned char>(sql[k]) : 0; };
    while (i < n) {
        const unsigned char c = at(i);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        if (c == '-' && at(i + 1) == '-') {
            while (i < n && sql[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && at(i + 1) == '*') {
            size_t end = sql.find("*/", i + 2);
            if (end == std::string_view::npos) return LexError("незатворен коментар", i);
            i = end + 2;
            continue;
        }
        Token t;
        t.offset = i;
        if (c == '\'' || c == '"') {
            t.kind = c == '\'' ? TokenKind::String : TokenKind::QuotedString;
            size_t k = i + 1;
            for (;;) {
                if (k >= n) return LexError(c == '\'' ? "незатворен апостроф" : "незатворени кавички", i);
                if (at(k) == c) {
                    // A doubled quote stands for one and the text goes on: 'a''b' gives a'b. A
                    // single one closes the text.
                    if (at(k + 1) == c) {
                        t.text += static_cast<char>(c);
                        k += 2;
                        continue;
                    }
                    ++k;
                    break;
                }
                // The SQL engine would end the statement at a NUL inside the text.
                if (sql[k] == '\0') return UnknownCharacter(0, k);
                t.text += sql[k++];
            }
            i = k;
        } else if (IsDigit(c) || (c == '.' && IsDigit(at(i + 1)))) {
            t.kind = TokenKind::Number;
            size_t k = i;
            while (IsDigit(at(k)))
                ++k;
            if (at(k) == '.') {
                ++k;
                while (IsDigit(at(k)))
                    ++k;
            }
            // The exponent is taken only when a digit follows, with or without a sign. Skipping 2
            // passes "e3" whole in 1e3, and "e+" in 1e+3, where the loop then reads the 3.
            if ((at(k) == 'e' || at(k) == 'E') &&
                (IsDigit(at(k + 1)) || ((at(k + 1) == '+' || at(k + 1) == '-') && IsDigit(at(k + 2))))) {
                k += 2;
                while (IsDigit(at(k)))
                    ++k;
            }
            // Without this, 12abc would become the number 12 followed by a name, which the parser
            // could take for an alias.
            if (IsNameStart(at(k))) return LexError("число, слято с име", i);
            t.text = std::string(sql.substr(i, k - i));
            i = k;
        } else if (IsNameStart(c)) {
            t.kind = TokenKind::Name;
            size_t k = i;
            while (IsNameChar(at(k)))
                ++k;
            t.text = std::string(sql.substr(i, k - i));
            i = k;
        } else if (c == '?') {
            t.kind = TokenKind::Param;
            ++i;
        } else if (c == ':' && IsNameStart(at(i + 1))) {
            t.kind = TokenKind::Param;
            size_t k = i + 1;
            while (IsNameChar(at(k)))
                ++k;
            t.text = std::string(sql.substr(i + 1, k - i - 1));
            i = k;
        } else {
            t.kind = TokenKind::Symbol;
            // Tried before the single characters, or "<=" would become "<" and "=". At the last
            // byte substr gives one character, which equals none of the pairs.
            const std::string_view two = sql.substr(i, 2);
            if (two == "<=" || two == ">=" || two == "<>" || two == "!=" || two == "||") {
                t.text = std::string(two);
                i += 2;
            } else if (std::string_view("(),.;*+-/=<>").find(static_cast<char>(c)) != std::string_view::npos) {
                t.text = std::string(1, static_cast<char>(c));
                ++i;
            } else {
                return UnknownCharacter(c, i);
            }
        }
        t.end = i;
        tokens.push_back(std::move(t));
    }
    // The closing End token is what the parser stops at; its offset n places an error just after
    // the last character.
    Token end;
    end.offset = n;
    end.end = n;
    tokens.push_back(end);
    return tokens;
}

} // namespace qm::sql
