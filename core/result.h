// The one result type of the engine: a failure of input or of the environment is a value,
// never an exception across a library edge. A `Status` is ok or carries a code and a message
// for the user; a `Result<T>` holds a value or the status of its failure. Codes are the
// caller's (0 is ok; engine error codes such as the dBASE engine's 9997 keep their numbers).
// Messages are Windows-1251 bytes, as the windows show them.
//
// Asking a failed result for its value is a programming error: it asserts.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace qm {

class [[nodiscard]] Status {
public:
    // Success.
    Status() = default;
    // A failure with its code (not 0) and message; code 0 makes a success.
    Status(int code, std::string message) : code_(code), message_(std::move(message)) {}

    bool ok() const { return code_ == 0; }
    int code() const { return code_; }
    const std::string& message() const { return message_; }

private:
    int code_ = 0;
    std::string message_;
};

template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Status error) : status_(std::move(error)) { assert(!status_.ok() && "a result without a value must fail"); }

    bool ok() const { return status_.ok(); }
    const Status& status() const { return status_; }
    T& value() {
        assert(ok() && "value() of a failed result");
        return *value_;
    }
    const T& value() const {
        assert(ok() && "value() of a failed result");
        return *value_;
    }

private:
    std::optional<T> value_;
    Status status_;
};

} // namespace qm
