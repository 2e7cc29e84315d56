// Errors of the dBASE table engine as values (core/result.h): its error codes, and statuses
// whose messages are composed in UTF-8, file names included, and kept as Windows-1251 bytes
// (they are shown in the windows).
#pragma once

#include "core/result.h"

#include <string>
#include <string_view>

namespace qm {

// Engine error codes. 9997, 10024 and 13057 are the codes the table objects repair;
// the others name the remaining failures.
enum DbfErrorCode : int {
    kDbfOk = 0,
    kDbfErrIo = 1,              // the operating system refused a read, write, rename or delete
    kDbfErrCorrupt = 2,         // the file is not a dBASE table or its header contradicts its size
    kDbfErrValue = 3,           // a value does not fit its column or cannot be read as the column's type
    kDbfErrReadOnly = 4,        // the table cannot be modified
    kDbfErrNoRecord = 5,        // no current row
    kDbfErrState = 6,           // the operation needs another edit state (closed, browsing, editing)
    kDbfErrField = 7,           // no such column, or a column that cannot take the value
    kDbfErrIndex = 8,           // no such index tag, or an index expression that cannot be built
    kDbfErrBusy = 9,            // the table is open and the operation needs it closed
    kDbfErrMissingIndex = 9997, // the header names a production index whose file is missing
    kDbfErrNoSuchTable = 10024, // the table file does not exist
    kDbfErrTableExists = 13057, // the target of a create or rename exists already
};

// A status from a message composed in UTF-8 (our sources and file names); the message
// is kept as Windows-1251 bytes.
Status DbfError(int code, std::string_view utf8Message);

// The same status with a prefix (composed in UTF-8) before its message.
Status DbfPrefixed(std::string_view utf8Prefix, const Status& status);

} // namespace qm
