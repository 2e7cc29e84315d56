// The system's reason for a failed file operation, for a message to the user: the C
// library words it in English ("No space left on device"), so a Bulgarian sentence of our
// own comes before it. Windows-1251, in small letters: it follows the caller's "what: ".
#pragma once

#include <string>
#include <system_error>

namespace qm {

// "няма място на диска (No space left on device)"; a reason we have no sentence for gets
// "системна грешка".
std::string SystemErrorText(int errorNumber);
std::string SystemErrorText(const std::error_code& error);

} // namespace qm
