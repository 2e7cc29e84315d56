#include "cadastre/parcelsearch.h"

#include "cadastre/cadcards.h"
#include "core/codepage.h"
#include "core/textutil.h"
#include "platform/sql/sqlquery.h"

#include <optional>

namespace qm {

namespace {

bool Filled(std::string_view text) {
    return !TrimSpaces(text).empty();
}

Status BadCode() {
    return Status(1, W1251("Невалиден код на землище."));
}

// The conditions of step A.3 to A.6 shared by both searches; the view spells the street
// condition with a blank before "=" and adds the old-plan conditions after the street
// number.
Result<std::string> Conditions(const tparcelcriteria& c, bool view) {
    std::string sql;
    auto line = [&sql](const std::string& text) { sql += "\n" + text; };
    if (Filled(c.kat)) line(" and  (KAT=" + std::to_string(RomanToInt(TrimSpaces(c.kat))) + ")");
    if (Filled(c.ntpNew)) line(" and  (ntpnew like " + SqlQuote(c.ntpNew + "%") + ")");
    if (Filled(c.vt)) line(" and  (vt = " + SqlQuote(c.vt) + ")");
    if (Filled(c.vtNew)) line(" and  (vtnew = " + SqlQuote(c.vtNew) + ")");
    if (Filled(c.vs)) line(" and  (vs = " + SqlQuote(c.vs) + ")");
    if (Filled(c.wast)) line(" and  (WAST = " + SqlQuote(c.wast) + ")");
    if (Filled(c.mes)) line(" and  (MES = " + SqlQuote(TrimSpaces(c.mes)) + ")");
    if (Filled(c.nomul)) line(std::string(view ? " and  (NOMUL =" : " and  (NOMUL=") + SqlQuote(c.nomul) + ")");
    if (Filled(c.nom)) line(" and  (NOM like " + SqlQuote(c.nom + "%") + ")");
    if (view) {
        if (Filled(c.oldNomke)) line(" and  (OLDNOMKE like " + SqlQuote("%" + c.oldNomke + "%") + ")");
        if (Filled(c.parcel)) line(" and  (PARCEL =" + SqlQuote(TrimSpaces(c.parcel)) + ")");
        if (Filled(c.kw)) line(" and  (KW =" + SqlQuote(TrimSpaces(c.kw)) + ")");
    }
    Result<int64_t> from = ReadNumberBox(c.fromNumber, W1251("Oт номер"));
    if (!from.ok()) return from.status();
    Result<int64_t> to = ReadNumberBox(c.toNumber, W1251("До номер"));
    if (!to.ok()) return to.status();
    if (from.value() == to.value() && from.value() > 0) {
        line(" and  (NOMKE=" + std::to_string(from.value()) + ")");
    } else {
        if (from.value() > 0) line(" and  (NOMKE>=" + std::to_string(from.value()) + ")");
        if (to.value() > 0) line(" and  (NOMKE<=" + std::to_string(to.value()) + ")");
    }
    std::string code;
    if (DataKindCode(c.dataKind, code)) line(" and datatype=" + SqlQuote(code));
    line(" order by NOMKE");
    return sql;
}

std::string NtpStart(const tparcelcriteria& c) {
    if (Filled(c.ntp)) return " where (imtype='2') and (ntp like " + SqlQuote(c.ntp + "%") + ")";
    return " where (imtype='2')";
}

} // namespace

bool NeedsOldPlanView(const tparcelcriteria& c) {
    return Filled(c.oldNomke) || Filled(c.parcel) || Filled(c.kw);
}

bool DataKindCode(std::string_view text, std::string& code) {
    if (text == W1251("Нормални")) {
        code.clear();
        return true;
    }
    if (text == W1251("Проектни")) {
        code = "1";
        return true;
    }
    if (text == W1251("Исторически")) {
        code = "5";
        return true;
    }
    return false;
}

Result<int64_t> ReadNumberBox(std::string_view text, std::string_view caption) {
    if (!Filled(text)) return int64_t{-1};
    const std::optional<int64_t> n = ReadTypedCadId(text);
    if (!n) return Status(1, W1251("Невалиден номер в полето \"") + std::string(caption) + "\": " + TrimSpaces(text));
    return *n;
}

Result<std::string> ParcelSearchSql(std::string_view ekatte, const tparcelcriteria& c) {
    if (!IsEkatteCode(ekatte)) return BadCode();
    Result<std::string> tail = Conditions(c, false);
    if (!tail.ok()) return tail.status();
    return "select * from '" + std::string(ekatte) + "ke.dbf'" + NtpStart(c) + tail.value();
}

Result<std::string> ParcelViewSearchSql(const std::string& viewPath, const tparcelcriteria& c) {
    Result<std::string> tail = Conditions(c, true);
    if (!tail.ok()) return tail.status();
    return "select * from " + SqlQuoteName(viewPath) + NtpStart(c) + tail.value();
}

std::string OldPlanViewSql(std::string_view ekatte, const tparcelcriteria& c) {
    const std::string e = IsEkatteCode(ekatte) ? std::string(ekatte) : std::string("00000");
    std::string sql =
        "SELECT tke.* , tim.oldnomke,tim.parcel,tim.kw FROM  '" + e + "ke.dbf" + "'  tKE, '" + e + "im.dbf" + "'  tIM";
    std::string code;
    if (DataKindCode(c.dataKind, code))
        sql += " WHERE  tke.NOMKE = tIM.NOMKE  and  (tKE.IMTYPE='2')  and (tke.datatype=" + SqlQuote(code) + ") ";
    else
        sql += " WHERE  tke.NOMKE = tIM.NOMKE  and  (tKE.IMTYPE='2')";
    sql += " order by tke.nomke";
    return sql;
}

std::string FoundParcelsText(int count) {
    if (count == 1) return W1251("Намерен e ") + "1" + W1251(" запис");
    return W1251("Намерени са ") + std::to_string(count) + W1251(" записа");
}

} // namespace qm
