// Dates of table columns as the tables' records hold them: "dd.mm.yyyy" texts, and day
// numbers (days since 30.12.1899, the whole part of a date-time). A date column and a
// character column holding a date both read and take these texts.
#pragma once

#include "platform/dbase/dbftable.h"
#include "platform/dbase/dbfvalue.h"

#include <string>
#include <string_view>

namespace qm {

// The column's date as "dd.mm.yyyy" (always with dots), the empty text for an empty column,
// and the column's own text when it holds no valid date.
std::string GetDateFieldText(const DbfTable& table, int field);
// Stores the date that the text names ("dd.mm.yyyy", blanks around allowed); an empty text,
// or one that names no day of the calendar, empties the column.
void SetDateFieldText(DbfTable& table, int field, std::string_view text);
// Reads "d.m.yyyy" or "dd.mm.yyyy" (trimmed); false for any other text and for a day that
// does not exist.
bool ParseDateText(std::string_view text, DbfDate& out);
// "dd.mm.yyyy" of a date.
std::string DateText(const DbfDate& date);
// Today's date as "dd.mm.yyyy".
std::string TodayDateText();

// The date text as a literal of a local SQL statement: the day (characters 1-2), month
// (4-5) and year (7 on) as whole numbers, "'dd.mm.y'" when they name a day of the
// Gregorian calendar, else the text null.
std::string SqlDateLiteral(std::string_view text);

// The day number of a date.
double DayNumberOf(const DbfDate& date);
// The date of a day number (its whole part; the time of day is dropped); none for a number
// outside the years 100 to 9999.
DbfValue DateOfDayNumber(double days);

} // namespace qm
