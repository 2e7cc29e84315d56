/*
 * Builds an archive under a temporary name and hands it to CommitTempFile only after it has been
 * closed successfully, and reads entry names or one entry's bytes back. ZipFiles only queues its
 * sources first; their contents are read when the archive is closed, so read errors can surface
 * that late. Each call opens its own handle and shares nothing with the others. ZipHandle discards
 * that handle on every early return, and error texts stay UTF-8 until Message takes them.
 */
#include "platform/archive/ziparchive.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/systemerror.h"

#include <zip.h>

#include <cstdio>
#include <memory>

namespace fs = std::filesystem;

namespace qm {

namespace {

std::string Message(const std::string& utf8) {
    return MessageName(utf8);
}

// libzip's reason (UTF-8) after a sentence of our own: the system's reason worded as
// core/systemerror.h does when the system failed, else libzip's English one.
std::string ReasonText(zip_error_t* error) {
    // SystemErrorText gives Windows-1251, while the sentence this reason is joined to is still
    // UTF-8.
    if (zip_error_system_type(error) == ZIP_ET_SYS) return Win1251ToUtf8(SystemErrorText(zip_error_code_system(error)));
    return std::string("грешка в архива (") + zip_error_strerror(error) + ")";
}

// The reason is kept inside the archive handle, so this must run before the handle is discarded.
std::string ZipErrorText(zip_t* zip) {
    return zip ? ReasonText(zip_get_error(zip)) : std::string("грешка в архива");
}

// When zip_open fails there is no handle to ask, only this code. For system failures libzip also
// takes errno here, so call it before anything that may change errno.
std::string OpenErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = ReasonText(&error);
    zip_error_fini(&error);
    return text;
}

// zip_discard drops pending changes without writing; only an explicit zip_close produces a file.
struct ZipCloser {
    void operator()(zip_t* zip) const {
        if (zip) zip_discard(zip);
    }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

ZipHandle OpenForReading(const fs::path& archive) {
    int error = 0;
    return ZipHandle(zip_open(archive.c_str(), ZIP_RDONLY, &error));
}

} // namespace

Result<ZippedFiles> ZipFiles(const fs::path& archive, const fs::path& root, const std::vector<std::string>& names) {
    ZippedFiles result;
    auto fail = [&](const std::string& utf8) {
        return Status(1, Message("Архивът " + archive.string() + " не може да бъде записан: " + utf8));
    };
    RemoveStaleTempFiles(archive.string());
    const fs::path temp = TempFileName(archive.string());
    if (temp.empty()) return fail("няма свободно временно име");

    int error = 0;
    // ZIP_EXCL makes the opening fail when the temporary name is already taken, so entries are
    // never added to a foreign file.
    ZipHandle zip(zip_open(temp.c_str(), ZIP_CREATE | ZIP_EXCL, &error));
    if (!zip) return fail(OpenErrorText(error));

    for (const std::string& name : names) {
        const std::optional<std::string> file = FindFileNoCase((root / name).string());
        std::error_code ec;
        // The error_code overload keeps a failed check from throwing. A folder of that name counts
        // as missing too.
        if (!file || !fs::is_regular_file(*file, ec)) {
            result.missing.push_back(name);
            continue;
        }
        zip_source_t* source = zip_source_file(zip.get(), file->c_str(), 0, -1); // -1: to the end of the file
        if (!source) return fail(*file + ": " + ZipErrorText(zip.get()));
        // The entry gets the name as given, not the spelling found on disk. A repeated name
        // replaces the earlier entry instead of failing. On success the archive owns the source;
        // on failure it is still ours to free.
        if (zip_file_add(zip.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            return fail(name + ": " + ZipErrorText(zip.get()));
        }
        result.added.push_back(name);
    }
    // An archive without entries is not written by libzip; an empty zip file is written
    // by hand so that the archive exists whatever was found.
    if (result.added.empty()) {
        zip.reset();
        // The remaining 18 of the 22 bytes are zero by initialisation, and all 22 are written.
        static const char kEmptyZip[22] = {'P', 'K', 5, 6};
        FILE* out = std::fopen(temp.c_str(), "wb");
        const bool written = out && std::fwrite(kEmptyZip, 1, sizeof kEmptyZip, out) == sizeof kEmptyZip;
        if (out && std::fclose(out) != 0) return fail("запис");
        if (!written) {
            std::error_code ec;
            fs::remove(temp, ec);
            return fail("запис");
        }
    } else if (zip_close(zip.get()) != 0) {
        // After a failed zip_close the handle is still open, so it can give the reason and
        // ZipHandle then discards it.
        const std::string text = ZipErrorText(zip.get());
        std::error_code ec;
        fs::remove(temp, ec);
        return fail(text);
    } else {
        (void)zip.release(); // closed
    }

    std::string why;
    if (!CommitTempFile(temp.string(), archive.string(), &why)) {
        std::error_code ec;
        fs::remove(temp, ec);
        return fail(why);
    }
    return result;
}

std::optional<std::vector<std::string>> ZipEntryNames(const fs::path& archive) {
    ZipHandle zip = OpenForReading(archive);
    if (!zip) return std::nullopt;
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), 0);
        // One unreadable name voids the whole list, so a partial list is not taken for a full one.
        // An archive without entries gives an empty list instead.
        if (!name) return std::nullopt;
        names.emplace_back(name);
    }
    return names;
}

std::optional<std::string> ZipEntryBytes(const fs::path& archive, const std::string& name) {
    ZipHandle zip = OpenForReading(archive);
    if (!zip) return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The valid mask says which fields libzip filled in; without the size flag stat.size means
    // nothing.
    if (zip_stat(zip.get(), name.c_str(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) return std::nullopt;
    // The stored size is checked against what the archive holds when the entry is read.
    constexpr zip_uint64_t kMaxEntry = 1u << 30;
    // Checked before allocating: 1,073,741,824 bytes are accepted, one more is refused.
    if (stat.size > kMaxEntry) return std::nullopt;
    zip_file_t* file = zip_fopen(zip.get(), name.c_str(), 0);
    if (!file) return std::nullopt;
    std::string bytes(static_cast<size_t>(stat.size), '\0');
    const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
    // Closed before the result is judged, so both returns below release the entry ahead of its
    // archive.
    zip_fclose(file);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) return std::nullopt;
    return bytes;
}

} // namespace qm
