#include "db/tables/dbfile.h"

#include "db/tables/dbfcache.h"
#include "platform/dbase/dbreport.h"

#include "platform/dbase/dbfgeneration.h"
#include "platform/dbase/dbfops.h"
#include "platform/dbase/dbfpath.h"

#include "core/codepage.h"
#include "core/feedback.h"
#include "core/filehelpers.h"
#include "core/numtext.h"

#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace qm {

// ---- column types and creation ---------------------------------------------------------

DbfFieldDef DbfFieldOf(const tdefrec& def) {
    switch (def.datatype) {
    case ftString:
        return {def.name, 'C', def.size, 0};
    case ftBCD:
    case ftFloat:
        return {def.name, 'N', def.precision, def.size};
    case ftSmallint:
        return {def.name, 'N', 6, 0};
    case ftInteger:
        return {def.name, 'N', 11, 0};
    case ftDate:
        return {def.name, 'D', 8, 0};
    case ftBoolean:
        return {def.name, 'L', 1, 0};
    default:
        return {def.name, '?', def.size, 0}; // refused by the engine with a message
    }
}

void CreateDbfTable(const std::string& folder, const std::string& tableName, std::span<const tdefrec> fields) {
    // A table name that holds a folder (absolute, or relative to the working folder like the
    // name the table is opened by) is used as it is; a bare name lies in the folder.
    fs::path path = fs::path(tableName).has_parent_path() ? fs::path(tableName) : fs::path(folder) / tableName;
    if (!path.has_extension()) path += ".DBF";
    std::vector<DbfFieldDef> defs;
    defs.reserve(fields.size());
    for (const tdefrec& f : fields)
        defs.push_back(DbfFieldOf(f));
    Status st = DbfCreateTable(path, defs, kDbfBulgarianDriver);
    if (!st.ok()) DbReport("", st.message());
}

// ---- the table object --------------------------------------------------------------------

namespace {

// 0 for a closed table; otherwise a number no other layout of any file shares.
uint64_t StructureOf(const DbfTable& table) {
    return table.File() ? table.File()->StructureVersion() : 0;
}

} // namespace

tdbfile::tdbfile() : table_(std::make_unique<DbfTable>()) {}

tdbfile::~tdbfile() {
    if (opened_) Close();
    // Never leave the cache a pointer to a freed object.
    if (DbfCache) DbfCache->Remove(this);
}

void tdbfile::Init(const std::string& fileName, const std::vector<std::string>& indexExpressions) {
    fileName_ = fileName;
    generation_ = nullptr;
    const tfilenameparts parts = SplitFileName(fileName);
    folder_ = parts.folder;
    bareName_ = parts.name;
    tableName_ = fileName_;
    int k = 0;
    for (const std::string& expression : indexExpressions) {
        if (expression.empty()) continue;
        indexExpressions_.push_back(expression);
        tagNames_.push_back(expression);
        legacyIndexFiles_.push_back(folder_ + bareName_ + (k == 0 ? std::string() : std::to_string(k + 1)) + ".ntx");
        ++k;
    }
    DeleteLegacyIndexes();
    Open();
}

void tdbfile::BindFields() {}

void tdbfile::BindFieldsOnce() {
    const uint64_t structure = StructureOf(*table_);
    if (structure == boundStructure_) return;
    BindFields();
    boundStructure_ = structure;
}

bool tdbfile::CreateFile() {
    return false;
}

void tdbfile::CheckStructure() {}

int64_t tdbfile::KeyOfText(std::string_view text) {
    return StrToInt64Trim(text);
}

bool tdbfile::IsEmpty() {
    return CheckOpen() && table_->IsEmpty();
}

void tdbfile::Empty() {
    if (table_->Active()) {
        (void)table_->Empty();
        return;
    }
    if (auto path = FindTableFile(tableName_ + ".dbf")) (void)DbfEmptyTable(*path);
}

uint64_t tdbfile::Generation() const {
    if (!generation_) generation_ = &DbfGeneration(fileName_ + ".dbf");
    return *generation_;
}

void tdbfile::LookAtDisk() const {
    DbfLookAtDisk(fileName_ + ".dbf");
}

std::string tdbfile::DbfPathGuess() const {
    return ResolveTableFile(tableName_ + ".DBF").string();
}

// ---- opening -----------------------------------------------------------------------------

void tdbfile::Open() {
    opened_ = false;
    table_->Close();
    tableName_ = fileName_;
    if (!TryOpen()) return;
    opened_ = true;
    CheckStructure();
    if (!table_->Active()) return;

    if (table_->LanguageDriverName() != "BGDB868") {
        FixLanguageDriver();
        if (!TryOpen()) {
            opened_ = false;
            return;
        }
        opened_ = true;
    }
    if (!table_->Active()) {
        opened_ = false;
        return;
    }
    // Tags live in memory: a tag the file does not hold yet is built from its expression.
    // One that cannot be built (a column missing) is left out, and the table has no such tag.
    for (size_t i = 0; i < tagNames_.size(); ++i) {
        if (table_->SetIndex(tagNames_[i]).ok()) continue;
        (void)table_->AddIndex(tagNames_[i], indexExpressions_[i]);
    }
    if (!tagNames_.empty()) (void)table_->SetIndex(tagNames_[0]);
    BindFields();
    boundStructure_ = StructureOf(*table_);
    opened_ = true;
    if (DbfCache) DbfCache->Add(this);
}

