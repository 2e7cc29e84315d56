/*
 * Builds the captions, questions and file name of the sub-compartment and compartment forms, and
 * picks the page layout from the sub-compartment number; nothing here reads a table or keeps
 * state.
 */
#include "forest/podtexts.h"

#include "db/forest/gs.h"

#include "core/codepage.h"
#include "core/textutil.h"

namespace qm {

std::string OrgKindText(bool found, int32_t vid) {
    if (!found) return {};
    return W1251(vid == 1 ? "държавна дивечовъдна станция" : "държавно горско стопанство");
}

// Only a text of no length gives Unchanged; a text of blanks gives Full. Leading blanks are
// skipped before the first character is tested, so "  12" gives Reduced and "а" gives Full.
tpodlayout PodLayoutOf(std::string_view podText) {
    const std::string t(Trim(podText));
    if (podText.empty()) return tpodlayout::Unchanged;
    if (!t.empty() && (t[0] == '*' || (t[0] >= '0' && t[0] <= '9'))) return tpodlayout::Reduced;
    return tpodlayout::Full;
}

namespace {

// A null gs keeps the directorate label and leaves the values out.
std::string Organisation(std::string_view kind, const tgs* gs) {
    std::string s = std::string(kind) + ": ";
    if (gs)
        s += gs->code + "  " + gs->name + W1251(" РУГ: ") + gs->rdgname;
    else
        s += W1251("  РУГ: ");
    return s;
}

} // namespace

std::string PodFormCaption(std::string_view otdel, std::string_view pod, std::string_view kind, const tgs* gs) {
    return W1251("Информация за отдел: ") + std::string(otdel) + W1251("   подотдел: ") + std::string(Trim(pod)) +
           W1251(" в ") + Organisation(kind, gs);
}

std::string OtdelFormCaption(std::string_view otdel, std::string_view kind, const tgs* gs) {
    return W1251("Информация за отдел ") + std::string(otdel) + "  " + Organisation(kind, gs);
}

std::string PodChangeQuestion(std::string_view otdel, std::string_view pod) {
    return W1251("Желаете ли да запазите направените промени в подотдел номер ") + std::string(otdel) + "/" +
           std::string(Trim(pod)) + "?";
}

std::string OtdelChangeQuestion(std::string_view otdel) {
    return W1251("Желаете ли да запазите направените промени в отдел номер ") + std::string(otdel) + "?";
}

// Windows allows no "*" in a file name. Code "AB", compartment "   12" and sub-compartment "*3"
// give "ABo12p3coor", without an extension.
std::string PodExcelFileName(std::string_view code, std::string_view otdel, std::string_view pod) {
    auto clean = [](std::string_view s) {
        std::string t(s);
        for (char& c : t)
            if (c == '*') c = ' ';
        return std::string(Trim(t));
    };
    return std::string(code) + "o" + clean(otdel) + "p" + clean(pod) + "coor";
}

} // namespace qm
