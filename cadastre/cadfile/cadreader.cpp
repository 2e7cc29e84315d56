#include "cadastre/cadfile/cadreader.h"

#include "cadastre/cadfile/cadcodes.h"
#include "cadastre/cadfile/cadtables.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/feedback.h"
#include "core/filehelpers.h"
#include "core/inifile.h"
#include "core/messagedialogs.h"
#include "core/shortdate.h"
#include "core/stateitem.h"
#include "core/textbytes.h"
#include "db/cadastre/cadimport.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/zeml.h"
#include "map/nomenclature/nomenclature.h"
#include "platform/dbase/dbreport.h"

#include <cstdio>
#include <fstream>

namespace qm {

tcadprompts*& CadPrompts() {
    static tcadprompts* prompts = nullptr;
    return prompts;
}

namespace {
void OpenNothing(const std::string&) {}
} // namespace

tcadprotocolopener CadProtocolOpener = &OpenNothing;

TinCadfile::TinCadfile(Variant variant, std::string fileName, std::string_view bytes, bool detectCodePage,
                       tfeedback* progress, tafilec* document)
    : Kind(variant), MestnostMap(std::make_unique<tintcodemap>()), IzdatelMap(std::make_unique<tintcodemap>()),
      ZapovedMap(std::make_unique<tintcodemap>()), UlicaMap(std::make_unique<tstrcodemap>()),
      fileName_(std::move(fileName)), bytes_(bytes), detect_(detectCodePage), progress_(progress), doc_(document) {
    switch (variant) {
    case Variant::Cad:
        LevelMask = 0xFFFF;
        break;
    case Variant::ByExt:
        LevelMask = 878;
        break;
    case Variant::Zem:
        LevelMask = 942;
        DottedIds = false;
        detect_ = false;
        break;
    }
    CodePage = detect_ ? DetectCadCodePage(bytes_) : CadCodeMik;
}

TinCadfile::~TinCadfile() = default;

Status TinCadfile::OpenText() {
    lines_ = std::make_unique<tcadlines>(bytes_);
    LineCount = lines_->Count();
    LineNo = 0;
    if (progress_) progress_->Reset(static_cast<int32_t>(std::min<size_t>(LineCount, INT32_MAX)));
    // The format's letters are single bytes: a file converted to UTF-8 is refused, as the
    // other exchange files are, before a territory is touched.
    const std::string codePages = Kind == Variant::Zem ? std::string("MIK") : W1251("Windows-1251 или DOS");
    if (Status utf8 = RefuseUtf8Text(bytes_, {}, codePages); !utf8.ok()) return utf8;
    return CheckCadFrame(*lines_, CodePage);
}

bool TinCadfile::NextLine(std::string& line) {
    // Nothing is read after a failure or a stop request.
    if (!lines_ || LineNo >= lines_->Count() || Stopped()) return false;
    line.assign(lines_->At(LineNo));
    ++LineNo;
    if (progress_) progress_->StepBy(1);
    return true;
}

tzeml* TinCadfile::Zeml() const {
    return doc_ ? doc_->CurZeml : nullptr;
}

void TinCadfile::WriteProtocol(std::string text) {
    protocol_.push_back(std::move(text));
}

bool TinCadfile::Stopped() const {
    return stop_.has_value() || StopAsked(progress_);
}

void TinCadfile::WriteFailed(const std::string& message) {
    if (stop_) return;
    std::string where = finishing_ ? W1251("при довършване на данните") : W1251("на ред ") + std::to_string(LineNo);
    if (!finishing_ && !TableName.empty()) where += W1251(", таблица ") + TableName;
    stop_ = W1251("Четенето е прекратено ") + where + ": " + message;
}

void TinCadfile::ShowOnce(const std::string& key, const std::string& text) {
    if (shown_.insert(key).second) {
        if (progress_) progress_->SetShown(false);
        ShowConfirmOk(text + W1251(" на файла ") + MessageName(fileName_));
        if (progress_) progress_->SetShown(true);
    }
    WriteProtocol(text);
}

void TinCadfile::ShowRefusal(const std::string& text) {
    if (progress_) progress_->SetShown(false);
    MessageBoxBg(text, mtError, mbOK, 0);
}

float TinCadfile::LabelScale() const {
    return FileScale > 0 ? FileScale : Engine().CurrentScale;
}

std::string TinCadfile::ProtocolPath() const {
    const tfilenameparts parts = SplitFileName(doc_ ? doc_->FileName : fileName_);
    return parts.folder + parts.name + ".txt";
}

namespace {

// The type of a code in the table; 0 for none.
int32_t TypeOfCode(const std::unordered_map<int32_t, int32_t>& table, int32_t code) {
    const auto it = table.find(code);
    return it == table.end() ? 0 : it->second;
}

// The type of a code, or else of the code it is read as when it has no type of its own;
// 0 for none.
int32_t TypeOrNearest(const std::unordered_map<int32_t, int32_t>& table, int32_t code, int32_t (*nearest)(int32_t)) {
    const int32_t type = TypeOfCode(table, code);
    if (type != 0) return type;
    const int32_t other = nearest(code);
    return other != 0 ? TypeOfCode(table, other) : 0;
}

} // namespace

void TinCadfile::BuildCodeTables() {
    const tnomenclature& nom = Nom();
    // Every code the nomenclature gives a type, whatever its size; the first type wins.
    auto build = [](std::unordered_map<int32_t, int32_t>& table, int firstType, int lastType, auto codeOf) {
        table.clear();
        for (int type = firstType; type <= lastType; ++type)
            if (const int32_t code = codeOf(type); code > 0) table.emplace(code, type);
    };
    build(pointCodes_, 0, PntTypeCount - 1, [&](int t) { return nom.PntTypes[size_t(t)].ZemCode; });
    build(lineCodes_, 0, LineTypeCount - 1, [&](int t) { return nom.LineTypes[size_t(t)].ZemCode; });
    build(signCodes_, 0, UzTypeCount - 1, [&](int t) { return nom.UzTypes[size_t(t)].ZemCode; });
    build(textCodes_, 1, 250, [&](int t) { return nom.TextTypes[size_t(t)].ZemCode; });
}

int32_t TinCadfile::PointKind(int32_t code) {
    const int32_t kind = TypeOfCode(pointCodes_, code);
    return kind == 0 ? 2 : kind;
}

int32_t TinCadfile::LineType(int32_t code) {
    if (SpecialProducer) {
        static const std::map<int32_t, int32_t> kFixed = {
            {306, 95},  {316, 105}, {327, 120}, {308, 97},  {318, 107}, {329, 96},  {309, 98},  {317, 106}, {700, 113},
            {321, 101}, {319, 108}, {701, 3},   {313, 102}, {323, 112}, {341, 130}, {314, 103}, {315, 104}, {339, 131}};
        if (const auto it = kFixed.find(code); it != kFixed.end()) return it->second;
    }
    const int32_t type = TypeOrNearest(lineCodes_, code, NearestLineCode);
    if (type != 0) return type;
    WriteProtocol(W1251("Грешен тип на линия ") + std::to_string(code) + W1251(" на ред ") + std::to_string(LineNo));
    return 2;
}

int32_t TinCadfile::TextType(int32_t code) {
    const int32_t type = TypeOrNearest(textCodes_, code, NearestTextCode);
    if (type != 0) return type;
    WriteProtocol(W1251("Грешен тип на текст ") + std::to_string(code) + W1251(" на ред ") + std::to_string(LineNo));
    return 2;
}

int32_t TinCadfile::SignType(int32_t code) {
    const int32_t type = TypeOfCode(signCodes_, code);
    if (type != 0) return type;
    WriteProtocol(W1251("Грешен тип на условен знак ") + std::to_string(code) + W1251(" на ред ") +
                  std::to_string(LineNo));
    return 2;
}

void TinCadfile::SkipUntil(std::string_view endWord) {
    std::string line;
    while (NextLine(line)) {
        std::string rest = line;
        std::string word = CutCadWord(rest);
        for (char& c : word)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (word == endWord) return;
    }
}

namespace {

// While a file is read, what the database layer reports goes to the reader instead of a
// message of its own, row after row; the hook before is back afterwards.
class treportstoreader {
public:
    explicit treportstoreader(TinCadfile& reader)
        : before_(SetDbReportHook(
              [&reader](const std::string& prefix, const std::string& text) { reader.WriteFailed(prefix + text); })) {}
    ~treportstoreader() { SetDbReportHook(std::move(before_)); }
    treportstoreader(const treportstoreader&) = delete;
    treportstoreader& operator=(const treportstoreader&) = delete;

private:
    DbReportHook before_;
};

} // namespace

bool TinCadfile::ReadBlocks() {
    const treportstoreader reports(*this);
    const tclearstop clear(progress_);
    const tnomenclature& nom = Nom();
    if (nom.LineTypes[2].ZemCode == 2)
        ShowConfirmOk(std::to_string(static_cast<int64_t>(Engine().CurrentScale)) + W1251(".NOM файла е стар формат"));
    BuildCodeTables();
    protocol_.clear();
    const tfilenameparts name = SplitFileName(fileName_);
    WriteProtocol(W1251("Протокол от четене на ") + Utf8ToWin1251(name.name + name.extension) + W1251(" на ") +
                  TodayText());
    // A reading that no caller has begun keeps what it writes itself: the tables of the
    // territories the file names and the protocol.
    if (!before_->Taken() && !doc_->FileName.empty()) {
        const tfilenameparts map = SplitFileName(doc_->FileName);
        const Status begun =
            before_->Begin(map.folder, fileName_, Territories(), {SplitFileName(ProtocolPath()).name + ".txt"});
        if (!begun.ok()) {
            ShowRefusal(W1251("Четенето на ") + MessageName(name.name + name.extension) +
                        W1251(" не може да започне: ") + begun.message());
            return false;
        }
    }
    // Known before the header is read: the header then asks nothing about its territory.
    headerOnly_ = Kind != Variant::Zem && HeaderOnly();
    bool result = true;
    std::string line;
    while (!Stopped() && NextLine(line)) {
        std::string rest(TrimCadLeft(line));
        std::string word = CutCadWord(rest);
        for (char& c : word)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (word.empty()) continue;
        TableName.clear();
        if (word == "HEADER") {
            if (!ReadHeader()) {
                result = false;
                break;
            }
            if (headerOnly_) {
                // Read, it would make the territory with its tables as if the file held its data.
                const std::string message = W1251("Файлът ") + MessageName(fileName_) +
                                            W1251(" съдържа само заглавна част (HEADER), без слоеве (LAYER) и "
                                                  "таблици (TABLE): в него няма данни за землище и не е прочетен.");
                WriteProtocol(message);
                ShowRefusal(message);
                result = false;
                break;
            }
            BuildCodeTables();
        } else if (word == "LAYER") {
            ReadLayer(rest);
        } else if (word == "CONTROL") {
            ReadControl(rest);
        } else if (word == "TABLE") {
            ReadTable(rest);
        } else {
            WriteProtocol(W1251("Непознат блок ") + word + W1251(" в ред ") + std::to_string(LineNo));
        }
    }
    if (result && !Stopped()) {
        finishing_ = true;
        ResolveInnerContours();
        FinishImport();
    }
    DropScratchTables();
    if (StopAsked(progress_) && !stop_)
        stop_ = progress_->StoppedStatus(W1251("Четене на ") + MessageName(name.name + name.extension)).message();
    if (Stopped()) {
        // Neither the territory's tables nor the map are left half-read: the tables go back
        // to what they were before the reading, the map is not made.
        result = false;
        const std::string message = *stop_ + TablesBackText(before_->Restore(doc_));
        WriteProtocol(message);
        WriteProtocol(W1251("Нищо след тази грешка не е записано; картата не е записана."));
        ShowRefusal(message);
    } else if (!result) {
        // A refused header: the tables it opened for its question go back as they were.
        (void)before_->Restore(doc_);
    } else {
        doc_->RecalcBounds();
        doc_->HomeExtent = doc_->Bounds;
        doc_->Saved = 0;
        doc_->DetermineLevels(true, nullptr);
        doc_->OpenZemls(progress_);
    }
    // The protocol is written beside the map through a temporary file; a document without
    // a file (a check of the bytes alone) keeps it in memory. A reading that did not end
    // well leaves the folder as it was, but for the protocol it is to show.
    const bool shown = !Silent && ShowProtocol;
    if (doc_->FileName.empty() || (!result && !shown)) return result;
    const std::string path = ProtocolPath();
    std::string text;
    for (const std::string& p : protocol_)
        text += p + "\r\n";
    const std::string temp = TempFileName(path);
    bool written = false;
    if (!temp.empty()) {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        written = out.good() && CommitTempFile(temp, path);
        if (!written) DeleteFileIfExists(temp);
    }
    // The reader's own are kept with the protocol; a caller's wait for its next step.
    if (result && before_ == &ownBefore_) {
        if (const Status kept = ownBefore_.Keep(doc_); !kept.ok()) {
            result = false;
            MessageBoxBg(kept.message(), mtError, mbOK, 0);
        }
    }
    if (written && shown && CadProtocolOpener) CadProtocolOpener(path);
    return result;
}

// --- Settings ---

namespace {

class tcadsettings : public tstateitem {
public:
    tcadsettings() : tstateitem("CAD") {}
    struct tkey {
        const char* name;
        bool value;
    };
    // In the order they are written; "so888egn" (text) comes between cad4test and wrhisprava.
    std::vector<tkey> keys = {{"cad", true},        {"reg", true},          {"old", false},    {"leso", true},
                              {"shemi", true},      {"wrallinmasiv", true}, {"sobs", true},    {"so888", false},
                              {"part", false},      {"wrmasiv", true},      {"actosds", true}, {"rotvhod", false},
                              {"alwayshis", false}, {"cad4test", false}};
    std::string so888egn = "5678400000";
    bool wrhisprava = true;

    void Save(MemIniFile& ini) override {
        for (const tkey& k : keys)
            ini.WriteBool(section, k.name, k.value);
        ini.WriteString(section, "so888egn", so888egn);
        ini.WriteBool(section, "wrhisprava", wrhisprava);
    }
    void Load(const MemIniFile& ini) override {
        for (tkey& k : keys)
            k.value = ini.ReadBool(section, k.name, k.value);
        so888egn = ini.ReadString(section, "so888egn", so888egn);
        wrhisprava = ini.ReadBool(section, "wrhisprava", wrhisprava);
    }
};

} // namespace

void RegisterCadSettings() {
    if (!FindStateItem(Engine().FormPlacements, "CAD")) RegisterStateItem<tcadsettings>(Engine().FormPlacements);
}

} // namespace qm
