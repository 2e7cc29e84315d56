/*
 * Converts column dates between the engine's date value, a dotted text, a day number and an SQL
 * literal. Reading a column formats the decoded date, or hands back the raw text if none can be
 * decoded; writing parses the text first and empties the column when that fails. ParseDateText
 * splits at the dots, while SqlDateLiteral cuts at fixed positions, so the two accept different
 * texts.
 */
#include "db/tables/datetext.h"

#include "db/tables/dbfields.h"

#include "core/engine.h"
#include "core/textutil.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace qm {

namespace {

// Day 0 of the day numbers: 30.12.1899.
constexpr std::chrono::sys_days kDayNumberEpoch = std::chrono::sys_days{std::chrono::year{1899} / 12 / 30};

} // namespace

std::string DateText(const DbfDate& date) {
    char buf[32];
    // Zero padding gives fixed positions: 5 March 2024 becomes "05.03.2024".
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", date.day, date.month, date.year);
    return buf;
}

std::string TodayDateText() {
    const std::chrono::year_month_day d = Engine().Today();
    return DateText({static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                     static_cast<int>(static_cast<unsigned>(d.day()))});
}

bool ParseDateText(std::string_view text, DbfDate& out) {
    const std::string t = TrimSpaces(text);
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    for (char c : t) {
        if (c == '.') {
            // A third dot is refused here, before part could index past the two arrays.
            if (++part > 2) return false;
            continue;
        }
        if (c < '0' || c > '9') return false;
        // Four digits at most per part also keeps the int sum far from overflow.
        if (++digits[part] > 4) return false;
        parts[part] = parts[part] * 10 + (c - '0');
    }
    // "5.3.2024" passes; "5.3.24" fails on the year's digit count and "5.2024" on the number of
    // dots.
    if (part != 2 || digits[0] == 0 || digits[0] > 2 || digits[1] == 0 || digits[1] > 2 || digits[2] != 4) return false;
    const DbfDate d{parts[2], parts[1], parts[0]};
    if (!IsValidDbfDate(d)) return false;
    // Written only on success, so a refused text leaves the caller's date untouched.
    out = d;
    return true;
}

std::string GetDateFieldText(const DbfTable& table, int field) {
    if (field < 0 || !table.HasRecord()) return {};
    const std::string raw = TrimSpaces(table.Text(field));
    if (raw.empty()) return {};
    const DbfDateRead d = table.GetDate(field);
    if (d.state == DbfRead::Ok) return DateText(d.date);
    if (d.state == DbfRead::Null) return {};
    return raw;
}

void SetDateFieldText(DbfTable& table, int field, std::string_view text) {
    if (field < 0) return;
    DbfDate d;
    Status st;
    if (!text.empty() && ParseDateText(text, d)) {
        // A column of another kind gets the text rebuilt from the parsed date, so "5.3.2024" is
        // stored there as "05.03.2024".
        st = table.Field(field).kind == DbfKind::Date ? table.SetValue(field, d) : table.SetValue(field, DateText(d));
        if (st.ok()) return;
    }
    // An empty text, a text that names no day, or a date the column cannot take.
    (void)table.SetValue(field, DbfValue{});
}

std::string SqlDateLiteral(std::string_view text) {
    auto part = [&](size_t from, size_t count) -> int64_t {
        // substr throws when the start lies past the end; the 0 returned instead makes a short
        // text end as null.
        if (from >= text.size()) return 0;
        return LeadingInt(text.substr(from, count));
    };
    // The separators are not looked at, but the positions count: in "5.3.2024" the month is cut as
    // ".2", reads as 0 and gives null.
    const int64_t day = part(0, 2);
    const int64_t month = part(3, 2);
    const int64_t year = part(6, 100);
    if (year <= 0 || month < 1 || month > 12 || day < 1) return "null";
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // February 2024 gets 28 + 1 = 29 days; 1900 divides by 100 but not by 400 and keeps 28.
    const int64_t last = kDays[static_cast<size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
    if (day > last) return "null";
    char buf[64];
    std::snprintf(buf, sizeof buf, "'%02d.%02d.%lld'", static_cast<int>(day), static_cast<int>(month),
                  static_cast<long long>(year));
    return buf;
}

double DayNumberOf(const DbfDate& date) {
    const std::chrono::year_month_day ymd{std::chrono::year{date.year},
                                          std::chrono::month{static_cast<unsigned>(date.month)},
                                          std::chrono::day{static_cast<unsigned>(date.day)}};
    // 1.1.1900 gives 2, two days after the epoch. The caller passes an existing date, as nothing
    // is checked here.
    return static_cast<double>((std::chrono::sys_days{ymd} - kDayNumberEpoch).count());
}

DbfValue DateOfDayNumber(double days) {
    // 1.1.100 and 31.12.9999, the days a date-time can name.
    if (!std::isfinite(days) || days < -657434 || days > 2958465) return DbfValue{};
    // The range test has to come before this cast, since a double too big for int has no defined
    // result. 45356.75 becomes 45356, which is 5.3.2024.
    const std::chrono::year_month_day ymd{kDayNumberEpoch + std::chrono::days{static_cast<int>(std::floor(days))}};
    return DbfDate{int(ymd.year()), static_cast<int>(unsigned(ymd.month())), static_cast<int>(unsigned(ymd.day()))};
}

} // namespace qm
