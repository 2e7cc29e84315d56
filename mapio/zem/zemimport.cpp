// The import of a ZEM file into a new project folder, and the reader's entry point.
//
// Order of the work: the file is read and pre-scanned, and refused (with nothing touched)
// for a wrong version, a header without END_HEADER, a missing enterprise code, a block the
// file ends inside, a missing year, or at the user's word when it lacks tables its version
// carries; then the folders are made, the user is asked before tables that hold data are
// emptied, the file is copied into the project folder, the blocks are read, the map is
// checked and saved.
#include "mapio/zem/zemimport.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/feedback.h"
#include "core/filehelpers.h"
#include "core/messagedialogs.h"
#include "core/numtext.h"
#include "core/replacefile.h"
#include "core/textutil.h"
#include "db/checks/errtable.h"
#include "db/forest/gs.h"
#include "db/forest/invtables.h"
#include "db/projects/projectswap.h"
#include "db/tables/dbfields.h"
#include "map/forest/afile.h"
#include "mapio/forestmap/forestmap.h"
#include "mapio/zem/zemareas.h"
#include "mapio/zem/zemprescan.h"
#include "mapio/zem/zemreader.h"
#include "platform/dbase/dbffolderlock.h"
#include "platform/dbase/dbftable.h"
#include "platform/dbase/dbreport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

namespace qm {

namespace fs = std::filesystem;

namespace {

// Larger files are refused before they are read into memory.
constexpr uintmax_t MaxZemFileBytes = uintmax_t(1) << 30;

std::string Shown(const std::string& path) {
    return MessageName(path);
}

class ttableerrors : public tzemerrors {
public:
    explicit ttableerrors(Terrdbfile& table) : table_(table) {}
    // A parameter the table's columns cannot hold (N 10, N 10.2) is held at their edge, so
    // that the row is not refused.
    void Add(const terrrec& rec) override {
        terrrec row = rec;
        row.ipara = std::max(row.ipara, -999999999);
        row.rpara = std::isfinite(row.rpara) ? std::clamp(row.rpara, -999999.99, 9999999.99) : 0;
        table_.Add(row);
    }

private:
    Terrdbfile& table_;
};

bool ReadAll(const std::string& path, std::string& bytes) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec || size > MaxZemFileBytes) return false;
    bytes.assign(size, '\0');
    std::ifstream in(path, std::ios::binary);
    return in && in.read(bytes.data(), std::streamsize(size));
}

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

// The progress window steps aside while the user is asked or told something: it stays on
// top and would hide the question.
class taside {
public:
    explicit taside(tfeedback* progress) : progress_(progress) {
        if (progress_) progress_->SetShown(false);
    }
    ~taside() {
        if (progress_) progress_->SetShown(true);
    }
    taside(const taside&) = delete;
    taside& operator=(const taside&) = delete;

private:
    tfeedback* progress_;
};

// What the tables report while the import runs: the first failure is kept and ends the
// import; none is shown on its own (a full disk would show one message per row).
class tfailedwrites {
public:
    tfailedwrites()
        : previous_(SetDbReportHook([this](const std::string&, const std::string& text) {
              if (first_.empty()) first_ = text.empty() ? W1251("неизвестна грешка") : text;
          })) {}
    ~tfailedwrites() { SetDbReportHook(std::move(previous_)); }
    tfailedwrites(const tfailedwrites&) = delete;
    tfailedwrites& operator=(const tfailedwrites&) = delete;

    bool Any() const { return !first_.empty(); }
    const std::string& First() const { return first_; }

private:
    std::string first_;
    DbReportHook previous_;
};

class tasideprompts : public tzemprompts {
public:
    tasideprompts(tzemprompts& prompts, tfeedback* progress) : prompts_(prompts), progress_(progress) {}
    int GetAnswer(std::string_view question, const std::vector<std::string>& answers, int preselected) override {
        const taside aside(progress_);
        return prompts_.GetAnswer(question, answers, preselected);
    }
    bool EditDocumentSettings(tafile& doc) override {
        const taside aside(progress_);
        return prompts_.EditDocumentSettings(doc);
    }

private:
    tzemprompts& prompts_;
    tfeedback* progress_;
};

// Texts separated by ", ".
std::string CommaList(const std::vector<std::string>& texts) {
    std::string list;
    for (const std::string& text : texts)
        list += (list.empty() ? "" : ", ") + text;
    return list;
}

} // namespace

int tscriptedzemprompts::GetAnswer(std::string_view question, const std::vector<std::string>& answers,
                                   int preselected) {
    Asked.emplace_back(question);
    if (Answers.empty()) return -1;
    const int answer = Answers.front();
    Answers.erase(Answers.begin());
    return answer;
}

bool tscriptedzemprompts::EditDocumentSettings(tafile& doc) {
    ++SettingsShown;
    if (Codes.empty() || !doc.Gs) return false;
    doc.Gs->code = Codes.front();
    Codes.erase(Codes.begin());
    return true;
}