bool tdbfile::TryOpen() {
    if (!FindTableFile(tableName_ + ".dbf") && !CreateFile()) {
        SetError(DbfError(kDbfErrNoSuchTable, "Таблица " + tableName_ + ".DBF не съществува"));
        return false;
    }
    if (DbfCache) DbfCache->MakeRoom(1);
    bool indexFlagCleared = false;
    bool recreated = false;
    for (;;) {
        Status st = table_->Open(DbfPathGuess());
        if (st.ok()) {
            lastError_ = {};
            return true;
        }
        SetError(st);
        if (st.code() == kDbfErrMissingIndex && !indexFlagCleared) {
            indexFlagCleared = true;
            ClearProductionIndexFlag(DbfPathGuess());
            continue;
        }
        if (st.code() == kDbfErrNoSuchTable && !recreated) {
            recreated = true;
            if (CreateFile()) continue;
            return false;
        }
        // The same error after its repair: the repair did not help, and trying again
        // would never end.
        if (indexFlagCleared || recreated) DbReport("", st.message());
        return false;
    }
}

bool tdbfile::CheckOpen() {
    if (!opened_) Open();
    opened_ = table_->Active();
    return opened_;
}

bool tdbfile::CheckOpenFresh() {
    const bool wasOpen = opened_ && table_->Active();
    if (!CheckOpen()) return false;
    // A table opened just now has read the file.
    if (wasOpen) LookAtDisk();
    return table_->Active();
}

bool tdbfile::EnsureOpen() {
    if (!opened_) Open();
    return opened_;
}

void tdbfile::Close() {
    if (table_->Active()) table_->Close();
    opened_ = false;
    if (DbfCache) DbfCache->Remove(this);
}

void tdbfile::DeleteFiles() {
    Close();
    RemoveTableFile(fileName_ + ".dbf");
    RemoveTableFile(fileName_ + ".Mdx");
}

void tdbfile::RegenIndexes() {
    if (!CheckOpen()) return;
    const std::string active = table_->IndexName();
    Status st = table_->File()->Reload();
    if (!st.ok()) SetError(st);
    for (size_t i = 0; i < tagNames_.size(); ++i)
        if (!table_->SetIndex(tagNames_[i]).ok()) (void)table_->AddIndex(tagNames_[i], indexExpressions_[i]);
    (void)table_->SetIndex(active);
}

int32_t tdbfile::RecordCount() {
    if (table_->Active()) return static_cast<int32_t>(table_->RecordCount());
    return static_cast<int32_t>(DbfRecordCountOfFile(tableName_ + ".dbf"));
}

int32_t tdbfile::LiveCount() {
    return CheckOpen() ? static_cast<int32_t>(table_->LiveCount()) : 0;
}

bool tdbfile::IsReadOnly() {
    return !CheckOpen() || !table_->CanModify();
}

void tdbfile::TouchCache() {
    if (CheckOpen() && DbfCache) DbfCache->Touch(this);
}

void tdbfile::DeleteLegacyIndexes() {
    // Mostly there are none: one reading of the folder says so for them all.
    if (!AnyFileExistsFind(legacyIndexFiles_)) return;
    bool any = false;
    for (const std::string& legacy : legacyIndexFiles_)
        if (FindTableFile(legacy)) {
            any = true;
            RemoveTableFile(legacy);
        }
    if (any) RemoveTableFile(folder_ + bareName_ + ".mdx");
}

void tdbfile::ClearProductionIndexFlag(const std::string& dbfPath) {
    // Only where byte 28 is an index flag: Visual FoxPro keeps its table flags there.
    const std::optional<fs::path> found = FindTableFile(dbfPath);
    if (!found) return;
    std::ifstream in(*found, std::ios::binary);
    char version = 0;
    if (!in.get(version) || !DbfHasIndexFlag(static_cast<uint8_t>(version))) return;
    in.close();
    (void)DbfSetHeaderByte(*found, 28, 0);
}

void tdbfile::FixLanguageDriver() {
    const std::string path = DbfPathGuess();
    table_->Close();
    RemoveTableFile(tableName_ + ".MDX");
    Status st = DbfSetHeaderByte(path, 29, kDbfBulgarianDriver);
    if (!st.ok()) SetError(st);
}

// ---- rebuilding ----------------------------------------------------------------------------

