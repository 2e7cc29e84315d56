// Saving and opening forest map files on disk: the backup ".BAK", the safe replacement of
// the file, and the messages of a refused file.
#include "mapio/forestmap/forestmap.h"

#include "core/codepage.h"
#include "core/feedback.h"
#include "core/filehelpers.h"
#include "core/messagedialogs.h"
#include "core/replacefile.h"
#include "db/projects/projectswap.h"
#include "map/cadastre/afilecs.h"
#include "map/forest/afile.h"
#include "mapio/forestmap/docservices.h"
#include "mapio/forestmap/parser.h"
#include "mapio/mapbackup.h"
#include "platform/dbase/dbffolderlock.h"
#include "platform/dbase/dbreport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace qm {

namespace {

namespace fs = std::filesystem;

// Larger files are refused before they are read into memory.
constexpr uintmax_t MaxMapFileBytes = uintmax_t(1) << 30;

// The bytes of a file in storage that is not cleared first (the read writes every byte). A
// large file's buffer is mapped on its own and asked for in huge pages, so that it is faulted
// in a few hundred times less often and goes back to the system whole when released.
class tmapfilebuffer {
public:
    tmapfilebuffer() = default;
    tmapfilebuffer(const tmapfilebuffer&) = delete;
    tmapfilebuffer& operator=(const tmapfilebuffer&) = delete;
    ~tmapfilebuffer() { Release(); }

