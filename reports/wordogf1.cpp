// The ОГФ1 area balance to the word processor.
#include "reports/wordexport.h"

#include "reports/ogf1.h"

#include "platform/report/reportnumber.h"

#include "core/codepage.h"
#include "core/shortdate.h"

#include <cstdint>

namespace qm {

namespace {

// The visible value columns of the balance: VG1 to VG4 and VG6 (VG5 and VG7 are hidden).
constexpr int kShownVg[] = {0, 1, 2, 3, 5};

// Tenths are whole numbers up to this point, so one decimal shows them exactly: 1234 becomes
// 123.4.
std::string TenthsText(int64_t tenths, int width) {
    return WordNumber(static_cast<double>(tenths) / 10.0, width, 1);
}

// Areas are summed in hundredths of a hectare and rounded to tenths as the printed form
// rounds them, so that both show the same numbers; "-" for a zero, in the rows as in the
// footers.
std::string DashZero(int64_t hundredths, int width) {
    // The dash is decided after rounding, so a small area that comes to 0 tenths prints "-" too
    // and never "0.0".
    const int64_t tenths = HundredthsToTenths(hundredths);
    return tenths == 0 ? "-" : TenthsText(tenths, width);
}

std::string Share(int64_t part, int64_t all) {
    // Without any area there is no share to print (the printed form shows "-" as well).
    if (all <= 0) return "-";
    // Both arguments are in hundredths of a hectare, so the unit cancels out. Callers pass the
    // unrounded sums, not the tenths they print, to keep rounding from adding up.
    const int64_t tenths = ShareTenths(part, all);
    return tenths == 0 ? "-" : TenthsText(tenths, 3);
}

// Running sums in hundredths of a hectare. Whole numbers keep the additions exact, so the group
// sums and the grand totals built from them agree whatever the order. All seven kinds are summed,
// though only five are printed.
struct tsums {
    std::array<int64_t, 7> vg{};
    int64_t total = 0;
    tsums& operator+=(const tsums& o) {
        for (size_t i = 0; i < vg.size(); ++i)
            vg[i] += o.vg[i];
        total += o.total;
        return *this;
    }
};

// Every code falls into exactly one group: 5 gives 0, 6 gives 1, 9 gives 2 and 10 gives 3. The
// result indexes the array of four group sums, so a new group needs that array enlarged, along
// with the addGroup calls and footers.
int GroupOf(int vp) {
    if (vp < 6) return 0;
    if (vp == 6) return 1;
    if (vp >= 7 && vp <= 9) return 2;
    return 3;
}

// The order of the cells must match the table widths and the heading: label, five kinds, total and
// share. The area passed in is that of the whole balance, not of the group.
trtfrow FooterRow(const std::string& label, const tsums& s, int64_t area) {
    trtfrow r;
    r.cells.push_back(WordCell(label));
    for (const int i : kShownVg)
        r.cells.push_back(WordCell(DashZero(s.vg[static_cast<size_t>(i)], 6), trtfalign::Right));
    r.cells.push_back(WordCell(DashZero(s.total, 6), trtfalign::Right));
    r.cells.push_back(WordCell(Share(s.total, area), trtfalign::Right));
    for (trtfcell& c : r.cells)
        c.shaded = true;
    return r;
}

} // namespace

// Works in two passes over the rows. The first sums the whole area and the groups, because even
// the first printed line needs the final area for its share; the second prints each group followed
// by its footer.
trtfdocument Ogf1ToWord(const std::vector<togf1wordrow>& rows, const twordorg& org) {
    int64_t area = 0;
    std::array<tsums, 4> groups{};
    for (const togf1wordrow& r : rows) {
        area += ToHundredths(r.total);
        const int g = GroupOf(r.vp);
        if (g < 0) continue;
        tsums s;
        for (size_t i = 0; i < s.vg.size(); ++i)
            s.vg[i] = ToHundredths(r.vg[i]);
        // The row's own total is used rather than a sum of the printed columns, as two of the
        // seven kinds are not shown.
        s.total = ToHundredths(r.total);
        groups[static_cast<size_t>(g)] += s;
    }

    trtftable t;
    t.widths = {246, 66, 66, 66, 66, 66, 66, 45};
    trtfrow head;
    head.heading = true;
    for (const char* label : {"Вид на земите", "Иглолистни", "Широкол. високостъб.", "Рекон струкция", "Превръ   щане",
                              "Нискостъб     лени", "Всичко", " % "}) {
        head.cells.push_back(WordCell(W1251(label), trtfalign::Center));
        head.cells.back().shaded = true;
    }
    t.rows.push_back(head);

    // Prints the rows of one group in the order they came in, so the input need not be sorted by
    // code. Codes 1 and 2 get fixed labels in place of their nomenclature names.
    auto addGroup = [&](int g) {
        int k = 0;
        for (const togf1wordrow& r : rows) {
            if (GroupOf(r.vp) != g) continue;
            trtfrow out;
            std::string name = r.vpname;
            if (r.vp == 1) name = W1251("ест. пр. 0.4-1.0");
            if (r.vp == 2) name = W1251("ест. пр. 0.1-0.3");
            out.cells.push_back(WordCell(name));
            for (const int i : kShownVg)
                out.cells.push_back(
                    WordCell(DashZero(ToHundredths(r.vg[static_cast<size_t>(i)]), 6), trtfalign::Right));
            out.cells.push_back(WordCell(DashZero(ToHundredths(r.total), 6), trtfalign::Right));
            out.cells.push_back(WordCell(Share(ToHundredths(r.total), area), trtfalign::Right));
            t.rows.push_back(out);
            ++k;
        }
    };
    // Each total is a copy extended by further groups, so the order of these lines matters. With
    // group sums 100, 20, 30 and 50: planted 100, forested 120, all 200, wooded 150.
    tsums planted = groups[0];
    tsums forested = groups[0];
    forested += groups[1];
    tsums all = forested;
    all += groups[2];
    all += groups[3];
    tsums wooded = forested;
    wooded += groups[2];

    addGroup(0);
    t.rows.push_back(FooterRow(W1251("Всичко насаждения"), planted, area));
    addGroup(1);
    t.rows.push_back(FooterRow(W1251("Всичко зелесена площ"), forested, area));
    addGroup(2);
    // This footer and the next show their own group alone, unlike the two above, which run on from
    // the first group.
    t.rows.push_back(FooterRow(W1251("Всичко незал. площ"), groups[2], area));
    addGroup(3);
    t.rows.push_back(FooterRow(W1251("Всичко недървопр. площ"), groups[3], area));
    // All four groups together equal the area the shares are measured against, so this line
    // carries the full share. The next one repeats part of it, leaving out the last group.
    t.rows.push_back(FooterRow(W1251("Всичко устроена площ"), all, area));
    t.rows.push_back(FooterRow(W1251("в тч дървопр площ"), wooded, area));

    trtfdocument d;
    d.marginLeft = 67;
    d.marginTop = 36;
    d.marginRight = 50;
    d.headerDistance = d.marginTop;
    d.header.push_back({W1251("Разпределение на общата площ по вид на земите и вид на горите в "), trtfalign::Center,
                        12, true, false});
    d.header.push_back({org.kind + W1251(":   ") + org.name + W1251(", КОД:  ") + org.code + W1251(", РУГ:  ") +
                            org.directorate + W1251("            ДАТА:") + TodayText(),
                        trtfalign::Left, 10, false, false});
    d.header.push_back({"", trtfalign::Right, 10, false, true});
    d.body.push_back(std::move(t));
    return d;
}

} // namespace qm
