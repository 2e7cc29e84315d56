#include "cadastre/cadfile/cadimport.h"

#include "cadastre/cadfile/cadbefore.h"
#include "cadastre/cadfile/cadreader.h"
#include "cadastre/cadfile/cadzem.h"
#include "core/codepage.h"
#include "core/feedback.h"
#include "core/filehelpers.h"
#include "core/messagedialogs.h"
#include "core/replacefile.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

namespace qm {

namespace {

// Larger files are not exchange files of one land territory.
constexpr uintmax_t kMaxCadFileSize = uintmax_t(1) << 31;

Status NotFound(const std::string& fileName) {
    return Status(CadFileShared, W1251("Файлът:") + MessageName(fileName) + W1251(" не е намерен"));
}

Result<std::string> ReadBytes(const std::string& fileName) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(fileName, ec);
    if (ec) return NotFound(fileName);
    if (size > kMaxCadFileSize)
        return Status(CadFileShared, W1251("Файлът ") + MessageName(fileName) + W1251(" е твърде голям"));
    std::ifstream in(fileName, std::ios::binary);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(size)))
        return Status(CadFileShared, W1251("Файлът ") + MessageName(fileName) + W1251(" не може да се прочете"));
    return bytes;
}

// The open step and the frame check; the message names the file.
Status Refused(const std::string& fileName, const Status& frame) {
    return Status(CadFileShared, MessageName(fileName) + ": " + frame.message());
}

// The failure of the step after the reading, with the territory's tables put back.
Status TablesPutBack(tcadtablesbefore& before, tafilec& doc, const Status& failure) {
    return Status(failure.code(), failure.message() + TablesBackText(before.Restore(&doc)));
}

// The files beside the map a reading makes or rewrites besides the tables (names in its
// folder): the map with its backup (and the backup's own temporary name while the map is
// saved), its settings and the protocol.
std::vector<std::string> MapFiles(const std::string& bareName) {
    return {bareName + ".a", bareName + ".BAK", bareName + ".BAK~", bareName + ".ini", bareName + ".txt"};
}

// The message of a reading that cannot begin.
std::string NotBegun(const std::string& fileName, const Status& why) {
    return W1251("Четенето на ") + MessageName(fileName) + W1251(" не може да започне: ") + why.message();
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

} // namespace

std::vector<std::string> ExchangeFileTerritories(const std::string& fileName, bool zem) {
    const Result<std::string> bytes = ReadBytes(fileName);
    if (!bytes.ok()) return {};
    std::unique_ptr<TinCadfile> reader;
    if (zem)
        reader = std::make_unique<TinZemCadfile>(fileName, bytes.value(), nullptr, nullptr);
    else
        reader =
            std::make_unique<TinCadfile>(TinCadfile::Variant::Cad, fileName, bytes.value(), false, nullptr, nullptr);
    // A damaged frame is for the reading to refuse, with its own message.
    (void)reader->OpenText();
    return reader->Territories();
}

Result<tcadfilereport> ImportCadFile(tafilec& doc, const std::string& fileName, tfeedback* progress, bool silent,
                                     int option) {
    doc.Ready = 0;
    if (!FileExistsFind(fileName)) return NotFound(fileName);
    Result<std::string> bytes = ReadBytes(fileName);
    if (!bytes.ok()) return bytes.status();
    // The exchange-reader setting of the cadastre settings: detect the code page.
    TinCadfile reader(TinCadfile::Variant::ByExt, fileName, bytes.value(), true, progress, &doc);
    (void)option;
    const Status frame = reader.OpenText();
    if (!frame.ok()) return Refused(fileName, frame);
    tcadtablesbefore before;
    if (!silent) {
        const tfilenameparts parts = SplitFileName(fileName);
        // The map and its tables change together or not at all, whenever the program ends.
        if (const Status begun = before.Begin(parts.folder, fileName, reader.Territories(), MapFiles(parts.name));
            !begun.ok())
            return Status(CadFileShared, NotBegun(fileName, begun));
        doc.SetFileName(parts.folder + parts.name + ".a");
    }
    reader.Silent = silent;
    reader.KeepTablesIn(before);
    const bool read = reader.ReadBlocks();
    reader.CloseText();
    // A map never made has no settings file either.
    if (!read) {
        doc.SettingsKnown = false;
        return Status(CadFileShared, std::string());
    }
    tcadfilereport report;
    if (!silent) {
        if (progress) progress->SetCaption(W1251("Зaпазване..."));
        doc.Saved = 0;
        doc.HomeExtent = doc.Bounds;
        Result<tcadfilereport> saved = doc.SaveToFile(doc.FileName, true);
        // Tables without their map would be a half import.
        if (!saved.ok()) {
            doc.SettingsKnown = false;
            return TablesPutBack(before, doc, saved.status());
        }
        report = saved.value();
        doc.HomeExtent = doc.Bounds;
    }
    if (const Status kept = before.Keep(&doc); !kept.ok()) {
        doc.SettingsKnown = false;
        return Status(CadFileShared, kept.message());
    }
    return report;
}