    // Reads size bytes of the file; false when it cannot be opened or holds fewer. With lines,
    // also their CountLines, each piece counted just after it is read, while its bytes are
    // still in the cache: a count after the read would fetch the whole file from memory again.
    bool Read(const std::string& path, size_t size, int64_t* lines = nullptr) {
        Release();
        if (!Allocate(size)) return false;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        constexpr size_t CountedPiece = size_t(1) << 20;
        forestmap::tlinecounter counter;
        size_t done = 0;
        while (done < size) {
            const ssize_t got = ::read(fd, data_ + done, lines ? std::min(CountedPiece, size - done) : size - done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += size_t(got);
            if (lines) counter.Seen({data_, done});
        }
        ::close(fd);
        size_ = done;
        if (lines) *lines = counter.Lines({data_, done});
        return done == size;
    }
    std::string_view View() const { return {data_, size_}; }
    // The bytes before offset are no longer read: the whole huge pages of a mapped buffer
    // below it go back to the system, all of it once offset reaches the end.
    void ReleaseBefore(size_t offset) {
        if (offset >= size_) {
            Release();
            return;
        }
        if (mapped_ == 0) return;
        auto* start = static_cast<char*>(mapping_);
        char* end = data_ + offset / HugePage * HugePage;
        if (end <= start) return;
        ::munmap(start, size_t(end - start));
        mapped_ -= size_t(end - start);
        mapping_ = end;
    }
    void Release() {
        if (mapped_ > 0)
            ::munmap(mapping_, mapped_);
        else
            heap_.reset();
        data_ = nullptr;
        mapping_ = nullptr;
        size_ = mapped_ = 0;
    }

private:
    static constexpr size_t HugePage = size_t(2) << 20;

    bool Allocate(size_t size) {
        if (size < 4 * HugePage) {
            heap_ = std::make_unique_for_overwrite<char[]>(std::max<size_t>(size, 1));
            data_ = heap_.get();
            return true;
        }
        // One huge page more than needed, so that the bytes can start on a huge-page boundary.
        const size_t rounded = (size + HugePage - 1) / HugePage * HugePage;
        void* mapping = ::mmap(nullptr, rounded + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED) return false;
        mapping_ = mapping;
        mapped_ = rounded + HugePage;
        const auto start = (reinterpret_cast<uintptr_t>(mapping) + HugePage - 1) / HugePage * HugePage;
        data_ = reinterpret_cast<char*>(start);
        (void)::madvise(data_, rounded, MADV_HUGEPAGE);
        return true;
    }

    std::unique_ptr<char[]> heap_;
    void* mapping_ = nullptr;
    size_t mapped_ = 0;
    char* data_ = nullptr;
    size_t size_ = 0;
};

// The file's name in a message as the file dialog shows it, whatever its characters.
std::string Shown(const std::string& fileName) {
    return MessageName(fileName);
}

// A number of a message, also one far out or no number at all.
std::string ShownNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

} // namespace

bool MapFileHoldsReference(double x, double y) {
    return !forestmap::BeyondMap(x) && !forestmap::BeyondMap(y);
}

bool MapFileHoldsOffset(double x, double y) {
    return !forestmap::BeyondMap(x) && !forestmap::BeyondMap(y);
}

namespace {

fs::path FolderOfMap(const std::string& fileName) {
    return fs::path(fileName).has_parent_path() ? fs::path(fileName).parent_path() : fs::path(".");
}

Status HeldRefusal(const Status& held) {
    return Status(kDbfErrFolderHeld, held.message() + W1251(" Картата не е записана: запишете я в друга папка или "
                                                            "след като другата програма затвори проекта."));
}

} // namespace

Status MapFolderFree(const std::string& fileName) {
    const Result<std::shared_ptr<DbfFolderLock>> held = DbfFolderLock::Take(FolderOfMap(fileName));
    if (!held.ok() && held.status().code() == kDbfErrFolderHeld) return HeldRefusal(held.status());
    return {};
}

Result<tmapfilereport> SaveToFile(tafile& doc, const std::string& fileName) {
    tmapfilereport report;
    // Written, it would be refused by every later reading of the file.
    if (!MapFileHoldsReference(doc.Origin.X, doc.Origin.Y))
        return Status(1, W1251("Файлът ") + Shown(fileName) + W1251(" не е записан: отправната точка ") +
                             ShownNumber(doc.Origin.X) + ", " + ShownNumber(doc.Origin.Y) +
                             W1251(" е извън допустимото"));
    // Another program that has the project of the folder open would lose this map, or this
    // one its changes: nothing is written there (the lock stays taken while the map is).
    const fs::path folder = FolderOfMap(fileName);
    const Result<std::shared_ptr<DbfFolderLock>> held = DbfFolderLock::Take(folder);
    if (!held.ok() && held.status().code() == kDbfErrFolderHeld) return HeldRefusal(held.status());
    // A file without any write permission was made read-only on purpose; the new file's
    // rename would replace it all the same.
    std::error_code status;
    const fs::file_status existing = fs::status(fileName, status);
    if (!status && fs::is_regular_file(existing) &&
        (existing.permissions() & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) ==
            fs::perms::none) {
        return Status(1, W1251("Файлът ") + Shown(fileName) + W1251(" е само за четене и не е презаписан"));
    }
    // The previous file is kept under a temporary name until the new one is in place.
    tmapbackup previous(fileName, report.Warnings);
    // The text goes to the file as it is made: a large map's needs no buffer of its size.
    const Status written =
        WriteFileReplacingBy(fileName, [&](const tbytesink& sink) { WriteForestMap(doc, &report.Warnings, sink); });
    if (!written.ok())
        return Status(1, W1251("Грешка при запис на файла ") + Shown(fileName) + ": " + written.message());
    previous.Make();
    const bool wasChanged = doc.Saved == 0;
    doc.SetFileName(fileName);
    forestmap::AfterSave(doc, wasChanged);
    doc.Saved = 1;
    doc.Untitled = false;
    // The rasters' list in the settings beside the map goes with the save, so that a program
    // that ends before the map is freed keeps the rasters that were saved.
    if (const Status settings = doc.SaveSettings(); !settings.ok()) report.Warnings.push_back(settings.message());
    return report;
}

Result<tmapfilereport> LoadForestMap(tafile& doc, const std::string& fileName, const tmapreadoptions& options) {
    const std::optional<std::string> found = FindFileNoCase(fileName);
    if (!found) return Status(MapFileMissing, {}); // the caller decides whether that is worth a word
    const Status unreadable(1, W1251("Файлът ") + Shown(fileName) + W1251(" не може да бъде прочетен"));
    std::error_code ec;
    const uintmax_t size = fs::file_size(*found, ec);
    if (ec || size > MaxMapFileBytes) return unreadable;
    tmapreadoptions read = options;
    read.FileName = *found;
    read.OpenTables = true;
    tmapfilebuffer bytes;
    if (!bytes.Read(*found, size_t(size), read.Gauge ? &read.Lines : nullptr)) return unreadable;
    Result<tmapfilereport> result = forestmap::ReadForestMapBytes(
        doc, bytes.View(), [&bytes](size_t offset) { bytes.ReleaseBefore(offset); }, read);
    // The file and the scratch of a large map were freed inside the heap, whose top the
    // allocator keeps after such large blocks: give it back, so that an opened map holds
    // only what the document needs.
    malloc_trim(0);
    return result;
}

namespace {

// The temporaries that a save of the map cut short (the program killed, a power loss) left
// beside it: of the map and of its settings, which never counted as saved, go (the map
// itself is whole, the new file being renamed into place only once written); one of the
// previous file kept for the backup becomes the backup when the map was replaced.
void RemoveSaveLeftovers(const std::string& fileName) {
    const std::string map = FindFileNoCase(fileName).value_or(fileName);
    RemoveStaleTempFiles(map);
    SettleBackupTemporaries(map);
    RemoveStaleTempFiles(fs::path(map).replace_extension(".ini").string());
}

// The folders of the document's attached cadastral maps but the project's own, each once.
void RecoverCadastreFolders(tafile& doc, const fs::path& projectFolder, tfeedback* gauge) {
    const auto* maps = dynamic_cast<const tafilecs*>(doc.CadFiles.get());
    if (!maps) return;
    std::error_code ec;
    std::vector<fs::path> done = {fs::absolute(projectFolder, ec).lexically_normal()};
    for (int32_t i = 0; i < maps->Count(); ++i) {
        const fs::path folder = fs::path(maps->Item(i)->FileName).parent_path().lexically_normal();
        if (folder.empty() || std::find(done.begin(), done.end(), folder) != done.end()) continue;
        done.push_back(folder);
        RecoverProjectFolder(folder.string(), gauge);
    }
}

} // namespace

bool LoadFromFile(tafile& doc, const std::string& fileName, tfeedback* gauge, double refX, double refY, bool merge,
                  bool referenceGiven) {
    tmapreadoptions options;
    options.FileName = fileName;
    options.Merge = merge;
    options.ReferenceGiven = referenceGiven;
    options.RefX = refX;
    options.RefY = refY;
    options.Gauge = gauge;
    // Another program that has the project open would lose this one's changes to its
    // tables, or this one its: the map is not opened (the lock stays taken while it is read;
    // its data set holds it from then on).
    const fs::path folder = FolderOfMap(fileName);
    const Result<std::shared_ptr<DbfFolderLock>> held = DbfFolderLock::Take(folder);
    if (!held.ok() && held.status().code() == kDbfErrFolderHeld) {
        ShowMsgOk(held.status().message() +
                  W1251(" Картата не е отворена: отворете я, след като другата програма затвори проекта."));
        return false;
    }
    // An import into the project that the program did not live to finish is undone (or
    // finished) before the project is read; the user is told what was found. What a save of
    // the map cut short left beside it goes, unless another program holds the folder (and
    // may be saving there).
    if (held.ok()) {
        RecoverProjectFolder(folder.string(), gauge);
        RemoveSaveLeftovers(fileName);
    }
    Result<tmapfilereport> result = Status(MapFileMissing, {});
    {
        // Every table of the project that cannot be opened says so: one message for all.
        const DbReportGroup tables;
        result = LoadForestMap(doc, fileName, options);
    }
    if (!result.ok() && result.status().code() != MapFileMissing) {
        // The progress window stays on top: it steps aside while the refusal is read.
        if (gauge) gauge->SetShown(false);
        ShowMsgOk(result.status().message());
        if (gauge) gauge->SetShown(true);
    }
    // So are the folders of its cadastral maps, before their first drawing reads them.
    if (result.ok()) RecoverCadastreFolders(doc, folder, gauge);
    if (result.ok() && forestmap::EnterpriseCodeOf(doc) == "  " && forestmap::NameOutsideCodePage(fileName))
        ShowMsgOk(W1251("Името на файла ") + Shown(fileName) +
                  W1251(" започва със знаци, които не са от кодовата таблица Windows-1251, и не дава код на ДГС: "
                        "картата е отворена без таблиците на проекта. Кодът се задава в настройките, на "
                        "страница \"Файл\"."));
    return result.ok();
}

namespace {

// Whether the document holds no element yet.
bool HoldsNothing(const tafile& doc) {
    const auto none = [](const auto& chains) {
        return std::all_of(chains.begin(), chains.end(), [](const auto* head) { return head == nullptr; });
    };
    return doc.LineCount() == 0 && doc.Otdels->Count() == 0 && none(doc.TextChains) && none(doc.UzChains) &&
           none(doc.DrobChains) && doc.BlockDefs->Count() == 0 && doc.BlockRefs->Count() == 0;
}

} // namespace

bool AddFile(tafile& doc, const std::string& fileName, tfeedback* gauge, double refX, double refY) {
    // A document at (0, 0) that holds nothing has no reference point yet: it takes the
    // file's, and nothing is moved. Shifted by a whole reference point, coordinates would
    // be kept as singles of millions of metres and lose their fractions.
    const bool given = refX != 0 || refY != 0 || !HoldsNothing(doc);
    if (!LoadFromFile(doc, fileName, gauge, refX, refY, true, given)) return false;
    doc.Saved = 0;
    return true;
}

} // namespace qm
