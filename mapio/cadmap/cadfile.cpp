// Cadastral map files on disk: opening one with what comes with it (the map's settings,
// the territory's tables, the read-only state), saving with the ".BAK" backup, and the
// routines through which the document reads and saves itself.
#include "mapio/cadmap/cadmap.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/inifile.h"
#include "core/replacefile.h"
#include "db/projects/projectswap.h"
#include "geo/coordsys.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/cadmerge.h"
#include "map/cadastre/zeml.h"
#include "map/sheet/ramka.h"
#include "mapio/mapbackup.h"
#include "platform/dbase/dbffolderlock.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace qm {

namespace {

namespace fs = std::filesystem;

// Larger files are refused before they are read into memory; the file's offsets are
// 32-bit.
constexpr uintmax_t MaxCadMapBytes = uintmax_t(1) << 30;

std::string Shown(const std::string& fileName) {
    return MessageName(fileName);
}

std::chrono::system_clock::time_point FileDate(const std::string& fileName) {
    std::error_code ec;
    const fs::file_time_type time = fs::last_write_time(fileName, ec);
    if (ec) return std::chrono::system_clock::now();
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(time));
}

// The document's answer: the warnings of a success, or the failure in the dialog it
// belongs in, its message followed by the warnings.
Result<tcadfilereport> ToFileResult(const tcadmapresult& result) {
    if (result.Ok) return tcadfilereport{result.Warnings};
    std::string message = result.Message;
    for (const std::string& line : result.Warnings)
        message += (message.empty() ? "" : "\n") + line;
    return Status(result.ConfirmBox ? CadFileConfirm : CadFileShared, message);
}

// The bytes of the file (found without regard to case) and its name as found; a refused
// result when it cannot be had.
tcadmapresult ReadMapBytes(const std::string& fileName, std::string& found, std::string& bytes) {
    tcadmapresult result;
    result.Refused = true;
    const std::optional<std::string> name = FindFileNoCase(fileName);
    if (!name) {
        result.Message = W1251("Файлът ") + Shown(fileName) + W1251(" не е намерен");
        return result;
    }
    std::error_code ec;
    const uintmax_t size = fs::file_size(*name, ec);
    if (!ec && size <= MaxCadMapBytes) {
        bytes.resize(size);
        std::ifstream in(*name, std::ios::binary);
        if (!in || !in.read(bytes.data(), std::streamsize(size))) ec = std::make_error_code(std::errc::io_error);
    }
    if (ec || size > MaxCadMapBytes) {
        result.Message = W1251("Файлът ") + Shown(fileName) + W1251(" не може да бъде прочетен");
        return result;
    }
    found = *name;
    result.Refused = false;
    result.Ok = true;
    return result;
}

// A reading of a cadastre or an import into the map's folder that the program did not live
// to finish is undone (or finished) before the map or its tables are read. With `told`, what
// was done is put there instead of shown.
void RecoverFolderOf(const std::string& fileName, std::vector<std::string>* told) {
    const fs::path folder = fs::path(fileName).parent_path().empty() ? fs::path(".") : fs::path(fileName).parent_path();
    RecoverProjectFolder(folder.string(), nullptr, told);
    // What a save of the map or of its settings that was cut short left beside them goes (the
    // previous map it kept becomes the backup, mapio/mapbackup.h), unless another program
    // holds the folder (and may be saving). The lock stays taken until they are settled: a
    // program that opened the project meanwhile would find its own save's files gone.
    const Result<std::shared_ptr<DbfFolderLock>> held = DbfFolderLock::Take(folder);
    if (!held.ok()) return;
    const tfilenameparts parts = SplitFileName(fileName);
    const std::string map = FindFileNoCase(fileName).value_or(fileName);
    RemoveStaleTempFiles(map);
    SettleBackupTemporaries(map);
    RemoveStaleTempFiles(parts.folder + parts.name + ".ini");
}

} // namespace

bool IsCadMapFileName(const std::string& fileName) {
    std::string ext = fs::path(fileName).extension().string();
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return ext == ".A" || ext == ".BAK" || ext == ".REC";
}

tcadmapresult LoadCadMap(tafilec& doc, const std::string& fileName, tfeedback* gauge) {
    // An attached map is read on its first drawing, where no dialog is shown: what the
    // recovery did goes with the map's warnings.
    std::vector<std::string> told;
    RecoverFolderOf(fileName, &told);
    std::string found, bytes;
    tcadmapresult result = ReadMapBytes(fileName, found, bytes);
    if (result.Refused) {
        for (const std::string& text : told)
            result.Message = text + "\n" + result.Message;
        return result;
    }

    tcadreadoptions options;
    options.FileName = found;
    options.TakeFileName = true;
    options.Gauge = gauge;
    result = ReadCadMap(doc, bytes, options);
    result.Warnings.insert(result.Warnings.begin(), told.begin(), told.end());
    if (result.Refused) return result;
    if (doc.Version >= "V6.09") doc.Frame->box = doc.Bounds;
    doc.Date = FileDate(found);
    // The current territory's tables beside the file, and its first contour.
    if (doc.CurZeml) {
        if (const Status tables = doc.CurZeml->OpenTables(doc.CurZeml->Code, doc.FileName); !tables.ok())
            result.Warnings.push_back(tables.message());
        const tcadgroup* first = doc.CurZeml->Group(1);
        doc.FoundContour = first ? first->First() : nullptr;
    }
    // The plan kinds of the territories and the sketch template from the map's settings,
    // which are only read here.
    const tfilenameparts parts = SplitFileName(doc.FileName);
    const std::string named = parts.folder + parts.name + ".ini";
    const MemIniFile settings = MemIniFile::Open(FindFileNoCase(named).value_or(named));
    doc.Zemls->ReadPlanKinds(settings);
    doc.ReadSketchTemplate(settings);
    doc.SettingsKnown = true;
    if (FileLockedOrReadOnly(found)) doc.ReadOnly = 1;
    return result;
}

