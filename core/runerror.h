// Run-time error texts, the error log "Pryx.err" and the I/O check of text writers.
//
// When the program ends with a non-zero exit code (a fatal error, or an orderly stop such
// as a missing font file), the user is shown "Runtime error  " and the error's text, and
// one line, the date ("dd.mm.yyyy г.") followed by a blank and the text, is appended to
// "Pryx.err" in the program folder. The exit code stays non-zero.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace qm {

// The English text of a run-time or I/O error code, at most 30 characters; empty for 0 and
// for codes without text.
std::string RunErrorText(int32_t code);

// Shows prefix + " " + RunErrorText(code) in the confirmation box; nothing for code 0.
void ShowRunError(int32_t code, std::string_view prefix);

// The error log: "Pryx.err" in Engine().ProgramFolder (in the working folder while that is
// not set).
std::string RuntimeErrLogName();

// Appends one line (Windows-1251) to the error log, creating the file when it is missing.
// The file is never truncated. Returns false when the line could not be written; callers
// do not report that.
bool WriteRuntimeErrLine(std::string_view line);

// "dd.mm.yyyy г. " + the text: the line logged for a fatal error.
std::string RuntimeErrLine(const std::chrono::year_month_day& date, std::string_view text);

// Today's date on the local clock.
std::chrono::year_month_day LocalToday();

// What the program does at its end with its exit code: nothing for 0; otherwise shows the
// error, appends the dated line (text: RunErrorText(code), or detail when the code has
// none) and returns the code unchanged, so that the process still ends with it.
int32_t LogRuntimeErrorDated(int32_t exitCode, const std::chrono::year_month_day& today, std::string_view detail = {});

// Runs the program's body and ends it through LogRuntimeErrorDated: an exception that
// escapes becomes an exit code (203 out of memory, 217 any other; its message is logged).
int32_t RunWithErrorLog(const std::function<int32_t()>& body);

// Makes an exception that ends the process through std::terminate log its line and exit
// with code 217 (the process must never end with status 0 after a fatal error).
void InstallFatalErrorHandler();

// Writes an empty line, then prefix, the code right-aligned in 3 characters, a blank and
// the code's text, to out. Write failures are ignored.
void WriteRunError(int32_t code, std::string_view prefix, std::ostream& out);

// The pending code of the last failed text-file operation: a writer sets it, CheckIOResult
// reads and clears it.
void SetIOResult(int32_t code);
// The run-time code of a system error number (ENOSPC -> 101 "Disk write error", ...).
int32_t IOResultFromErrno(int errorNumber);

// Reads and clears the pending code; when it is not 0 writes it with WriteRunError
// (" ioerror ") and returns true, so that the writer stops. False when nothing failed.
bool CheckIOResult(std::ostream& out);
bool CheckIOResult();

} // namespace qm
