#include "core/systemerror.h"

#include "core/codepage.h"

#include <cerrno>
#include <cstring>

namespace qm {

namespace {

// UTF-8; none for a reason without a sentence of its own.
const char* Sentence(int errorNumber) {
    switch (errorNumber) {
    case ENOSPC:
        return "Няма свободно място на диска";
    case EDQUOT:
        return "Изчерпана е квотата на диска";
    case EFBIG:
        return "Файлът надхвърля допустимия размер";
    case EACCES:
    case EPERM:
        return "Няма права за достъп";
    case EROFS:
        return "Дискът е само за четене";
    case ENOENT:
        return "Файлът или папката не съществува";
    case EEXIST:
        return "Файлът вече съществува";
    case EISDIR:
        return "Това е папка, а не файл";
    case ENOTDIR:
        return "Част от пътя не е папка";
    case ENOTEMPTY:
        return "Папката не е празна";
    case ENAMETOOLONG:
        return "Името на файла е твърде дълго";
    case EMFILE:
    case ENFILE:
        return "Отворени са твърде много файлове";
    case EBUSY:
    case ETXTBSY:
        return "Файлът е зает";
    case EIO:
        return "Дискът не може да бъде прочетен или записан";
    case EXDEV:
        return "Файлът не може да се премести на друг диск";
    case ENOMEM:
        return "Няма достатъчно памет";
    default:
        return nullptr;
    }
}

std::string Worded(int errorNumber, const std::string& systemText) {
    const char* sentence = Sentence(errorNumber);
    return W1251(sentence ? sentence : "Системна грешка") + " (" + Utf8ToWin1251(systemText) + ")";
}

} // namespace

std::string SystemErrorText(int errorNumber) {
    return Worded(errorNumber, std::strerror(errorNumber));
}

std::string SystemErrorText(const std::error_code& error) {
    const int number =
        error.category() == std::generic_category() || error.category() == std::system_category() ? error.value() : 0;
    return Worded(number, error.message());
}

} // namespace qm
