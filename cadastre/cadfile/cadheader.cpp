// The HEADER block: version, land territory (with the replace-or-merge question),
// producing program, scale, reference point, window and coordinate system.
#include "cadastre/cadfile/cadreader.h"
#include "cadastre/cadfile/cadvalues.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/messagedialogs.h"
#include "geo/coordsys.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/zeml.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

// A territory code is at most five digits; the map file names its groups by it.
bool IsTerritoryCode(std::string_view code) {
    return !code.empty() && code.size() <= 5 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What the user chose for a territory that holds data.
enum class tterritoryanswer { Refused, Replace, Merge };

// The territory's question.
tterritoryanswer AskTerritory(TinCadfile& r, tzeml& zeml) {
    const std::string name = zeml.Name.empty() ? zeml.Code : zeml.Name;
    const std::string add = W1251("Желаете ли да добавите към данните за ") + name + "?";
    if (r.Silent)
        return MessageBoxBg(add, mtConfirmation, mbYesNo, 0) == mrYes ? tterritoryanswer::Merge
                                                                      : tterritoryanswer::Refused;
    const std::vector<std::string> answers = {W1251("Отказ"), W1251("Заместваване"), W1251("Смесване")};
    tcadprompts* prompts = CadPrompts();
    const int answer =
        prompts ? prompts->GetAnswer(W1251("В директорията вече има данни за землището ") + name, answers, 1) : -1;
    if (answer == 1)
        return MessageBoxBg(W1251("Сигурни ли сте, че искате да изтриете старите данни?"), mtConfirmation, mbYesNo, 0,
                            mbNo) == mrYes
                   ? tterritoryanswer::Replace
                   : tterritoryanswer::Refused;
    if (answer == 2)
        return MessageBoxBg(add, mtConfirmation, mbYesNo, 0) == mrYes ? tterritoryanswer::Merge
                                                                      : tterritoryanswer::Refused;
    return tterritoryanswer::Refused;
}

// The files of the territory's tables that cannot be written, joined for a message.
std::string UnwritableTables(tzeml& zeml) {
    std::vector<std::string> names;
    for (tcaddbfile* t : zeml.Tables.All()) {
        if (!t || !t->IsReadOnly()) continue;
        const std::string file = t->Table().Active() ? t->Table().Path().filename().string() : t->BareName() + ".DBF";
        names.push_back(MessageName(file));
    }
    std::string joined;
    for (const std::string& n : names)
        joined += (joined.empty() ? "" : ", ") + n;
    if (names.empty()) return {};
    return names.size() == 1 ? W1251("таблицата ") + joined + W1251(" не може да се записва")
                             : W1251("таблиците ") + joined + W1251(" не могат да се записват");
}

} // namespace

