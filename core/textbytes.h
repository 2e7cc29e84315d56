// What a text file may carry besides its lines, put there by an editor or an older program:
// a UTF-8 byte-order mark before the first line, and the DOS end-of-file byte (Ctrl-Z, 0x1A)
// after the last. Neither is text of the file, and a reader that took them for text would
// find a first word or a last line the user never sees. And the refusal of a file converted
// to UTF-8 where its format's letters are single bytes.
#pragma once

#include "core/result.h"

#include <string_view>

namespace qm {

// The bytes without a UTF-8 byte-order mark at their start.
std::string_view WithoutByteOrderMark(std::string_view bytes);

// The bytes without the Ctrl-Z that ends them: the first one after which nothing but
// Ctrl-Zs and line ends (CR, LF) follows, and all after it. A Ctrl-Z inside the text stays.
std::string_view WithoutEndOfFileMark(std::string_view bytes);

// Fails when the bytes are UTF-8 text with Cyrillic letters (ScanUtf8): read byte by byte in
// the format's code page every letter would be two others, and the keys and texts taken
// from them would match nothing. file: its name for the message (Windows-1251), or empty;
// codePages: the format's code pages as the message names them ("MIK").
Status RefuseUtf8Text(std::string_view bytes, std::string_view file, std::string_view codePages);

} // namespace qm
