// The pages of ОГФ 2, 3 and 6, and the run of one form.
#include "reports/ogf236.h"

#include "reports/codenames.h"
#include "reports/reportwork.h"
#include "reports/wordreports.h"

#include "platform/report/reportnumber.h"

#include "db/forest/gs.h"
#include "map/forest/afile.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"
#include "core/shortdate.h"
#include "core/textutil.h"

namespace qm {

namespace {

constexpr double kLeft = 2.0;

// Box defaults to true and shade to 0, so a plain call gives a framed, unshaded cell.
treporttab Tab(double pos, double width, treportjust just, bool box = true, uint8_t shade = 0) {
    treporttab t;
    t.pos = pos;
    t.width = width;
    t.just = just;
    t.box = box;
    t.shade = shade;
    return t;
}

// Tabs side by side from the left edge.
std::vector<treporttab> Tabs(const std::vector<double>& widths, treportjust just, bool box = true, uint8_t shade = 0) {
    // Each tab starts where the one before it ends. Widths 5.4, 1.4 and 1.4 give positions 2.0,
    // 7.4 and 8.8, so the printed column edges depend on the order of the widths.
    std::vector<treporttab> tabs;
    double x = kLeft;
    for (double width : widths) {
        tabs.push_back(Tab(x, width, just, box, shade));
        x += width;
    }
    return tabs;
}

// Runs inside the page head, when later pages do not exist yet, so the page number and the page
// count go in as macro texts instead of figures. It leaves the 8-point font set, with italic
// switched off again.
void DirectorateLine(treportwriter& w, const togfhead& head, double y) {
    w.font = treportfont{"MS Sans Serif", 8, false, true};
    w.Y = y;
    w.PrintLeft(W1251("РУГ ") + head.directorate + W1251("  Дата: ") + TodayText(), kLeft);
    w.PrintRight(W1251("Стр: ") + std::string(kMacroPage) + W1251("  от  ") + std::string(kMacroCount),
                 w.PageWidth() - 1.0);
    w.font.italic = false;
}

// A stock of -1 gives an empty text, 0 gives "-" and 1250 gives "1250". The separator rows rely on
// the first case to stay blank.
std::string StockText(int64_t value) {
    if (value < 0) return {};
    return value == 0 ? "-" : std::to_string(value);
}

} // namespace

// Prints form 2 or 3 from one row loop. The tables run parallel to the row definitions: defs[i]
// decides the frame and shade of rows.ogf2[i] or rows.ogf3[i], so both must keep the same order
// and count.
void LayoutOgf23(treportwriter& w, int form, const togfhead& head, const togfrows& rows) {
    const bool two = form == 2;
    // The widths add up to 18.0 for ОГФ 2 (5.4 + 1.4 + 8 * 1.4) and 18.2 for ОГФ 3 (4.9 + 1.6 + 9
    // * 1.3). ОГФ 3 has narrower classes to make room for its ninth column, the over-storey.
    const double labelW = two ? 5.4 : 4.9, totalW = two ? 1.4 : 1.6, classW = two ? 1.4 : 1.3;
    const int classes = two ? 8 : 9;
    std::vector<double> widths = {labelW, totalW};
    for (int k = 0; k < classes; ++k)
        widths.push_back(classW);
    const double span = classW * classes;
    // Draws the head of each page, so it must be set before Begin. It leaves its own tabs and the
    // 8-point font behind: the rows print in that font but have to set their tabs again.
    w.OnNewPage = [&, two, labelW, totalW, classW, classes, span](treportwriter& p) {
        p.tabs.clear();
        p.font = treportfont{"MS Sans Serif", 10, false, false};
        p.Y = 1.0;
        p.PrintCenter(W1251(two ? "ОГФ2 за " : "ОГФ3 за ") + head.orgKind + "  " + head.enterprise, p.PageWidth() / 2);
        p.Y = 1.5;
        p.PrintCenter(OgfTitle(two ? 15 : 16), p.PageWidth() / 2);
        DirectorateLine(p, head, 2.0);
        p.Y = 2.5;
        p.font = treportfont{"MS Sans Serif", 8, false, false};
        // The heading over the classes is one cell as wide as all the class columns together, 11.2
        // for ОГФ 2 and 11.7 for ОГФ 3, so its edges meet those of the cells below.
        p.tabs = Tabs({labelW, totalW, span}, treportjust::Center);
        p.PrintTabRow({"", "", W1251("к л а с о в е  н а  в ъ з р а с т")});
        std::vector<double> all = {labelW, totalW};
        for (int k = 0; k < classes; ++k)
            all.push_back(classW);
        p.tabs = Tabs(all, treportjust::Center);
        std::vector<std::string> numerals = {W1251("Дървесни видове"), W1251("Общо")};
        std::vector<std::string> ranges = {"", ""};
        for (int k = 1; k <= 8; ++k) {
            numerals.push_back(RomanNumeral(k));
            // Class 1 gives "1-20" and class 8 gives "141-160". The limits are worked out here and
            // not read from a class table.
            ranges.push_back(std::to_string(20 * k - 19) + "-" + std::to_string(20 * k));
        }
        // The over-storey has no age range, so its heading is one word split over the numeral line
        // and the range line. Both lists must grow together to match the eleven tabs.
        if (!two) {
            numerals.push_back(W1251("над-"));
            ranges.push_back(W1251("лесни"));
        }
        p.PrintTabRow(numerals);
        p.PrintTabRow(ranges);
        p.tabs = Tabs({labelW, totalW + span}, treportjust::Center);
        p.PrintTabRow({"", W1251(two ? "х е к т а р и" : "к у б и ч е с к и  м е т р и")});
    };
    w.Begin();
    const char sep = Engine().DecimalSeparator;
    const std::vector<togfrowdef>& defs = Ogf23RowDefs();
    for (size_t i = 0; i < defs.size(); ++i) {
        const bool empty = defs[i].kind == togfrowkind::Empty;
        // The label and the values must give one cell per tab: 1 + 9 = 10 for ОГФ 2 and 1 + 10 =
        // 11 for ОГФ 3.
        std::vector<std::string> cells;
        if (two) {
            cells.push_back(rows.ogf2[i].label);
            for (double v : rows.ogf2[i].values)
                cells.push_back(Ogf2AreaText(v, 7, sep));
        } else {
            cells.push_back(rows.ogf3[i].label);
            for (int64_t v : rows.ogf3[i].values)
                cells.push_back(StockText(v));
        }
        // The tabs are set before the height is measured, because the row height is asked for with
        // the row's own columns in place. Separator rows get no frame.
        w.tabs = Tabs(widths, treportjust::Right, !empty, defs[i].shaded ? 15 : 0);
        w.tabs[0].just = treportjust::Left;
        if (w.Y + w.TabRowHeight(cells) > w.BottomLimit()) w.NewPage();
        // NewPage runs the head callback, which replaces the tabs with those of the heading.
        // Without setting them again, the first row of a new page would print in the heading's
        // columns.
        w.tabs = Tabs(widths, treportjust::Right, !empty, defs[i].shaded ? 15 : 0);
        w.tabs[0].just = treportjust::Left;
        w.PrintTabRow(cells);
    }
    // The callback refers to the head, which belongs to the caller, so it must not stay in the
    // writer after this function returns.
    w.OnNewPage = nullptr;
}

// Prints seven blocks of twelve rows, each kind on a page of its own. Kinds 1 to 3 are 17.6 wide
// (3.0 + 8 * 1.6 + 1.8), kinds 4 to 7 are 25.6 wide with their thirteen classes, so the form needs
// the turned page that printreport sets up.
void LayoutOgf6(treportwriter& w, const togfhead& head, const togfrows& rows) {
    const char sep = Engine().DecimalSeparator;
    for (int kind = 1; kind <= kOgf6Kinds; ++kind) {
        const std::vector<tageclass>& classes = Ogf6Classes(kind);
        std::vector<double> widths = {3.0};
        for (size_t c = 0; c < classes.size(); ++c)
            widths.push_back(1.6);
        widths.push_back(1.8);
        // The callback is replaced for each kind before the page is opened, because it refers to
        // the widths and classes of this pass of the loop.
        w.OnNewPage = [&, kind](treportwriter& p) {
            p.tabs.clear();
            p.font = treportfont{"MS Sans Serif", 10, false, false};
            p.Y = 2.5;
            p.PrintCenter(W1251("ОГФ6 за ") + head.orgKind + "  " + head.enterprise, p.PageWidth() / 2);
            p.Y = 3.0;
            p.PrintCenter(OgfTitle(17), p.PageWidth() / 2);
            // A short list or an unknown kind gives an empty name. The name line is then left out,
            // and the lines below keep their fixed places.
            const std::string name =
                size_t(kind - 1) < head.kindNames.size() ? head.kindNames[size_t(kind - 1)] : std::string();
            if (!name.empty()) {
                p.Y = 3.5;
                p.PrintLeft(name + W1251(", всички предназначения"), kLeft);
            }
            DirectorateLine(p, head, 4.0);
            p.Y = 4.5;
            p.font = treportfont{"MS Sans Serif", 8, false, false};
            const double span = 1.6 * double(classes.size()) + 1.8;
            p.tabs = Tabs({3.0, span}, treportjust::Center);
            p.PrintTabRow({"", W1251("к л а с о в е  н а  в ъ з р а с т")});
            p.tabs = Tabs(widths, treportjust::Center);
            std::vector<std::string> numerals = {W1251("Пълноти")}, ranges = {""};
            for (size_t c = 0; c < classes.size(); ++c) {
                numerals.push_back(RomanNumeral(int(c + 1)));
                ranges.push_back(std::to_string(classes[c].low) + " - " + std::to_string(classes[c].high));
            }
            numerals.push_back(W1251("всичко"));
            ranges.push_back("");
            p.PrintTabRow(numerals);
            p.PrintTabRow(ranges);
            p.tabs = Tabs({3.0, span}, treportjust::Center);
            p.PrintTabRow({"", W1251("х е к т а р и")});
        };
        // Begin opens the first page and NewPage the others; either way the head is drawn with the
        // classes of the current kind.
        if (kind == 1)
            w.Begin();
        else
            w.NewPage();
        w.tabs = Tabs(widths, treportjust::Center);
        for (int r = 0; r < kOgf6RowsPerKind; ++r) {
            // The rows of all kinds lie in one array, twelve per kind: kind 3, row 5 is element 2
            // * 12 + 5 = 29.
            const togf6rrec& rec = rows.ogf6[size_t((kind - 1) * kOgf6RowsPerKind + r)];
            std::vector<std::string> cells = {rec.label};
            for (size_t c = 0; c < classes.size(); ++c)
                cells.push_back(TenthsText(RoundTenths(rec.values[c]), 7, sep));
            // The total sits in slot 13 whatever the number of classes. For kinds 1 to 3 the slots
            // 8 to 12 are therefore skipped, and the total prints right after class VIII.
            cells.push_back(TenthsText(RoundTenths(rec.values[13]), 7, sep));
            w.PrintTabRow(cells);
        }
    }
    w.OnNewPage = nullptr;
}

// The working table is built first, because each later fill reads it. If that fails, the message
// is shown and no dialog opens. The organisation names must be set before printreport, which puts
// them into the title and the page heads.
Tfrvogf::Tfrvogf(tafile& document, uint8_t number, treportcontext& context, treportui& ui,
                 const std::string& programFolder)
    : doc_(document), number_(number), context_(context), ui_(ui), programFolder_(programFolder) {
    // The slash is added once here, so "prog" and "prog/" both become "prog/"; an empty folder
    // stays empty.
    if (!programFolder_.empty() && programFolder_.back() != '/') programFolder_ += '/';
    mapFolder_ = SplitFileName(doc_.FileName).folder;
    code_ = doc_.Gs ? TrimSpaces(doc_.Gs->code) : std::string();
    Status st = preparedata();
    if (!st.ok()) {
        ui_.Message(st.message());
        return;
    }
    const torgkind kind = OrganisationKind(programFolder_, code_, true);
    orgKind_ = kind.longForm;
    orgKindShort_ = kind.shortForm;
    printreport();
}

Status Tfrvogf::preparedata() {
    return PrepareDvPoAll(mapFolder_, programFolder_, code_);
}

Status Tfrvogf::fill() {
    // A failed fill leaves the tables of the last good run.
    togfrows& shared = OgfRows();
    // Each case fills a copy and assigns it back only on success. Any number other than 15 and 16
    // takes the ОГФ 6 branch.
    switch (number_) {
    case 15: {
        auto rows = shared.ogf2;
        Status st = FillOgf2(mapFolder_, rows);
        if (st.ok()) shared.ogf2 = rows;
        return st;
    }
    case 16: {
        auto rows = shared.ogf3;
        Status st = FillOgf3(mapFolder_, rows);
        if (st.ok()) shared.ogf3 = rows;
        return st;
    }
    default: {
        auto rows = shared.ogf6;
        Status st = FillOgf6(mapFolder_, rows);
        if (st.ok()) shared.ogf6 = rows;
        return st;
    }
    }
}

// Runs the dialog, the fill, the layout and the output in that order. Refusing the dialog, a
// failed fill and a cancelled layout each end the run early.
void Tfrvogf::printreport() {
    context_.CurrentReportDocument = &doc_;
    context_.CurrentReportNumber = number_;
    const std::string form = number_ == 15 ? "2" : number_ == 16 ? "3" : "6";
    context_.CurrentReportShell = "rsOGF" + form;
    if (doc_.Gs) doc_.Gs->FollowIdentity();
    const std::string enterprise = doc_.Gs ? RTrimSpaces(doc_.Gs->name) : std::string();
    context_.CurrentReportTitle =
        W1251("ОГФ") + form + W1251(" за ") + orgKind_ + " " + enterprise + "\n\r" + OgfTitle(number_);

    treportsetup setup;
    setup.caption = W1251("Настройки за печата");
    // The Word export can start while the dialog is open, before the fill further down has run, so
    // it gets its own fill callback. The last callback reads the title when it is called, which is
    // why the title is set above.
    ArmWordExport(
        context_, [this] { return fill(); }, nullptr,
        [this] { return OgfTablesToWord(number_, OgfWordRows(number_, OgfRows()), context_.CurrentReportTitle); });
    const bool accepted = ui_.OutputSetup(context_, setup);
    // Disarmed before the answer is checked, so a refused dialog does not leave callbacks holding
    // this object in the context.
    DisarmWordExport(context_);
    if (!accepted) return;

    togfbusy& busy = OgfBusy();
    if (busy.show) busy.show(W1251("Подготовка на данните"));
    Status st = fill();
    // The window is hidden before the status is looked at, so it also goes away after a failed
    // fill and before the message appears.
    if (busy.hide) busy.hide();
    if (!st.ok()) {
        ui_.Message(st.message());
        return;
    }

    togfhead head;
    head.orgKind = orgKind_;
    head.enterprise = enterprise;
    head.directorate = doc_.Gs ? RTrimSpaces(doc_.Gs->rdgname) : std::string();
    if (number_ == 17) {
        Result<std::map<int64_t, std::string>> names = LoadCodeNames(programFolder_, "NVG.DBF", "VG", "NAME");
        // Adds exactly seven entries, so that index k - 1 belongs to kind k. If the names cannot
        // be loaded all entries are empty and the form still prints.
        for (int k = 1; k <= kOgf6Kinds; ++k) {
            std::string name;
            if (names.ok()) {
                auto it = names.value().find(k);
                if (it != names.value().end()) name = RTrimSpaces(it->second);
            }
            head.kindNames.push_back(name);
        }
    }

    tpagestream pages;
    pages.title = OgfTitle(number_);
    // ОГФ 6 prints on a page turned sideways. The swap must come before the writer is made from
    // these pages.
    if (number_ == 17) std::swap(pages.width, pages.height);
    treportwriter writer(pages);
    writer.OnPageDone = [this](int page) { return ui_.StatusPage(page); };
    ui_.StatusBegin(pages.title);
    if (number_ == 17)
        LayoutOgf6(writer, head, OgfRows());
    else
        LayoutOgf23(writer, number_ == 15 ? 2 : 3, head, OgfRows());
    writer.End();
    ui_.StatusEnd();
    // A cancelled run ends here, so LastPages keeps the pages of the run before it.
    if (writer.Cancelled()) return;
    // The pages are stored before they are sent out, so they stay in the context even if the
    // output fails.
    context_.LastPages = pages;
    st = OutputPages(ui_, context_, setup, context_.LastPages);
    if (!st.ok()) ui_.Message(st.message());
}

} // namespace qm
