// The order of the sorted collections of the map model whose key is a text field (a file
// name, a code, a map name): the keys compared as bytes, -1, 0 or 1.
#pragma once

#include <string>

namespace qm {

inline int CompareStringKeys(const void* key1, const void* key2) {
    const int c = static_cast<const std::string*>(key1)->compare(*static_cast<const std::string*>(key2));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

} // namespace qm
