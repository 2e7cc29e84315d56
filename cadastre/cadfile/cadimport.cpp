#include "cadastre/cadfile/cadimport.h"

#include "cadastre/cadfile/cadbefore.h"
#include "cadastre/cadfile/cadreader.h"
#include "cadastre/cadfile/cadzem.h"
#include "core/codepage.h"
#include "core/feedback.h"
#include "core/filehelpers.h"
#include "core/messagedialogs.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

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

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

} // namespace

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
    if (!silent) {
        const tfilenameparts parts = SplitFileName(fileName);
        doc.SetFileName(parts.folder + parts.name + ".a");
    }
    reader.Silent = silent;
    tcadtablesbefore before;
    reader.KeepTablesIn(before);
    const bool read = reader.ReadBlocks();
    reader.CloseText();
    if (!read) return Status(CadFileShared, std::string());
    tcadfilereport report;
    if (!silent) {
        if (progress) progress->SetCaption(W1251("Зaпазване..."));
        doc.Saved = 0;
        doc.HomeExtent = doc.Bounds;
        Result<tcadfilereport> saved = doc.SaveToFile(doc.FileName, true);
        // Tables without their map would be a half import.
        if (!saved.ok()) return TablesPutBack(before, doc, saved.status());
        report = saved.value();
        doc.HomeExtent = doc.Bounds;
    }
    before.Keep();
    return report;
}

namespace {

bool ImportIntoMap(bool zem, tafilec& doc, const std::string& fileName, const std::string& targetPath,
                   tfeedback* progress, tcadtablesbefore* before) {
    if (!FileExistsFind(fileName)) {
        ShowConfirmOk(W1251("Файлаt:") + MessageName(fileName) + W1251(" не е намерен"));
        return false;
    }
    const tfilenameparts source = SplitFileName(fileName);
    const std::string folder = SplitFileName(targetPath).folder;
    std::string readName = fileName;
    const std::string copy = folder + source.name + source.extension;
    if (!SameFile(source.folder.empty() ? "." : source.folder, folder.empty() ? "." : folder)) {
        // Copied beside the target and renamed into place.
        const std::string temp = TempFileName(copy);
        std::error_code ec;
        std::string error;
        if (temp.empty() ||
            !std::filesystem::copy_file(fileName, temp, std::filesystem::copy_options::overwrite_existing, ec) ||
            !CommitTempFile(temp, copy, &error)) {
            if (!temp.empty()) DeleteFileIfExists(temp);
            ShowMessageBg(W1251("Файлът ") + MessageName(fileName) + W1251(" не може да се копира в ") +
                          MessageName(folder));
            return false;
        }
        readName = copy;
    }
    Result<std::string> bytes = ReadBytes(readName);
    if (!bytes.ok()) {
        ShowMessageBg(bytes.status().message());
        return false;
    }
    std::unique_ptr<TinCadfile> made;
    if (zem)
        made = std::make_unique<TinZemCadfile>(readName, bytes.value(), progress, &doc);
    else
        made = std::make_unique<TinCadfile>(TinCadfile::Variant::Cad, readName, bytes.value(), true, progress, &doc);
    TinCadfile& reader = *made;
    const Status frame = reader.OpenText();
    if (!frame.ok()) {
        ShowMessageBg(Refused(readName, frame).message());
        return false;
    }
    doc.SetFileName(folder + source.name + ".a");
    // The map keeps the file's reference point, near its data: taken onto the forest map's
    // reference point its singles would lose what the file gives (half a metre 8 000 km
    // away). It is moved onto the forest map's frame only when it is read to be drawn.
    doc.OriginX = 0;
    doc.OriginY = 0;
    reader.ShowProtocol = false;
    if (before) reader.KeepTablesIn(*before);
    const bool read = reader.ReadBlocks();
    reader.CloseText();
    return read;
}

} // namespace

bool ImportCadCadastre(tafilec& doc, const std::string& fileName, const std::string& targetPath, tfeedback* progress,
                       tcadtablesbefore* before) {
    return ImportIntoMap(false, doc, fileName, targetPath, progress, before);
}

bool ImportZemCadastre(tafilec& doc, const std::string& fileName, const std::string& targetPath, tfeedback* progress,
                       tcadtablesbefore* before) {
    return ImportIntoMap(true, doc, fileName, targetPath, progress, before);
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