bool TinCadfile::ReadHeader() {
    Merge = false;
    tafilec& doc = Doc();
    double refX = 0, refY = 0; // the raw REFERENCE values
    tsinglerect window{0, 0, -1, -1};
    bool haveWindow = false;
    std::string badTerritory; // the first territory code that is not one, for the message
    std::string line;
    auto reference = [&](double x, double y) {
        const double e = y + OffsetX, n = x + OffsetY;
        if (doc.OriginX != 0 || doc.OriginY != 0) {
            OffsetX = doc.OriginX - e;
            OffsetY = doc.OriginY - n;
        } else {
            doc.OriginX = e;
            doc.OriginY = n;
        }
        refX = x;
        refY = y;
    };
    while (NextLine(line)) {
        const std::string upper = Upper(ToMik(TrimCadLeft(line)));
        std::string rest = upper;
        const std::string word = CutCadWord(rest);
        if (word != "END_HEADER") WriteProtocol(OemToAnsiStr(upper));
        const std::string at = W1251(" на ред ") + std::to_string(LineNo);
        if (word == "VERSION") {
            versionSeen_ = true;
            std::string text = rest;
            const std::string v = CutCadWord(text);
            double value = 0;
            const bool ok = ParseCadDouble(v, value) && std::fabs(value) < 1e6;
            const int32_t code = ok ? static_cast<int32_t>(std::lround(value * 100)) : -1;
            if (code == 100 || code == 200) {
                Version = code;
            } else if (code == 300 || code == 301 || code == 302 || (code >= 400 && code <= 403)) {
                // 4.01 to 4.03 changed the header only. These versions are made at 1:1000;
                // the program's map scale, and with it every map saved later, stays as it is.
                Version = code >= 400 ? 400 : code;
                FileScale = 1000;
            } else {
                if (code != 210) Version = 500;
                WriteProtocol(W1251("Грешна версия ") + v + at);
                ShowRefusal(W1251("Грешна версия ") + v + W1251(" на файла ") + MessageName(fileName_));
                return false;
            }
        } else if (word == "EKNM" || word == "EKATTE") {
            std::string text = rest;
            std::string code = CutCadWord(text);
            if (!IsTerritoryCode(code)) {
                WriteProtocol(W1251("Грешен ЕКНМ ") + OemToAnsiStr(code) + at);
                if (badTerritory.empty()) badTerritory = W1251("ЕКАТТЕ \"") + OemToAnsiStr(code) + "\"" + at;
                continue;
            }
            // A file that holds no data asks nothing about its territory: it is refused.
            if (headerOnly_) {
                territoryNamed_ = true;
                continue;
            }
            DocFolder = SplitFileName(doc.FileName).folder;
            // The territory's tables were kept before the reading began (Territories); they
            // go back so when the reading does not end well.
            if (!DocFolder.empty() && !TablesBefore().Keeps(DocFolder, PadEkatte(code))) {
                const std::string message = W1251("Четенето не може да започне: таблиците на землището ") +
                                            PadEkatte(code) + W1251(" не са запазени преди четенето.");
                WriteProtocol(message);
                ShowRefusal(message);
                return false;
            }
            doc.SelectZeml(PadEkatte(code));
            tzeml* zeml = doc.CurZeml;
            if (!zeml) continue;
            (void)zeml->ReopenTables(doc.FileName);
            // The persons read take the territory's post code as the nomenclature holds it now.
            zeml->FollowNames();
            const tterritoryanswer answer =
                zeml->AllTablesEmpty() ? tterritoryanswer::Replace : AskTerritory(*this, *zeml);
            if (answer == tterritoryanswer::Refused) return false;
            // Every table must take writes before any of them is emptied or written.
            const std::string locked = UnwritableTables(*zeml);
            zeml->CheckReadOnly();
            // A table the table layer could not make (a full disk) has ended the reading with
            // the cause: that is the one message, not a read-only database besides.
            if (!locked.empty() && Stopped()) return false;
            if (!locked.empty()) {
                const std::string message = W1251("Базата данни е Readonly: ") + locked;
                WriteProtocol(message);
                ShowRefusal(message);
                return false;
            }
            Merge = answer == tterritoryanswer::Merge;
            if (answer == tterritoryanswer::Replace && !zeml->AllTablesEmpty()) zeml->EmptyAndPack();
            if (Stopped()) return false;
        } else if (word == "PROGRAM") {
            SpecialProducer = !SpecialProducerName.empty() && TrimCadLeft(rest) == SpecialProducerName;
        } else if (word == "SCALE") {
            std::string text = rest;
            const std::string v = CutCadWord(text);
            int32_t n = 0;
            if (v.size() > 2 && ParseCadInt(v.substr(2), n) && n > 0)
                FileScale = static_cast<float>(n);
            else
                WriteProtocol(W1251("Грешен мащаб ") + v + at);
        } else if (word == "REFERENCE") {
            std::string text = rest;
            double x = 0, y = 0;
            if (ParseCadDouble(CutCadWord(text), x) && ParseCadDouble(CutCadWord(text), y) && std::fabs(x) < 1e9 &&
                std::fabs(y) < 1e9) {
                reference(x, y);
                referenceSeen_ = true;
            } else {
                WriteProtocol(W1251("Грешна отправна точка") + at);
            }
        } else if (word == "WINDOW") {
            std::string text = rest;
            double v[4];
            bool ok = true;
            for (double& d : v)
                ok = ok && ParseCadDouble(CutCadWord(text), d) && std::fabs(d) < 1e9;
            if (ok) {
                window = {float(v[1] + OffsetX), float(v[0] + OffsetY), float(v[3] + OffsetX), float(v[2] + OffsetY)};
                doc.Bounds = window;
                haveWindow = true;
            } else {
                WriteProtocol(W1251("Грешен прозорец") + at);
            }
        } else if (word == "COORDTYPE") {
            std::string text = rest;
            std::vector<std::string> parts;
            for (int i = 0; i < 3; ++i) {
                const size_t comma = text.find(',');
                parts.push_back(std::string(TrimCadLeft(text.substr(0, comma))));
                text = comma == std::string::npos ? std::string() : text.substr(comma + 1);
            }
            auto trim = [](std::string s) {
                while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
                    s.pop_back();
                return Upper(s);
            };
            const std::string family = trim(parts[0]), zone = trim(parts[2]);
            bool known = false;
            for (int n = 0; n <= 10 && !family.empty(); ++n) {
                const Tprojection& sys = CoordSystem(n);
                if (Upper(sys.longName).starts_with(family) && Upper(sys.zoneLabel) == zone) {
                    doc.CoordSystem = n;
                    known = true;
                }
            }
            // A system the program does not know is named as the file gives it: where such a
            // map lies against another one cannot be told.
            if (!known && !family.empty()) {
                std::string given = ToMik(TrimCadLeft(line));
                (void)CutCadWord(given);
                while (!given.empty() && (given.back() == ' ' || given.back() == '\t'))
                    given.pop_back();
                UnknownSystem = OemToAnsiStr(std::string(TrimCadLeft(given)));
                WriteProtocol(W1251("Непозната координатна система ") + UnknownSystem + at);
            }
            if (doc.CoordSystem == -1 && haveWindow) {
                tsinglerect box{float(window.Left - OffsetX), float(window.Top - OffsetY),
                                float(window.Right - OffsetX), float(window.Bottom - OffsetY)};
                const int z = Zone1970OfRect(box, refY, refX);
                if (z == 3 || z == 5 || z == 7 || z == 9) doc.CoordSystem = (z - 3) / 2;
            }
        } else if (word == "END_HEADER") {
            if (!versionSeen_) {
                Version = 100;
                WriteProtocol(W1251("Липсва VERSION: файлът се чете като версия 1.00"));
            }
            if (!referenceSeen_) {
                // Without it the map would stay at the origin while the document has the
                // forest map's reference point: the coordinates are taken as they are.
                reference(0, 0);
                WriteProtocol(W1251("Липсва REFERENCE: чете се като REFERENCE 0 0"));
            }
            if (!doc.CurZeml && !territoryNamed_) {
                WriteProtocol(W1251("Липсва ЕКНМ на населено място"));
                // Said, not only written into a protocol the reading may not open.
                ShowRefusal(badTerritory.empty()
                                ? W1251("Във файла ") + MessageName(fileName_) +
                                      W1251(" липсва ЕКНМ на населено място (ред EKATTE в заглавния блок): файлът "
                                            "не е прочетен.")
                                : badTerritory + W1251(" на файла ") + MessageName(fileName_) +
                                      W1251(" не е код на землище (до пет цифри): файлът не е прочетен."));
                return false;
            }
            return true;
        }
    }
    return false;
}

bool TinCadfile::HeaderOnly() const {
    if (!lines_) return false;
    bool header = false;
    for (size_t n = 0; n < lines_->Count(); ++n) {
        std::string rest(TrimCadLeft(lines_->At(n)));
        const std::string word = Upper(CutCadWord(rest));
        if (word == "LAYER" || word == "CONTROL" || word == "TABLE") return false;
        header = header || word == "HEADER";
    }
    return header;
}

std::vector<std::string> TinCadfile::Territories() const {
    std::vector<std::string> codes;
    if (!lines_) return codes;
    // Every line that names a territory as the HEADER reads it, wherever it stands: a
    // territory kept and not read costs a copy, one read and not kept would be lost.
    for (size_t n = 0; n < lines_->Count(); ++n) {
        std::string rest(TrimCadLeft(lines_->At(n)));
        const std::string word = Upper(CutCadWord(rest));
        if (word != "EKNM" && word != "EKATTE") continue;
        const std::string code = CutCadWord(rest);
        if (!IsTerritoryCode(code)) continue;
        const std::string padded = PadEkatte(code);
        if (std::find(codes.begin(), codes.end(), padded) == codes.end()) codes.push_back(padded);
    }
    return codes;
}

} // namespace qm
