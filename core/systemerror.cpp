#include "core/systemerror.h"

#include "core/codepage.h"

#include <cerrno>
#include <cstring>

namespace qm {

std::string SystemErrorText(int err) {
    switch (err) {
    case ENOSPC:
        return W1251("няма място на диска");
    case EDQUOT:
        return W1251("квотата на диска е изчерпана");
    case EROFS:
        return W1251("дискът е само за четене");
    case EACCES:
    case EPERM:
        return W1251("няма права за достъп");
    case EFBIG:
        return W1251("файлът е твърде голям");
    default:
        return Utf8ToWin1251(std::strerror(err));
    }
}

std::string SystemErrorText(const std::error_code& ec) {
    if (ec.category() == std::generic_category() || ec.category() == std::system_category())
        return SystemErrorText(ec.value());
    return Utf8ToWin1251(ec.message());
}

} // namespace qm
