/*
 * Builds the user's text for a system error: a Bulgarian sentence, then the system's wording in
 * brackets, all in Windows-1251. Both SystemErrorText overloads reduce their argument to a number
 * and a text and pass them to Worded, which looks up the sentence.
 */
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
        return "няма място на диска";
    case EDQUOT:
        return "квотата на диска е изчерпана";
    case EFBIG:
        return "файлът е твърде голям";
    case EACCES:
    case EPERM:
        return "няма права за достъп";
    case EROFS:
        return "дискът е само за четене";
    case ENOENT:
        return "файлът или папката не съществува";
    case EEXIST:
        return "файлът вече съществува";
    case EISDIR:
        return "това е папка, а не файл";
    case ENOTDIR:
        return "част от пътя не е папка";
    case ENOTEMPTY:
        return "папката не е празна";
    case ENAMETOOLONG:
        return "името на файла е твърде дълго";
    case EMFILE:
    case ENFILE:
        return "отворени са твърде много файлове";
    case EBUSY:
    case ETXTBSY:
        return "файлът е зает";
    case EIO:
        return "дискът не може да бъде прочетен или записан";
    case EXDEV:
        return "файлът не може да се премести на друг диск";
    case ENOMEM:
        return "няма достатъчно памет";
    default:
        // Null makes Worded fall back on its general phrase.
        return nullptr;
    }
}

std::string Worded(int errorNumber, const std::string& systemText) {
    const char* sentence = Sentence(errorNumber);
    return W1251(sentence ? sentence : "системна грешка") + " (" + Utf8ToWin1251(systemText) + ")";
}

} // namespace

std::string SystemErrorText(int errorNumber) {
    // strerror may reuse its buffer, but Worded's string parameter copies the text at once.
    return Worded(errorNumber, std::strerror(errorNumber));
}

std::string SystemErrorText(const std::error_code& error) {
    // Other categories number their errors in their own way, so their value could pick a wrong
    // sentence. They get 0, hence the general phrase, and keep their own message.
    const int number =
        error.category() == std::generic_category() || error.category() == std::system_category() ? error.value() : 0;
    return Worded(number, error.message());
}

} // namespace qm
