/*
 * Strips marks by narrowing the view, so results live only as long as the caller's bytes, and
 * refuses Cyrillic UTF-8.
 */
#include "core/textbytes.h"

#include "core/codepage.h"

#include <string>

namespace qm {

std::string_view WithoutByteOrderMark(std::string_view bytes) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    if (bytes.starts_with(mark)) bytes.remove_prefix(mark.size());
    return bytes;
}

std::string_view WithoutEndOfFileMark(std::string_view bytes) {
    const size_t tail = bytes.find_last_not_of("\x1A\r\n");
    // For "AB", Ctrl-Z, CR, LF the search starts at 2 and leaves "AB"; with no other text it
    // starts at 0.
    const size_t from = tail == std::string_view::npos ? 0 : tail + 1;
    const size_t mark = bytes.find('\x1A', from);
    return mark == std::string_view::npos ? bytes : bytes.substr(0, mark);
}

Status RefuseUtf8Text(std::string_view bytes, std::string_view file, std::string_view codePages) {
    const tutf8scan scan = ScanUtf8(WithoutByteOrderMark(bytes));
    // Plain ASCII is valid UTF-8 too, so validity alone must not refuse.
    if (!scan.valid || !scan.cyrillic) return {};
    const std::string name = file.empty() ? W1251("Файлът") : W1251("Файлът ") + std::string(file);
    return Status(1, name + W1251(" е записан в UTF-8, а не в кодовата таблица на формата (") + std::string(codePages) +
                         W1251("). Нищо не е прочетено."));
}

} // namespace qm