namespace {

bool ImportIntoMap(bool zem, tafilec& doc, const std::string& fileName, const std::string& targetPath,
                   tfeedback* progress, tcadtablesbefore* before, tcadreading* reading) {
    if (!FileExistsFind(fileName)) {
        ShowConfirmOk(W1251("Файлаt:") + MessageName(fileName) + W1251(" не е намерен"));
        return false;
    }
    const tfilenameparts source = SplitFileName(fileName);
    const std::string folder = SplitFileName(targetPath).folder;
    const std::string copy = folder + source.name + source.extension;
    const bool copied = !SameFile(source.folder.empty() ? "." : source.folder, folder.empty() ? "." : folder);
    // The file is read, and a damaged one refused, before anything in the folder changes.
    Result<std::string> bytes = ReadBytes(fileName);
    if (!bytes.ok()) {
        ShowMessageBg(bytes.status().message());
        return false;
    }
    std::unique_ptr<TinCadfile> made;
    // Its messages name the file the user chose; the copy holds the same bytes.
    if (zem)
        made = std::make_unique<TinZemCadfile>(fileName, bytes.value(), progress, &doc);
    else
        made = std::make_unique<TinCadfile>(TinCadfile::Variant::Cad, fileName, bytes.value(), true, progress, &doc);
    TinCadfile& reader = *made;
    const Status frame = reader.OpenText();
    if (!frame.ok()) {
        // A refused file is an error, as the reader's own refusals are, with no empty gauge
        // behind it.
        if (progress) progress->SetShown(false);
        MessageBoxBg(Refused(fileName, frame).message(), mtError, mbOK, 0);
        return false;
    }
    // The map, its tables, protocol and the copy of the file change together or not at all,
    // whenever the program ends; until the caller has saved the map when it keeps them.
    tcadtablesbefore& kept = before ? *before : reader.TablesBefore();
    std::vector<std::string> files = MapFiles(source.name);
    if (copied) files.push_back(source.name + source.extension);
    if (const Status begun = kept.Begin(folder, fileName, reader.Territories(), files); !begun.ok()) {
        ShowMessageBg(NotBegun(fileName, begun));
        return false;
    }
    if (copied) {
        if (const Status written = WriteFileReplacing(copy, bytes.value()); !written.ok()) {
            (void)kept.Restore(&doc);
            ShowMessageBg(W1251("Файлът ") + MessageName(fileName) + W1251(" не може да се копира в ") +
                          MessageName(folder) + ": " + written.message());
            return false;
        }
    }
    doc.SetFileName(folder + source.name + ".a");
    // The map keeps the file's reference point, near its data: taken onto the forest map's
    // reference point its singles would lose what the file gives (half a metre 8 000 km
    // away). It is moved onto the forest map's frame only when it is read to be drawn.
    doc.OriginX = 0;
    doc.OriginY = 0;
    reader.ShowProtocol = false;
    reader.KeepTablesIn(kept);
    const bool read = reader.ReadBlocks();
    reader.CloseText();
    if (reading) {
        reading->Merged = reader.Merge;
        reading->UnknownSystem = reader.UnknownSystem;
    }
    // A map never made has no settings file either.
    if (!read) doc.SettingsKnown = false;
    return read;
}

} // namespace

bool ImportCadCadastre(tafilec& doc, const std::string& fileName, const std::string& targetPath, tfeedback* progress,
                       tcadtablesbefore* before, tcadreading* reading) {
    return ImportIntoMap(false, doc, fileName, targetPath, progress, before, reading);
}

bool ImportZemCadastre(tafilec& doc, const std::string& fileName, const std::string& targetPath, tfeedback* progress,
                       tcadtablesbefore* before, tcadreading* reading) {
    return ImportIntoMap(true, doc, fileName, targetPath, progress, before, reading);
}

void InstallCadImport() {
    RegisterCadSettings();
    CadFileLinks().ImportCad = [](tafilec& doc, const std::string& fileName, tfeedback* progress, bool silent,
                                  int option) { return ImportCadFile(doc, fileName, progress, silent, option); };
    CadFileLinks().ImportZem = [](tafilec& doc, const std::string& fileName, tfeedback* progress, int option) {
        return ImportZemFile(doc, fileName, progress, option);
    };
}

} // namespace qm