bool HasNonCyrillicChar(std::string_view code) {
    if (code.size() != 2) return false;
    for (const char c : code) {
        const auto byte = static_cast<unsigned char>(c);
        if (!(c == ' ' || c == '*' || c == '-' || (c >= '0' && c <= '9') || byte >= 0xC0)) return true;
    }
    return false;
}

bool ReadZemBlocks(tafile& doc, std::string_view bytes, const tzemreadcontext& context) {
    zem::tzemreader reader(doc, bytes, context);
    return reader.ReadBlocks();
}

bool ImportZem(tafile& doc, const std::string& path, tfeedback* progress, tzemprompts& prompts,
               const std::function<bool(const std::string&)>& mapHeld) {
    const tclearstop clear(progress);
    // Shown again when the blocks are read.
    if (progress) progress->SetShown(false);
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        ShowPlainMessage(W1251("Файлаt:") + Shown(path) + W1251(" не е намерен"));
        return false;
    }
    std::string bytes;
    if (!ReadAll(path, bytes)) {
        ShowMsgOk(W1251("Файлът ") + Shown(path) + W1251(" не може да бъде прочетен"));
        return false;
    }
    // A file converted to UTF-8 would be read letter by letter as MIK: keys, names and the
    // enterprise garbled, with no error row. It is refused before anything is touched.
    if (zem::ZemLooksUtf8(bytes)) {
        ShowMsgOk(W1251("Файлът ") + Shown(path) +
                  W1251(" е записан в UTF-8, а не в кодовата таблица на формата ZEM (MIK). Вносът не е започнат."));
        return false;
    }
    // Everything that refuses the file is known before anything is made or emptied.
    const zem::tzemprescan scan = zem::ZemPrescan(bytes);
    if (scan.VersionRefused) {
        MessageBoxBg(W1251("Грешна версия ") + OemToAnsiStr(scan.Version) + W1251(" на файла ") + Shown(path), mtError,
                     mbOK, 0);
        return false;
    }
    if (scan.HasHeader && !scan.HeaderEnded) {
        ShowMsgOk(W1251("Заглавният блок на файла ") + Shown(path) + W1251(" не завършва с END_HEADER"));
        return false;
    }
    if (scan.ReferenceLine != 0) {
        ShowMsgOk(Shown(path) + ": " + zem::ZemReferenceRefused(scan.ReferenceLine, scan.Reference));
        return false;
    }
    const std::string code = TrimSpaces(OemToAnsiStr(scan.Code));
    const std::string year = TrimSpaces(zem::ZemProjectYear(OemToAnsiStr(scan.Date)));
    if (code.empty()) {
        ShowMsgOk(zem::ZemMissingCodeText(scan, Shown(path)));
        return false;
    }
    // A file cut off inside a block would give a project without the rows, contours or
    // tables after the cut, and no word of it.
    if (scan.OpenBlockLine != 0) {
        ShowMsgOk(zem::ZemCutText(scan, Shown(path)) + W1251(" Вносът не е започнат."));
        return false;
    }
    if (ValIntTrim(year) < 1900) {
        ShowMsgOk(W1251("Липсва година на проекта"));
        return false;
    }

    const fs::path dataFolder(Engine().DataFolder);
    const fs::path folder = dataFolder / (Win1251ToUtf8(code) + "_" + Win1251ToUtf8(year));
    const std::string mapFile = (folder / fs::path(path).stem()).string() + ".A";
    // The window that holds the map would draw and save its own copy over the new one.
    if (mapHeld && mapHeld(mapFile)) {
        ShowMsgOk(W1251("Картата ") + Shown(mapFile) +
                  W1251(" е отворена. Затворете я, преди да запишете друга карта на нейно място. Вносът не е "
                        "започнат."));
        return false;
    }
    // A file cut off between two blocks cannot be told from one that carries fewer tables:
    // the user is asked while nothing is touched yet.
    if (const std::vector<std::string> missing = zem::ZemMissingTables(scan); !missing.empty()) {
        const std::string shortName = Shown(fs::path(path).filename().string());
        const int answer = prompts.GetAnswer(zem::ZemMissingTablesQuestion(scan, shortName, missing),
                                             {W1251("Отказ"), W1251("Внасяне")}, 0);
        if (answer != 1) return false;
    }

    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        ShowMsgOk(W1251("Папката ") + Shown(folder.string()) + W1251(" не може да бъде създадена"));
        return false;
    }
    // Another program that has the project open would lose the import, or the import its
    // changes: it is not begun.
    const Result<std::shared_ptr<DbfFolderLock>> held = DbfFolderLock::Take(folder);
    if (!held.ok() && held.status().code() == kDbfErrFolderHeld) {
        ShowMsgOk(held.status().message() + W1251(" Вносът не е започнат."));
        return false;
    }
    // An earlier import into the folder that did not finish is finished or undone first.
    if (const std::string recovered = RecoverProjectSwap(folder.string()); !recovered.empty()) ShowMsgOk(recovered);
    const std::string errorFile = fs::path(mapFile).stem().string() + "er.dbf";
    const fs::path copy = folder / fs::path(path).filename();
    const bool copied = !SameFile(path, copy);

    // The project's files as they are now: an import that fails, or that the program does
    // not live to finish, leaves them so. Every failure a table reports from here on is
    // caught; the first ends the import.
    std::vector<std::string> touched = {fs::path(mapFile).filename().string(),
                                        fs::path(mapFile).replace_extension(".BAK").filename().string(), errorFile};
    if (copied) touched.push_back(copy.filename().string());
    tprojectswap before;
    if (const Status taken = before.Begin(folder.string(), path, touched); !taken.ok()) {
        ShowMsgOk(W1251("Вносът на ") + Shown(path) + W1251(" не може да започне: ") + taken.message());
        return false;
    }
    tfailedwrites failures;
    const auto failed = [&](const std::string& why) {
        if (progress) progress->SetShown(false);
        const Status restored = before.Undo();
        ShowMsgOk(W1251("Вносът на ") + Shown(path) + W1251(" е прекъснат: ") + why +
                  (restored.ok() ? W1251(". Таблиците на проекта са оставени, както бяха преди вноса.")
                                 : ". " + restored.message()));
        return false;
    };

    // Tables that hold data are emptied only when the user says so twice.
    {
        tgs existing;
        existing.Open(code, mapFile);
        if (failures.Any()) return failed(failures.First());
        if (!existing.AllEmpty()) {
            const int answer = prompts.GetAnswer(W1251("В директорията вече има данни за ДГС ") + existing.name,
                                                 {W1251("Отказ"), W1251("Заместваване")}, 1);
            if (answer != 1 || MessageBoxBg(W1251("Сигурни ли сте, че искате да изтриете старите данни?"),
                                            mtConfirmation, mbYesNo, 0, mbNo) != mrYes) {
                (void)before.Undo(); // tables made by the look are not left behind
                return false;
            }
            existing.EmptyAll();
            if (failures.Any()) return failed(failures.First());
        }
    }

    if (copied) {
        if (const Status written = WriteFileReplacing(copy.string(), bytes); !written.ok())
            return failed(W1251("грешка при запис на файла ") + Shown(copy.string()) + ": " + written.message());
    }

    doc.FileName = mapFile;
    // The document's data set stays the one its table links read through.
    if (!doc.Gs) return false;
    doc.Gs->Open(code, mapFile);
    Terrdbfile errorTable;
    errorTable.Init(mapFile);
    errorTable.Empty();
    if (failures.Any()) return failed(failures.First());
    ttableerrors errors(errorTable);
    tzemreadcontext context;
    context.ZemPath = copy.string();
    context.Errors = &errors;
    tasideprompts aside(prompts, progress);
    context.Prompts = &aside;
    context.Progress = progress;
    context.Message = [progress](std::string_view text) {
        const taside hidden(progress);
        ShowConfirmOk(text);
    };
    context.WriteFailed = [&failures] { return failures.Any(); };
    // A stopped or failed import leaves no half project: the tables, the error table and
    // the copy of the file go back to what they were before it, and the map is not saved.
    const auto stopped = [&] {
        (void)before.Undo();
        progress->SetShown(false);
        ShowMsgOk(progress->StoppedStatus(W1251("Четене на ") + Shown(path)).message() +
                  W1251("; проектът не е прочетен"));
        return false;
    };
    const auto refused = [&] {
        (void)before.Undo();
        return false;
    };
    if (progress) progress->SetShown(true);
    if (!ReadZemBlocks(doc, bytes, context)) {
        if (failures.Any()) return failed(failures.First());
        return StopAsked(progress) ? stopped() : refused();
    }

    doc.CalcContourShapes();
    if (!doc.RunChecks(progress, errorTable)) return stopped();
    if (failures.Any()) return failed(failures.First());
    std::vector<std::string> unequalised;
    if (const Status filled = zem::EqualizeImportedAreas(*doc.Gs, unequalised); !filled.ok())
        return failed(filled.message());
    doc.RecalcBounds();
    if (progress) progress->SetLines(W1251("Запис на файла"), {});
    const Result<tmapfilereport> saved = SaveToFile(doc, mapFile);
    if (!saved.ok()) return failed(saved.status().message());
    if (failures.Any()) return failed(failures.First());
    if (const Status kept = before.Commit(); !kept.ok()) return failed(kept.message());
    if (!unequalised.empty()) {
        const taside hidden(progress);
        ShowMsgOk(W1251("В отдели ") + CommaList(unequalised) +
                  W1251(" площите на подотделите не могат да бъдат изравнени: сборът им в ха се различава от площта на "
                        "отдела."));
    }
    // What the checks found is said, with where to read it.
    if (const int32_t rows = errorTable.LiveCount(); rows > 0) {
        const taside hidden(progress);
        ShowMsgOk(W1251("Вносът на ") + Shown(path) + W1251(" завърши: в списъка на грешките има ") +
                  std::to_string(rows) + W1251(" записа (Данни › Списък на грешките)."));
    }
    return true;
}

} // namespace qm
