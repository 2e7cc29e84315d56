// Saving a whole file safely: the bytes go to a temporary file in the target's folder,
// which is renamed over the target only once it is completely written and closed.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// Writes bytes as the file's new contents. An existing file keeps its permissions; a new
// one is made readable by everyone and writable by its owner. On failure the old file is
// left as it was, the temporary file is removed and the result is false with *error set
// to a readable English reason (the caller words the message).
bool WriteFileReplacing(const std::string& fileName, std::string_view bytes, std::string* error = nullptr);

} // namespace qm
