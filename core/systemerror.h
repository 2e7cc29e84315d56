// The reason the system gave for a failed file operation, as the user is told it: in
// Bulgarian (Windows-1251) for the reasons a user can do something about (a full disk, a
// quota, a read-only disk or folder, a file too large), the system's own text for others.
#pragma once

#include <string>
#include <system_error>

namespace qm {

std::string SystemErrorText(int err);
std::string SystemErrorText(const std::error_code& ec);

} // namespace qm
