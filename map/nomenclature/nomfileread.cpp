// The V3.00 reader, the choice of reader and the reading and writing of the file itself.
#include "map/nomenclature/nomfile.h"

#include "core/angleunits.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"
#include "core/numtext.h"
#include "core/replacefile.h"
#include "core/textutil.h"
#include "map/nomenclature/nomfilerow.h"

#include <algorithm>
#include <cassert>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

namespace qm {

std::string NomFileVersion(std::string_view firstLine) {
    const size_t v = firstLine.find('V');
    if (v == std::string_view::npos) return "V1.00";
    return std::string(firstLine.substr(v, 5));
}

Status ParseNomenclature(std::string_view bytes, tnomtables& tables, const std::string& fileName) {
    tnomlines lines(bytes);
    std::string_view first;
    lines.Next(first);
    if (NomFileVersion(first) >= "V3.00") return ParseNomenclatureV3(bytes, tables, fileName);
    return ParseNomenclatureOld(bytes, tables, fileName);
}

namespace {

// Reads the five lines of a V3.00 file's header; false when the first names no V3.00 or later.
bool SkipV3Header(tnomlines& lines) {
    std::string_view line;
    if (!lines.Next(line) || NomFileVersion(line) < "V3.00") return false;
    for (int i = 2; i <= 5 && lines.Next(line); ++i) {
    }
    return true;
}

// The name of a V3.00 entry: the type number in 3 columns, a blank and the rest of the line
// without its leading blanks.
std::string EntryName(int number, std::string_view rest) {
    return IntToStrW(number, 3) + " " + std::string(TrimLeft(rest, kBlanksAndTabs));
}

// The columns every row begins with after its number. The plotter colour keeps to its
// column, so that a pen code that ran into it in a file of an older writer is read apart.
void ReadHead(tnomrow& row, tnomtype& t) {
    t.Color = row.Colour("цвят");
    row.Column(8);
    t.PlotColor = row.Colour("цвятПлотер");
}

int32_t ReadPen(tnomrow& row) {
    return static_cast<int32_t>(row.Int("Писец", 0, PenTableCount - 1));
}

void ReadLineType(tnomrow& row, tlinetype& t) {
    ReadHead(row, t);
    const int64_t pen = row.Int("Писец", 0, 255 * 1000 + 999);
    t.Pen = static_cast<int32_t>(pen % 1000);
    t.Pen2 = static_cast<uint8_t>(pen >= 1000 ? pen / 1000 : t.Pen);
    t.Kind = static_cast<uint8_t>(row.Int("тип", 0, 255));
    t.AreaFlag = row.Int32("площ") != 0 ? 1 : 0;
    t.Dash = row.Single("щрих");
    t.Interval = row.Single("интервал");
    t.Distance = row.Single("разстояние");
    t.Points = row.Int32("точки");
    t.Cross = row.Int32("Напречни");
    t.Width2 = row.Single("Дебелина");
    t.Width = row.Single("Дебелина");
    t.ZemCode = row.Int32("ZEM");
}

void ReadTextType(tnomrow& row, ttexttype& t) {
    ReadHead(row, t);
    t.StyleColor = t.Color;
    t.StylePlotColor = t.PlotColor;
    t.Pen = ReadPen(row);
    t.StylePen = static_cast<uint8_t>(t.Pen);
    t.Height = row.Single("Височина");
    t.CharWidth = row.Single("Ширина");
    t.Slant = static_cast<float>(row.Real("Наклон") * kRadPerDegree);
    t.StyleAngle = static_cast<float>(row.Real("Наклон") * kRadPerDegree);
    t.FontNo = static_cast<uint8_t>(row.Int("Шрифт", 0, 255));
    t.Width = row.Single("Дебелина");
    t.ZemCode = row.Int32("ZEM");
}

void ReadSignType(tnomrow& row, tuztype& t) {
    ReadHead(row, t);
    t.Pen = ReadPen(row);
    t.FontNo = row.Int32("Фонт");
    row.Byte("Символ");
    t.Kind = row.Byte("Символ");
    t.Size = row.Single("Машаб");
    t.Width = row.Single("Дебелина");
    t.ZemCode = row.Int32("ZEM");
}

void ReadDrobType(tnomrow& row, tdrobtype& t) {
    ReadHead(row, t);
    t.Pen = ReadPen(row);
    t.Kind = static_cast<uint8_t>(row.Int("тип", 0, 255));
    t.NumTextType = static_cast<uint8_t>(row.Int("числител", 0, TextTypeCount - 1));
    t.DenTextType = static_cast<uint8_t>(row.Int("знаменател", 0, TextTypeCount - 1));
    t.BarLineType = static_cast<uint8_t>(row.Int("линия", 0, LineTypeCount - 1));
    t.Width = row.Single("дебелина");
    t.ZemCode = row.Int32("ZEM");
}

// Fill rows are read leniently: a row that cannot be read keeps the default of its entry
// rather than refusing the file (the older readers never read them). The spacing keeps to
// its column, as older writers let it run into the hatch angle.
void ReadFillType(std::string_view line, int n, tmapclass& t) {
    tnomrow row(line);
    row.Int32("Номер");
    tmapclass read = t;
    ReadHead(row, read);
    read.Pen = ReadPen(row);
    read.FillKind = row.Int32("тип");
    row.Column(5);
    read.Spacing = row.Single("разстояние");
    read.HatchAngle = row.Single("наклон");
    read.Width = row.Single("Дебелина");
    read.ZemCode = row.Int32("ZEM");
    if (row.Failed()) return;
    read.Name = EntryName(n, row.Rest());
    t = read;
}

} // namespace

Status ParseNomenclatureV3(std::string_view bytes, tnomtables& tables, const std::string& fileName) {
    tnomlines lines(bytes);
    std::string_view line;
    if (!SkipV3Header(lines))
        return Status(1, W1251("Файлът \"") + NomFileText(fileName) + W1251("\" не е номенклатура версия V3.00."));
    // Line, text, sign, fraction and fill types; each section ends at a line whose number
    // is -1. The pens and the thematic maps that follow are written for other programs only.
    constexpr int counts[5] = {LineTypeCount, TextTypeCount, UzTypeCount, DrobTypeCount, FillTypeCount};
    int section = 0;
    while (section < 5 && lines.Next(line)) {
        tnomrow row(line);
        if (row.Rest().find_first_not_of(" \t") == std::string_view::npos) continue;
        const int64_t number = row.Int32("Номер");
        if (row.Failed()) return NomDamaged(fileName, lines.Number(), row.Problem());
        if (number == -1) {
            ++section;
            continue;
        }
        if (number < 0 || number >= counts[section]) continue;
        const int n = static_cast<int>(number);
        if (section == 4) {
            ReadFillType(line, n, tables.FillTypes[n]);
            continue;
        }
        tnomtype* entry = nullptr;
        switch (section) {
        case 0:
            ReadLineType(row, tables.LineTypes[n]);
            entry = &tables.LineTypes[n];
            break;
        case 1:
            ReadTextType(row, tables.TextTypes[n]);
            entry = &tables.TextTypes[n];
            break;
        case 2:
            ReadSignType(row, tables.UzTypes[n]);
            entry = &tables.UzTypes[n];
            break;
        default:
            ReadDrobType(row, tables.DrobTypes[n]);
            entry = &tables.DrobTypes[n];
            break;
        }
        if (row.Failed()) return NomDamaged(fileName, lines.Number(), row.Problem());
        entry->Name = EntryName(n, row.Rest());
    }
    return {};
}

namespace {

// A class line of a thematic-map block; false when it cannot be read.
bool ReadThematicClass(std::string_view line, int32_t& number, tmapclass& c) {
    tnomrow row(line);
    number = row.Int32("Номер");
    c.Color = row.Colour("цвят");
    c.PlotColor = row.Colour("цвятПлотер");
    c.Pen = ReadPen(row);
    c.FillKind = row.Int32("тип");
    c.Spacing = row.Single("разстояние");
    c.HatchAngle = row.Single("наклон");
    c.Width = row.Single("Дебелина");
    if (row.Failed()) return false;
    std::string_view rest = row.Rest();
    const size_t tab = rest.rfind('\t');
    c.Name = std::string(Trim(rest.substr(0, tab)));
    c.FillFlag = 0;
    c.FillStyleByte = 4;
    c.Percent = 100;
    c.Shown = 1;
    if (tab == std::string_view::npos) return true;
    tnomrow tail(rest.substr(tab + 1));
    const auto flag = static_cast<uint8_t>(tail.Int("Флаг", 0, 255));
    const auto style = static_cast<uint8_t>(tail.Int("Стил", 0, 255));
    const auto percent = static_cast<int32_t>(tail.Int("%", 0, 100));
    const auto shown = static_cast<uint8_t>(tail.Int("Видим", 0, 1));
    if (tail.Failed()) return false;
    c.FillFlag = flag;
    c.FillStyleByte = style;
    c.Percent = percent;
    c.Shown = shown;
    return true;
}

} // namespace

std::vector<tnomthematicblock> ParseNomThematicBlocks(std::string_view bytes) {
    std::vector<tnomthematicblock> blocks;
    tnomlines lines(bytes);
    std::string_view line;
    if (!SkipV3Header(lines)) return blocks;
    // Six lines begin with -1 before the blocks: the ends of the line, text, sign, fraction,
    // fill and pen sections; the seventh ends the file.
    int ends = 0;
    bool inBlock = false;
    while (lines.Next(line)) {
        int64_t number = 0;
        if (!tnomrow(line).PeekInt(number)) continue;
        if (number == -1) {
            if (++ends == 7) break;
            continue;
        }
        if (ends < 6) continue;
        if (!inBlock) {
            tnomrow row(line);
            tnomthematicblock block;
            block.Number = row.Int32("Номер");
            std::string_view title = row.Rest();
            if (!title.empty()) title.remove_prefix(1);
            block.Title = std::string(title);
            blocks.push_back(std::move(block));
            inBlock = true;
            continue;
        }
        if (number == 0) {
            inBlock = false;
            continue;
        }
        int32_t n = 0;
        tmapclass c;
        c.Init({}, 0, 0, 0.1f);
        if (ReadThematicClass(line, n, c)) blocks.back().Classes.emplace_back(n, std::move(c));
    }
    return blocks;
}

namespace {

// A file that is not there (or cannot be opened) fails with this code and no message: the
// reader then tries the program folder's file.
constexpr int NomFileMissing = 2;

// The bytes of the file (name found without regard to case).
Result<std::string> ReadWholeFile(const std::string& path) {
    const std::optional<std::string> found = FindFileNoCase(path);
    std::error_code ec;
    if (!found || !std::filesystem::is_regular_file(*found, ec)) return Status(NomFileMissing, {});
    const std::uintmax_t size = std::filesystem::file_size(*found, ec);
    std::ifstream in(*found, std::ios::binary);
    if (ec || !in) return Status(NomFileMissing, {});
    if (size > MaxNomFileSize)
        return Status(1, W1251("Файлът на номенклатурата \"") + NomFileText(path) + W1251("\" е твърде голям."));
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    if (in.gcount() != static_cast<std::streamsize>(size))
        return Status(1, W1251("Грешка при четене на файла \"") + NomFileText(path) + "\".");
    return bytes;
}

// The entries of from copied into the entries to already has: texts of open maps point at
// the records of their types, which must stay where they are.
void TakeTablesInPlace(tnomtables& to, const tnomtables& from) {
    auto take = [](auto& target, const auto& source) {
        assert(target.size() == source.size());
        std::copy(source.begin(), source.end(), target.begin());
    };
    take(to.LineTypes, from.LineTypes);
    take(to.TextTypes, from.TextTypes);
    take(to.UzTypes, from.UzTypes);
    take(to.DrobTypes, from.DrobTypes);
    take(to.FillTypes, from.FillTypes);
    take(to.PntTypes, from.PntTypes);
    take(to.PhotoTypes, from.PhotoTypes);
    take(to.PenTable, from.PenTable);
}

// Whether the entry is one BuildNomDefaults numbered and no file named.
bool Unnamed(const tnomtype& t, int number) {
    return t.Name == UnnamedTypeName(number);
}

template <class T> int TakeCodes(std::vector<T>& types, const std::vector<T>& shipped, int first) {
    std::set<int32_t> claimed;
    for (const T& t : types)
        if (t.ZemCode != 0) claimed.insert(t.ZemCode);
    int changed = 0;
    for (size_t n = size_t(first); n < types.size() && n < shipped.size(); ++n) {
        T& own = types[n];
        const T& ship = shipped[n];
        if (own.ZemCode != 0 || ship.ZemCode == 0 || claimed.count(ship.ZemCode)) continue;
        if (Unnamed(own, int(n)))
            own = ship;
        else if (own.Name == ship.Name)
            own.ZemCode = ship.ZemCode;
        else
            continue;
        claimed.insert(ship.ZemCode);
        ++changed;
    }
    return changed;
}

// The codes the tables read from a file lack, from the shipped nomenclature when there is
// one and it is not the file read.
void TakeShippedCodes(tnomtables& tables, const std::string& readPath) {
    const std::string& shippedPath = Nom().ShippedNom;
    if (shippedPath.empty()) return;
    std::error_code ec;
    if (std::filesystem::equivalent(shippedPath, readPath, ec)) return;
    const Result<std::string> bytes = ReadWholeFile(shippedPath);
    if (!bytes.ok()) return;
    tnomtables shipped = tables;
    BuildNomDefaults(shipped);
    if (!ParseNomenclature(bytes.value(), shipped, shippedPath).ok()) return;
    (void)TakeShippedExchangeCodes(tables, shipped);
}

} // namespace

int TakeShippedExchangeCodes(tnomtables& tables, const tnomtables& shipped) {
    return TakeCodes(tables.LineTypes, shipped.LineTypes, 1) + TakeCodes(tables.TextTypes, shipped.TextTypes, 1) +
           TakeCodes(tables.UzTypes, shipped.UzTypes, 1);
}

tnomreadresult ReadNomenclature(const std::string& fileName) {
    tnomenclature& nom = Nom();
    if (nom.NomDefaultsPending) {
        BuildNomDefaults(nom);
        nom.NomDefaultsPending = false;
    }
    const std::string& folder = Engine().ProgramFolder;
    std::string path = fileName;
    if (!FileExistsFind(path) && !std::filesystem::path(path).is_absolute()) path = folder + fileName;

    tnomreadresult result;
    Result<std::string> bytes = ReadWholeFile(path);
    result.NamedFileRead = bytes.ok();
    if (bytes.status().code() == NomFileMissing) {
        path = folder + DefaultNomFileName;
        bytes = ReadWholeFile(path);
    }
    if (!bytes.ok()) {
        result.NamedFileRead = false;
        result.Message = bytes.status().code() == NomFileMissing
                             ? W1251("Файлът на номенклатурата \"") + NomFileText(fileName) + W1251("\" не е намерен.")
                             : bytes.status().message();
        return result;
    }

    tnomtables tables = nom;
    BuildNomDefaults(tables);
    const Status parsed = ParseNomenclature(bytes.value(), tables, path);
    if (!parsed.ok()) {
        result.NamedFileRead = false;
        result.Message = parsed.message();
        return result;
    }
    TakeShippedCodes(tables, path);
    TakeTablesInPlace(nom, tables);
    result.Read = true;
    SetNomenclatureScale(Engine().CurrentScale);
    if (nom.ThematicNomReader) nom.ThematicNomReader(ParseNomThematicBlocks(bytes.value()));
    return result;
}

Status WriteNomenclature(const std::string& fileName) {
    const std::string text = FormatNomenclature(Nom(), Engine().CurrentScale, Nom().ThematicNomWriter);
    const Status written = WriteFileReplacing(fileName, text);
    if (written.ok()) return {};
    return Status(written.code(), W1251("Файлът на номенклатурата \"") + NomFileText(fileName) +
                                      W1251("\" не може да бъде записан (") + written.message() + ").");
}

tnomreadresult ReloadNomenclature() {
    return ReadNomenclature(Engine().ProgramFolder + DefaultNomFileName);
}

tnomreadresult LoadDefaultNomenclature() {
    tnomreadresult result = ReloadNomenclature();
    SetNomenclatureScale(10000);
    return result;
}

} // namespace qm
