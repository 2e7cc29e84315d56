// Saving a whole file safely: the bytes go to a temporary file in the target's folder
// (named as core/filehelpers.h says; one an earlier save left behind is removed first),
// which is flushed to disk and renamed over the target only once it is completely written
// and closed; the folder is flushed after the rename.
#pragma once

#include "core/result.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace qm {

// The file a name stands for: the name itself, or, when it is a symbolic link, the file
// the link (and any link it names in turn) points to, even when that does not exist yet.
std::string LinkedFileName(const std::string& fileName);

// Writes bytes as the file's new contents; through a symbolic link, the contents of the
// file it points to (the link stays). An existing file keeps its permissions; a new
// one is made readable by everyone and writable by its owner. On failure the old file is
// left as it was, the temporary file is removed and the status gives a short reason
// naming the file and the system's own (core/systemerror.h), Windows-1251; the caller
// words the message around it.
Status WriteFileReplacing(const std::string& fileName, std::string_view bytes);

// WriteFileReplacing for a file whose being on the disk later steps rely on (a record that
// says how to put files back): it also fails when the folder, and with it the rename, cannot
// be flushed to the disk. The new file then stands, but may be lost with the power.
Status WriteFileOnDisk(const std::string& fileName, std::string_view bytes);

// Takes the next bytes of a file being written, in order.
using tbytesink = std::function<void(std::string_view)>;
// WriteFileReplacing with the contents made while they are written: produce hands them to
// the sink piece by piece, so that a large file needs no buffer of its whole size. After a
// failed write the sink drops what it is given.
Status WriteFileReplacingBy(const std::string& fileName, const std::function<void(const tbytesink&)>& produce);

// One file of WriteFilesReplacing: its name and its new contents.
struct tfilebytes {
    std::string FileName;
    std::string_view Bytes;
};
// Several files that belong together, as WriteFileReplacing: every file is written to its
// temporary file first, and only when all of them are written are they renamed into place,
// in order. A failed write, or a rename that fails part way, leaves every old file as it was
// (a file new to the set is removed again).
Status WriteFilesReplacing(std::span<const tfilebytes> files);

// Copies the bytes of a file into a new file (none may exist under that name) with the same
// permissions, flushed to disk before the answer. On failure the new file is removed and the
// answer is the system's own reason for the first call that failed (a full disk is ENOSPC,
// never a stand-in); empty on success.
std::error_code CopyFileDurably(const std::string& from, const std::string& to);

} // namespace qm
