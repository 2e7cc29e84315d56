#include "reports/taxdesctexts.h"

#include "platform/dataset/datasettable.h"
#include "platform/report/reportnumber.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/textutil.h"

#include <cmath>
#include <cstdio>

namespace qm {

namespace {

struct tlistdef {
    const char* file;
    const char* key;
    const char* name; // UTF-8
};

// The key and name columns of the lists the descriptions read.
const tlistdef kLists[] = {
    {"NPRED.DBF", "PRED", "NAME"},
    {"NSECH.DBF", "SECH", "NAME"},
    {"NOBLAST.DBF", "OBLAST", "NAME"},
    {"NIZL.DBF", "IZL", "NAME"},
    {"NRELEF.DBF", "RELEF", "NAME"},
    {"NPODPOAS.DBF", "PODPOAS", "Име"},
    {"NPOCHVA.DBF", "POCHVA", "NAME"},
    {"NMEHSAST.DBF", "SASTAV", "NAME"},
    {"NKAMEN.DBF", "KAMEN", "Име"},
    {"NDENS.DBF", "DENSITY", "NAME"},
    {"NDEPTH.DBF", "DEPTH", "NAME"},
    {"NVL.DBF", "VLAGA", "NAME"},
    {"NOSS.DBF", "OSS", "NAME"},
    {"NBOG.DBF", "BOG", "NAME"},
    {"NPPOD.DBF", "PODG", "NAME"},
    {"NPOVREDI.DBF", "CKOD", "NAME"},
    {"NVP.DBF", "VP", "NAME"},
    {"NKLAS.DBF", "KLAS", "NAME"},
    {"NVG.DBF", "VG", "NAME"},
    {"NVS.DBF", "VS", "NAME"},
    {"NSTROEJ.DBF", "STROEJ", "NAME"},
    {"NSAST.DBF", "SAST", "NAME"},
    {"NMESTO.DBF", "MESTORASTE", "NAME"},
    {"NCELZA.DBF", "CEL", "NAME"},
};

std::string Upper(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

bool AsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string WholeText(const DbfValue& v) {
    if (const double* d = std::get_if<double>(&v)) return std::to_string(std::llround(*d));
    if (const std::string* s = std::get_if<std::string>(&v)) {
        const std::string t = TrimSpaces(*s);
        char* end = nullptr;
        const double d = std::strtod(t.c_str(), &end);
        if (!t.empty() && end && *end == '\0') return std::to_string(std::llround(d));
    }
    return "0";
}

double NumberOf(const DbfValue& v) {
    if (const double* d = std::get_if<double>(&v)) return *d;
    if (const std::string* s = std::get_if<std::string>(&v)) return std::strtod(TrimSpaces(*s).c_str(), nullptr);
    return 0;
}

// Names of ten numbered codes ("PRED1" ... "PRED10"): the first starts the text, each
// later name is added after ", ".
std::string TenNames(const ttaxrecord& po, const tnomnames& names, const char* field, const char* list) {
    std::string text = names.Name(list, po.Get(std::string(field) + "1"));
    for (int i = 2; i <= 10; ++i) {
        const std::string name = names.Name(list, po.Get(std::string(field) + std::to_string(i)));
        if (!name.empty()) text += ", " + name;
    }
    return text;
}

std::string Tenths(double value) {
    return FormatTenths(value, 10, Engine().DecimalSeparator);
}

std::string ZeroTenths() {
    return std::string("0") + Engine().DecimalSeparator + "0";
}

} // namespace

std::string NomKeyText(const DbfValue& code) {
    if (const double* d = std::get_if<double>(&code)) return std::to_string(std::llround(*d));
    if (const std::string* s = std::get_if<std::string>(&code)) return TrimSpaces(*s);
    return {};
}

tfoldernomnames::tfoldernomnames(std::string folder) : folder_(std::move(folder)) {
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

tfoldernomnames::~tfoldernomnames() = default;

std::string tfoldernomnames::Name(std::string_view list, const DbfValue& code) const {
    const std::string key = Upper(list);
    auto it = lists_.find(key);
    if (it == lists_.end()) {
        std::map<std::string, std::string> names;
        for (const tlistdef& def : kLists) {
            if (key != def.file) continue;
            ttable t("tNomNames");
            t.SetDatabaseName(folder_);
            t.SetTableName(std::string(list));
            t.SetReadOnly(true);
            if (!t.Open().ok()) break;
            const tfield* k = t.FindField(def.key);
            const tfield* n = t.FindField(W1251(def.name));
            if (!k || !n) break;
            for (t.First(); !t.Eof(); t.Next()) {
                const std::string text = TrimSpaces(n->AsString());
                const std::string keyText = NomKeyText(k->Value());
                if (!keyText.empty() && !names.count(keyText)) names[keyText] = text;
            }
            break;
        }
        it = lists_.emplace(key, std::move(names)).first;
    }
    const std::string codeText = NomKeyText(code);
    if (codeText.empty()) return {};
    auto found = it->second.find(codeText);
    return found == it->second.end() ? std::string() : found->second;
}

void ttaxrecord::Set(std::string_view field, DbfValue value) {
    values_[Upper(field)] = std::move(value);
}

DbfValue ttaxrecord::Get(std::string_view field) const {
    auto it = values_.find(Upper(field));
    return it == values_.end() ? DbfValue{} : it->second;
}

ttaxrecord TaxRecordOf(const tdataset& ds) {
    ttaxrecord rec;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const tfield& f = ds.Field(i);
        rec.Set(f.FieldName(), f.Value());
    }
    return rec;
}

std::vector<ttaxcomposition> TaxCompositionOf(tdataset& ds) {
    std::vector<ttaxcomposition> rows;
    if (!ds.Active()) return rows;
    const tfield* dv = ds.FindField("dvname");
    const tfield* u = ds.FindField("U");
    const tfield* b = ds.FindField("B");
    const tfield* ar = ds.FindField("AR");
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ttaxcomposition r;
        if (dv) r.dvname = TrimSpaces(dv->AsString());
        if (u) r.U = u->AsInteger();
        if (b) r.B = b->AsInteger();
        if (ar) r.AR = ar->AsFloat();
        rows.push_back(r);
    }
    ds.First();
    return rows;
}

std::vector<std::string> DamageCodesOf(tdataset& ds) {
    std::vector<std::string> codes;
    if (!ds.Active()) return codes;
    const tfield* f = ds.FindField("DAMRANGE");
    if (!f) return codes;
    for (ds.First(); !ds.Eof(); ds.Next())
        codes.push_back(f->AsString());
    ds.First();
    return codes;
}

std::string calcfunc(const ttaxrecord& po, const tnomnames& names) {
    return TenNames(po, names, "PRED", "NPRED.dbf");
}

std::string calcsech(const ttaxrecord& po, const tnomnames& names) {
    return TenNames(po, names, "SECH", "NSECH.DBF");
}

std::string calcpolojenie(const ttaxrecord& po, const tnomnames& names) {
    std::string text = names.Name("NOBLAST.DBF", po.Get("OBLAST"));
    const std::string wiso = WholeText(po.Get("WISO"));
    if (wiso != "0") text += ", " + wiso + W1251("м н.в.");
    const std::string izl = names.Name("NIZL.dbf", po.Get("IZL"));
    if (!izl.empty()) text += ", " + izl;
    const std::string relef = names.Name("NRELEF.DBF", po.Get("RELEF"));
    if (!relef.empty()) text += ", " + relef;
    const std::string naklon = WholeText(po.Get("NAKLON"));
    if (naklon != "0") text += W1251(", наклон ") + naklon + W1251(" градуса");
    const std::string podpoas = names.Name("NPODPOAS.dbf", po.Get("PODPOAS"));
    if (!podpoas.empty()) text += ", " + podpoas;
    return text;
}

std::string calcpochva(const ttaxrecord& po, const tnomnames& names) {
    std::string text;
    const std::string pochva = names.Name("NPOCHVA.dbf", po.Get("POCHVA"));
    if (!pochva.empty()) text = pochva + ", ";
    const std::pair<const char*, const char*> items[] = {{"MEHS", "NMEHSAST.DBF"},
                                                         {"KAMEN", "NKAMEN.dbf"},
                                                         {"PLATNOST", "NDENS.dbf"},
                                                         {"DEPTH", "NDEPTH.dbf"},
                                                         {"WLAJNOST", "NVL.DBF"}};
    for (const auto& [field, list] : items) {
        const std::string name = names.Name(list, po.Get(field));
        if (!name.empty()) text += name + ", ";
    }
    const std::string oss = names.Name("NOSS.dbf", po.Get("OSNSKALA"));
    if (!oss.empty()) text += W1251(" върху ") + oss + ", ";
    text += names.Name("NBOG.DBF", po.Get("BOGAT"));
    return text;
}

std::string calcBS(const std::vector<ttaxcomposition>& rows) {
    std::string species, bonitet;
    for (const ttaxcomposition& r : rows) {
        species += r.U != 0 ? r.dvname + " " + std::to_string(r.U) + ", " : r.dvname + ", ";
        if (r.B != 0) bonitet += std::to_string(r.B) + W1251(" бонитет");
    }
    return species + bonitet;
}

std::string calczales(const std::vector<ttaxcomposition>& rows) {
    std::string text;
    for (const ttaxcomposition& r : rows) {
        const std::string a = TrimSpaces(Tenths(r.AR));
        if (a != ZeroTenths())
            text += TrimSpaces(r.dvname) + " " + a + W1251(" ха, ");
        else
            text += r.dvname + ", ";
    }
    // The trailing separator goes.
    const size_t kept = RTrimSpaces(text).size();
    return kept == 0 ? std::string() : text.substr(0, kept - 1);
}

std::string calcpochvopodg(const ttaxrecord& po, const tnomnames& names) {
    std::string text;
    const std::pair<const char*, const char*> entries[] = {{"PCP1", "PCPAREA1"}, {"PCP2", "PCPAREA2"}};
    bool first = true;
    for (const auto& [codeField, areaField] : entries) {
        const std::string name = names.Name("NPPOD.dbf", po.Get(codeField));
        const bool isFirst = first;
        first = false;
        if (name.empty()) continue;
        const double area = NumberOf(po.Get(areaField));
        const std::string areaText = area != 0 ? Tenths(area) : std::string();
        text = isFirst ? name : text + " " + name;
        if (!TrimSpaces(areaText).empty()) {
            if (!TrimSpaces(text).empty())
                text = TrimSpaces(text) + " " + TrimSpaces(areaText) + W1251(" ха, ");
            else
                text = areaText + W1251(" ха, ");
        }
    }
    return text;
}

std::string calcpovrtext(std::string_view code, const tnomnames& names) {
    if (TrimSpaces(code).empty()) return {};
    int digits = 0;
    for (char c : code)
        digits += AsciiDigit(c) ? 1 : 0;
    auto letterName = [&names](char c) { return names.Name("NPOVREDI.dbf", DbfValue(std::string(1, c))); };
    auto unknown = [](char c) { return W1251("неизвестна повреда (") + std::string(1, c) + ")"; };
    auto add = [](std::string& text, const std::string& part) {
        if (!text.empty()) text += ", ";
        text += part;
    };

    if (digits == 3) {
        // Light, heavy and dying damage in tenths at positions 1, 2 and 3.
        std::string causes, degrees;
        static const char* const kDegrees[] = {"леко ", "силно ", "загиващи "};
        for (size_t i = 0; i < code.size(); ++i) {
            const char c = code[i];
            if (!AsciiDigit(c)) {
                const std::string name = letterName(c);
                add(causes, name.empty() ? unknown(c) : name);
            } else if (c >= '1' && i < 3) {
                add(degrees, W1251(kDegrees[i]) + std::to_string((c - '0') * 10) + "%");
            }
        }
        return (causes.empty() ? W1251("обезлистване") : causes) + ", " + degrees;
    }

    std::string text;
    bool full = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        const size_t p = i + 1;
        if (!AsciiDigit(c)) {
            if (p == 1) {
                const char* kind = c == W1251("л")[0]                         ? "леко повредени"
                                   : c == W1251("с")[0]                       ? "силно повредени"
                                   : c == W1251("з")[0] || c == W1251("н")[0] ? "загинали"
                                   : c == '/'                                 ? "неповредени"
                                                                              : "";
                if (*kind) add(text, W1251(kind));
                continue;
            }
            const std::string name = letterName(c);
            if (name.empty()) {
                add(text, unknown(c));
            } else if ((p == 5 && full) || (p == 4 && !full)) {
                add(text, W1251("освен това ") + name);
            } else {
                add(text, "  " + name);
            }
            continue;
        }
        if (c == '1') {
            if (i + 1 < code.size() && code[i + 1] == '0') {
                add(text, "100%");
                full = true;
            }
            continue;
        }
        if (c != '0') add(text, std::to_string((c - '0') * 10) + "%");
    }
    return text;
}

std::vector<std::string> calcpovredi(const std::vector<std::string>& damageCodes, const tnomnames& names) {
    std::vector<std::string> taken;
    for (const std::string& raw : damageCodes) {
        const std::string code = TrimSpaces(raw);
        if (code.empty()) continue;
        // Whole codes: a code that is only part of an earlier one is still a damage of its own.
        bool seen = false;
        for (const std::string& t : taken)
            seen = seen || t == code;
        if (!seen) taken.push_back(code);
    }
    std::vector<std::string> lines;
    for (const std::string& code : taken)
        lines.push_back(code + " = " + calcpovrtext(code, names));
    return lines;
}

std::string TaksOpisText(int number, const ttaxrecord& po, const std::vector<ttaxcomposition>& composition,
                         const tnomnames& names) {
    switch (number) {
    case 1:
        return calcfunc(po, names);
    case 2:
        return calcpolojenie(po, names);
    case 3:
        return calcpochva(po, names);
    case 4:
        return calcBS(composition);
    case 6:
        return calcsech(po, names);
    case 7:
        return calczales(composition);
    case 8:
        return calcpochvopodg(po, names);
    default:
        return {};
    }
}

} // namespace qm
