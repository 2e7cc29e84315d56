/*
 * Gives an SQLite connection byte-wise text functions and a collation that orders dates.
 * RegisterDialectFunctions hands SQLite the callbacks; when SQLite calls one, it reads its
 * arguments and leaves a result, NULL or an error in the context. The LIKE callback leaves the
 * matching to LikeMatch, and the collation turns both sides into numbers with DateTextSerial. The
 * callbacks keep no state between calls.
 */
#include "platform/sql/sqlfunctions.h"

#include "core/codepage.h"

#include <sqlite3.h>

#include <cstring>
#include <string>

namespace qm::sql {

namespace {

// Shared body of upper and lower. convert maps one byte to one byte, so the length n read from the
// argument also holds for the result.
void CaseFunction(sqlite3_context* ctx, sqlite3_value* arg, unsigned char (*convert)(unsigned char)) {
    if (sqlite3_value_type(arg) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const unsigned char* text = sqlite3_value_text(arg);
    const int n = sqlite3_value_bytes(arg);
    if (!text) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    std::string out(reinterpret_cast<const char*>(text), static_cast<size_t>(n));
    for (char& c : out)
        c = static_cast<char>(convert(static_cast<unsigned char>(c)));
    // out dies on return, so SQLite must take its own copy (SQLITE_TRANSIENT).
    sqlite3_result_text(ctx, out.data(), n, SQLITE_TRANSIENT);
}

void UpperFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    CaseFunction(ctx, argv[0], Win1251Upper);
}

void LowerFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    CaseFunction(ctx, argv[0], Win1251Lower);
}

// Whether text matches pattern ("%" any bytes, "_" one byte, escape makes the next byte
// plain). Backtracks only to the last "%", so it runs in time proportional to the
// product of the lengths at worst.
bool LikeMatch(const unsigned char* p, size_t pn, const unsigned char* s, size_t sn, int escape) {
    size_t pi = 0, si = 0;
    // starP is the pattern position after the last "%", starS the text position tried for it.
    // Pattern "%ab" on "aab": "a" matches at 0, "b" fails at 1, so pi returns to 1 and si to 1,
    // and "ab" then matches to the end.
    size_t starP = std::string::npos, starS = 0;
    while (si < sn) {
        if (pi < pn) {
            unsigned char c = p[pi];
            // An escape byte at the very end of the pattern has no byte to make plain and goes on
            // to the ordinary tests below.
            if (escape >= 0 && c == escape && pi + 1 < pn) {
                if (p[pi + 1] == s[si]) {
                    pi += 2;
                    ++si;
                    continue;
                }
            } else if (c == '%') {
                starP = ++pi;
                starS = si;
                continue;
            } else if (c == '_' || c == s[si]) {
                ++pi;
                ++si;
                continue;
            }
        }
        if (starP == std::string::npos) return false;
        pi = starP;
        si = ++starS;
    }
    // The text is used up, so the rest of the pattern matches only if it is all "%".
    while (pi < pn && p[pi] == '%')
        ++pi;
    return pi == pn;
}

// A value's text without a terminating zero: sqlite3_value_text would first copy a text the
// tables hand over in place into storage of its own to end it with one, once for every row.
// Null only for an empty text, or a number SQLite could not turn into text.
const unsigned char* TextBytes(sqlite3_value* value) {
    const void* bytes =
        sqlite3_value_type(value) == SQLITE_TEXT ? sqlite3_value_blob(value) : sqlite3_value_text(value);
    return static_cast<const unsigned char*>(bytes);
}

// like(pattern, text[, escape]): SQLite calls it for "text LIKE pattern".
void LikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    int escape = -1;
    if (argc == 3) {
        if (sqlite3_value_type(argv[2]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        const unsigned char* e = sqlite3_value_text(argv[2]);
        if (!e || sqlite3_value_bytes(argv[2]) != 1) {
            sqlite3_result_error(ctx, W1251("ESCAPE трябва да е един знак").c_str(), -1);
            return;
        }
        escape = e[0];
    }
    // The bytes are asked for before their count: for a number, the first call makes the text that
    // the second one measures.
    const unsigned char* pattern = TextBytes(argv[0]);
    const size_t pn = static_cast<size_t>(sqlite3_value_bytes(argv[0]));
    const unsigned char* text = TextBytes(argv[1]);
    const size_t tn = static_cast<size_t>(sqlite3_value_bytes(argv[1]));
    if ((!pattern && pn > 0) || (!text && tn > 0)) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    sqlite3_result_int(ctx, LikeMatch(pattern, pn, text, tn, escape) ? 1 : 0);
}

// A count beyond the text, or a negative one, returns the whole text: of 'ABCDE', 3 gives 'ABC',
// while 10 and -1 give 'ABCDE'.
void LeftFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const unsigned char* text = sqlite3_value_text(argv[0]);
    if (!text) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    int n = sqlite3_value_bytes(argv[0]);
    // Compared as 64 bits before narrowing, so that a huge count cannot wrap to a small one.
    const sqlite3_int64 keep = sqlite3_value_int64(argv[1]);
    if (keep >= 0 && keep < n) n = static_cast<int>(keep);
    sqlite3_result_text(ctx, reinterpret_cast<const char*>(text), n, SQLITE_TRANSIENT);
}

// The same day in two notations compares equal: '20240105' and '05.01.2024' both become 20240105.
// Keeping all dates before all other texts gives one consistent order, which sorting needs.
int DateCollation(void*, int an, const void* a, int bn, const void* b) {
    const int x = DateTextSerial(static_cast<const unsigned char*>(a), an);
    const int y = DateTextSerial(static_cast<const unsigned char*>(b), bn);
    if (x >= 0 && y >= 0) return x < y ? -1 : x > y ? 1 : 0;
    // Texts that are no dates compare byte by byte, after every date.
    if (x >= 0) return -1;
    if (y >= 0) return 1;
    const int n = an < bn ? an : bn;
    const int c = std::memcmp(a, b, static_cast<size_t>(n));
    if (c != 0) return c;
    return an < bn ? -1 : an > bn ? 1 : 0;
}

// Returns -1 at the first byte that is no digit. Callers pass at most 4 bytes, so v cannot
// overflow.
int Digits(const unsigned char* s, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

} // namespace

int DateTextSerial(const unsigned char* text, int length) {
    // Blanks around the date are allowed.
    while (length > 0 && text[0] == ' ') {
        ++text;
        --length;
    }
    while (length > 0 && text[length - 1] == ' ')
        --length;
    int y = -1, m = -1, d = -1;
    if (length == 8) {
        y = Digits(text, 4);
        m = Digits(text + 4, 2);
        d = Digits(text + 6, 2);
    } else if (length == 10 && text[2] == '.' && text[5] == '.') {
        d = Digits(text, 2);
        m = Digits(text + 3, 2);
        y = Digits(text + 6, 4);
    } else if (length == 10 && text[4] == '-' && text[7] == '-') {
        y = Digits(text, 4);
        m = Digits(text + 5, 2);
        d = Digits(text + 8, 2);
    }
    // Catches an unknown layout and a failed Digits alike, as both leave -1. The day is not
    // checked against its month: 20240231 is accepted and sorts between 20240229 and 20240301.
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > 31) return -1;
    return y * 10000 + m * 100 + d;
}

// Stops at the first failure and returns its code. "like" is registered for 2 and for 3 arguments,
// since SQLite passes the ESCAPE text as a third one.
int RegisterDialectFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_function(db, "upper", 1, flags, nullptr, UpperFunction, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "lower", 1, flags, nullptr, LowerFunction, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "like", 2, flags, nullptr, LikeFunction, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "like", 3, flags, nullptr, LikeFunction, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "qm_left", 2, flags, nullptr, LeftFunction, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_create_collation(db, "DBFDATE", SQLITE_UTF8, nullptr, DateCollation);
    return rc;
}

} // namespace qm::sql
