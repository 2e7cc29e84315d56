/*
 * Turns run-time error codes into text, shows them to the user, appends them to a log, and carries
 * a pending I/O code for text writers. Fatal errors arrive in two ways: RunWithErrorLog catches
 * what escapes the program's body and hands the code to LogRuntimeErrorDated, while the terminate
 * handler logs by itself and exits at once. Both take codes from CodeOfCurrentException and write
 * through WriteRuntimeErrLine. The I/O path is separate: SetIOResult leaves a code in Engine(),
 * and CheckIOResult takes it out and prints it.
 */
#include "core/runerror.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <iostream>
#include <new>
#include <unistd.h>

namespace qm {

namespace {

struct ErrorText {
    int32_t code;
    const char* text;
};

// The texts are kept as the program has always shown them, each cut to 30 characters.
constexpr ErrorText ErrorTexts[] = {
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {12, "Invalid files access code"},
    {15, "invalid drive number"},
    {16, "Cannot remove current director"},
    {17, "Cannot rename across drivers"},
    {18, "No more files"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "file not open for output"},
    {106, "Invalid numerical format"},
    {150, "Disk is write-protected"},
    {151, "Unknown unit"},
    {152, "Drive not ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bat drive request structure le"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Sector not found"},
    {159, "Printer out of paper"},
    {160, "Device drive fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
    {200, "Devision by zero"},
    {201, "Range check error"},
    {202, "Stack overflow error"},
    {203, "Heap overflow error"},
    {204, "Invalid poiter operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Invalid floating point operati"},
    {208, "Overlay manager not instaled"},
    {209, "Overlay file read error"},
    {210, "Object not initialed"},
    {211, "Call to abstract metod"},
    {212, "Stream registration error"},
    {213, "Collection index out of range"},
    {214, "Collection overflow error"},
    {215, "Arithmetic overflow error"},
    {216, "General Protection fault"},
};

// 203 has a row in ErrorTexts and 217 has none, so RunErrorText gives an empty text for 217 and
// the exception's own message is logged instead.
constexpr int32_t OutOfMemoryCode = 203;
constexpr int32_t UnhandledExceptionCode = 217;

// The code and message of the exception being handled.
int32_t CodeOfCurrentException(std::string& message) {
    try {
        // Rethrowing lets the handlers below sort the exception by type. It needs an exception
        // being handled, since a bare throw without one calls std::terminate.
        throw;
    } catch (const std::bad_alloc&) {
        return OutOfMemoryCode;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
    }
    return UnhandledExceptionCode;
}

[[noreturn]] void OnTerminate() {
    int32_t code = UnhandledExceptionCode;
    std::string message;
    // The handler also runs when std::terminate is called with no exception active; the code then
    // stays 217 and both message and text are empty.
    if (std::current_exception()) code = CodeOfCurrentException(message);
    std::string text = RunErrorText(code);
    if (text.empty()) text = message;
    WriteRuntimeErrLine(RuntimeErrLine(LocalToday(), text));
    std::fprintf(stderr, "Runtime error %d %s\n", code, text.c_str());
    // _Exit ends the process without running destructors or atexit handlers, so the log line has
    // to be written before it.
    std::_Exit(code);
}

} // namespace

std::string RunErrorText(int32_t code) {
    for (const ErrorText& entry : ErrorTexts)
        if (entry.code == code) return entry.text;
    return {};
}

void ShowRunError(int32_t code, std::string_view prefix) {
    if (code == 0) return;
    ShowConfirmOk2(std::string(prefix) + " " + RunErrorText(code));
}

std::string RuntimeErrLogName() {
    // The folder and the name are joined as they are, so ProgramFolder must end with its own
    // separator.
    return Engine().ProgramFolder + "Pryx.err";
}

bool WriteRuntimeErrLine(std::string_view line) {
    const std::string name = RuntimeErrLogName();
    const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::string bytes(line);
    for (char& c : bytes)
        if (c == '\n' || c == '\r') c = ' '; // one line per error
    bytes += '\n';
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    // The file is closed even after a failed write, and a short write or a failed close counts as
    // failure too.
    const bool closed = ::close(fd) == 0;
    return written == static_cast<ssize_t>(bytes.size()) && closed;
}

std::string RuntimeErrLine(const std::chrono::year_month_day& date, std::string_view text) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02u.%02u.%04d", static_cast<unsigned>(date.day()),
                  static_cast<unsigned>(date.month()), static_cast<int>(date.year()));
    return buffer + W1251(" г.") + " " + std::string(text);
}

std::chrono::year_month_day LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0: March 2024 arrives as 124 and 2.
    return std::chrono::year_month_day(std::chrono::year(local.tm_year + 1900),
                                       std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                       std::chrono::day(static_cast<unsigned>(local.tm_mday)));
}

int32_t LogRuntimeErrorDated(int32_t exitCode, const std::chrono::year_month_day& today, std::string_view detail) {
    if (exitCode == 0) return 0;
    // The prefix ends in a blank and ShowRunError adds another, hence the two blanks in the box.
    // The log line is written once this call returns.
    ShowRunError(exitCode, "Runtime error ");
    std::string text = RunErrorText(exitCode);
    if (text.empty()) text = std::string(detail);
    WriteRuntimeErrLine(RuntimeErrLine(today, text));
    return exitCode;
}

int32_t RunWithErrorLog(const std::function<int32_t()>& body) {
    int32_t code = 0;
    std::string message;
    try {
        code = body();
    } catch (...) {
        code = CodeOfCurrentException(message);
    }
    return LogRuntimeErrorDated(code, LocalToday(), message);
}

void InstallFatalErrorHandler() {
    std::set_terminate(OnTerminate);
}

void WriteRunError(int32_t code, std::string_view prefix, std::ostream& out) {
    char number[16];
    // Code 2 prints as "  2" and 101 as "101"; 16 bytes also hold the longest int32_t, 11
    // characters with its sign.
    std::snprintf(number, sizeof number, "%3d", code);
    out << '\n' << prefix << number << ' ' << RunErrorText(code) << '\n';
    out.clear();
}

void SetIOResult(int32_t code) {
    Engine().PendingIOResult = code;
}

// Each non-zero result has a row in ErrorTexts, so WriteRunError finds a text for it.
int32_t IOResultFromErrno(int errorNumber) {
    switch (errorNumber) {
    case 0:
        return 0;
    case ENOENT:
        return 2;
    case ENOTDIR:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
        return 5;
    case EBADF:
        return 6;
    case EROFS:
        return 150;
    case ESPIPE:
        return 156;
    case EIO:
        return 162;
    default:
        return 101; // a failed write: full disk and the like
    }
}

bool CheckIOResult(std::ostream& out) {
    const int32_t code = Engine().PendingIOResult;
    // Cleared before the report, so one failure is reported once and the next check starts from 0.
    Engine().PendingIOResult = 0;
    if (code == 0) return false;
    WriteRunError(code, " ioerror ", out);
    return true;
}

bool CheckIOResult() {
    return CheckIOResult(std::cout);
}

} // namespace qm