// Creates a new table under a name no other file has, in the table's folder, with the
// current field list (through CreateFile), and appends every row of the original to it.
// The copy is checked: it must hold as many rows as the original has. The copy is named
// as a temporary of the table (core/filehelpers.h), so that one a rebuild cut short left
// behind goes with the next rebuild.
Status tdbfile::CopyIntoNewFile(const std::string& originalPath, std::string& tempPath) {
    RemoveStaleTempFiles(tableName_, ".dbf");
    std::string tempBase = TempFileName(tableName_, ".dbf");
    if (!tempBase.empty()) tempBase.resize(tempBase.size() - 4); // CreateFile adds the extension
    if (tempBase.empty() || FindTableFile(tempBase + ".mdx"))
        return DbfError(kDbfErrTableExists, "Таблица " + fileName_ + ": няма свободно временно име");

    const std::string savedName = tableName_;
    tableName_ = tempBase;
    const bool created = CreateFile();
    tableName_ = savedName;
    std::optional<fs::path> temp = FindTableFile(tempBase + ".dbf");
    if (!created || !temp)
        return DbfError(kDbfErrIo, "Таблица " + fileName_ + ": новата структура не може да се създаде");
    tempPath = temp->string();

    DbfTable source, dest;
    Status st = source.Open(originalPath, DbfOpenMode::ReadOnly);
    if (st.code() == kDbfErrMissingIndex) {
        ClearProductionIndexFlag(originalPath);
        st = source.Open(originalPath, DbfOpenMode::ReadOnly);
    }
    if (!st.ok()) return st;
    st = dest.Open(*temp);
    if (!st.ok()) return st;
    Result<uint32_t> moved = DbfBatchAppend(source, dest);
    if (!moved.ok()) return moved.status();
    if (moved.value() != source.LiveCount() || dest.LiveCount() != source.LiveCount())
        return DbfError(kDbfErrIo, "Таблица " + fileName_ + ": преносът даде " + std::to_string(dest.LiveCount()) +
                                       " от " + std::to_string(source.LiveCount()) + " записа");
    return {};
}

// The rows of the old file are copied into a new file with the current field list, column
// by column in order; the copy is checked, and only then takes the old file's place (one
// rename, so the table is at every moment either the old file or the full new one). When
// any step fails the original stays as it was, the copy is deleted and the result is false.
bool tdbfile::Restructure() {
    table_->Close();
    std::optional<fs::path> original = FindTableFile(tableName_ + ".dbf");
    if (!original) {
        SetError(DbfError(kDbfErrNoSuchTable, "Таблица " + tableName_ + ".DBF не съществува"));
        return false;
    }
    // No other program writes the table while its rows go into the new file: a write in
    // between would be lost with the old file.
    Result<std::shared_ptr<DbfFile>> held = DbfFile::Open(*original);
    std::optional<DbfWriteLock> lock;
    if (held.ok()) lock.emplace(*held.value());
    std::string tempPath;
    Status st = lock && !lock->status().ok() ? lock->status() : CopyIntoNewFile(original->string(), tempPath);
    if (st.ok()) {
        // The old index file describes the old rows.
        if (auto mdx = FindCompanion(*original, ".mdx")) {
            std::error_code ec;
            fs::remove(*mdx, ec);
        }
        std::string why;
        if (!CommitTempFile(tempPath, original->string(), &why))
            st = DbfError(kDbfErrIo, "Таблица " + original->string() + ": " + why);
        else
            DbfNoteReplaced(*original);
    }
    if (!st.ok()) {
        if (!tempPath.empty()) (void)DbfDeleteTable(tempPath);
        DbReport("", st.message());
        (void)TryOpen();
        SetError(st);
        return false;
    }
    if (!TryOpen()) return false;
    if (opened_) RegenIndexes();
    return true;
}

// ---- repair ----------------------------------------------------------------------------------

void tdbfile::TestAndRepair(tfeedback* progress) {
    if (!CheckOpen() || !table_->CanModify()) return;
    const int32_t maximum = LiveCount();
    if (progress) {
        progress->Reset(maximum);
        progress->SetCaption(W1251("Тест ") + MessageName(bareName_) + " " + std::to_string(maximum) +
                             W1251(" записа."));
    }
    const std::string active = table_->IndexName();
    (void)table_->SetIndex("");
    DbfTable& t = *table_;
    for (t.First(); !t.Eof(); t.Next()) {
        if (progress) progress->StepBy(1); // lets the windows process their messages
        for (int i = 0; i < t.FieldCount(); ++i) {
            DbfValue replacement;
            switch (FieldTypeOf(t.Field(i))) {
            case ftSmallint:
            case ftInteger:
            case ftFloat:
            case ftBCD:
                if (t.GetNumber(i).state == DbfRead::Ok) continue;
                replacement = 0.0;
                break;
            case ftDate:
                if (t.GetDate(i).state != DbfRead::Bad) continue;
                replacement = DbfValue{};
                break;
            default:
                continue; // texts always read; other types are not read
            }
            if (!t.Edit().ok()) continue;
            if (!t.SetValue(i, replacement).ok() || !t.Post().ok()) t.Cancel();
        }
    }
    (void)table_->SetIndex(active);
}

} // namespace qm
