// The functions and collations of the dialect, registered on a session's connection:
//
//   upper(x), lower(x)  Latin and Cyrillic letters of Windows-1251 (SQLite's own know ASCII)
//   x LIKE p [ESCAPE e] byte by byte and case-sensitive: "%" any bytes, "_" one byte
//                       (SQLite's own ignores ASCII case and reads UTF-8)
//   qm_left(x, n)       the first n bytes of x as text (CAST(x AS CHAR(n)))
//   COLLATE DBFDATE     dates as yyyymmdd, dd.mm.yyyy or yyyy-mm-dd text compared as days
//
// Texts are Windows-1251 bytes; none of these reads them as UTF-8.
#pragma once

struct sqlite3;

namespace qm::sql {

// Returns an SQLite result code.
int RegisterDialectFunctions(sqlite3* db);

// The day of a date text (yyyymmdd, dd.mm.yyyy or yyyy-mm-dd) as yyyymmdd, or -1.
int DateTextSerial(const unsigned char* text, int length);

} // namespace qm::sql