tcadmapresult ReadCadMapAlone(tafilec& doc, const std::string& fileName) {
    std::string found, bytes;
    const tcadmapresult read = ReadMapBytes(fileName, found, bytes);
    if (read.Refused) return read;
    // Without a file name the document has no folder, and its territories no tables.
    tcadreadoptions options;
    options.FileName = found;
    tcadmapresult result = ReadCadMap(doc, bytes, options);
    if (!result.Refused && doc.Version >= "V6.09") doc.Frame->box = doc.Bounds;
    return result;
}

tcadmapresult AddCadMapBytes(tafilec& doc, std::string_view bytes, const std::string& fileName) {
    // What the document is stays its own; the file only brings elements and territories.
    tzeml* const current = doc.CurZeml;
    const int32_t system = doc.CoordSystem;
    const std::string version = doc.Version;
    const auto flags = doc.VersionFlags;
    const auto texts = doc.HeaderTexts;
    tcadreadoptions options;
    options.FileName = fileName;
    options.KeepOrigin = true;
    // What the document holds is the territory as it is now: of the file it keeps what it
    // does not hold itself.
    const tcadheld fresh = HeldElements(doc);
    tcadmapresult result = ReadCadMap(doc, bytes, options);
    (void)DropReplacedEarlier(doc, fresh);
    const int32_t added = doc.CoordSystem;
    doc.CurZeml = current;
    doc.Version = version;
    doc.VersionFlags = flags;
    doc.HeaderTexts = texts;
    if (system != -1) doc.CoordSystem = system;
    doc.RecalcBounds();
    doc.HomeExtent = doc.Bounds;
    doc.Saved = 0;
    if (!result.Ok || result.Refused) return result;
    if (system != -1 && added != -1 && added != system) {
        result.Ok = false;
        result.Message = W1251("Картата ") + Shown(fileName) + W1251(" е в координатна система ") +
                         CoordSystem(added).longName + W1251(", а прочетеният файл е в ") +
                         CoordSystem(system).longName;
    }
    return result;
}

tcadmapresult AddCadMap(tafilec& doc, const std::string& fileName) {
    std::string found, bytes;
    const tcadmapresult read = ReadMapBytes(fileName, found, bytes);
    if (read.Refused) return read;
    return AddCadMapBytes(doc, bytes, found);
}

tcadmapresult CheckCadMap(const std::string& fileName) {
    RecoverFolderOf(fileName, nullptr);
    tafilec scratch(nullptr, tsinglerect{0, 0, 1000, 1000});
    return ReadCadMapAlone(scratch, fileName);
}

tcadmapresult SaveCadMap(tafilec& doc, const std::string& fileName, bool backup) {
    tcadmapresult result;
    if (doc.ReadOnly || FileLockedOrReadOnly(fileName)) {
        result.Message = W1251("файлът ") + Shown(fileName) + W1251(" не може да се записва.");
        return result;
    }
    const std::string bytes = WriteCadMap(doc, &result.Warnings);
    if (bytes.size() > uintmax_t(INT32_MAX)) {
        result.Message = W1251("Картата е твърде голяма за файла ") + Shown(fileName);
        return result;
    }

    // The previous file is kept under a temporary name until the new one is in place, so
    // that a failed save leaves the file and its backup as they were.
    std::optional<tmapbackup> previous;
    if (backup) previous.emplace(fileName, result.Warnings);
    if (const Status written = WriteFileReplacing(fileName, bytes); !written.ok()) {
        result.Message = W1251("Грешка при запис на файла ") + Shown(fileName) + ": " + written.message();
        return result;
    }
    if (previous) previous->Make();
    doc.Date = FileDate(fileName);
    // Written here: no other program's change to follow.
    if (doc.FileName == fileName) doc.NoteFileLook();
    doc.CalcTerritoryAreas(true);
    doc.Saved = 1;
    result.Ok = true;
    return result;
}

void InstallCadMapFile() {
    tcadfilelinks& links = CadFileLinks();
    links.Load = [](tafilec& doc, const std::string& fileName, tfeedback* progress) {
        return ToFileResult(LoadCadMap(doc, fileName, progress));
    };
    links.Save = [](tafilec& doc, const std::string& fileName, bool backup) {
        return ToFileResult(SaveCadMap(doc, fileName, backup));
    };
    links.ReadAlone = [](tafilec& doc, const std::string& fileName) {
        return ToFileResult(ReadCadMapAlone(doc, fileName));
    };
}

} // namespace qm
