#include "app/forms/printmap.h"

#include "app/editops.h"
#include "app/forms/mapwindow.h"
#include "app/mdichild.h"
#include "app/printplot.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/qt/painterdevice.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "map/sheet/ramka.h"
#include "platform/shell/launcher.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>

namespace qm {

namespace {

// A window's frame, with the "ramka.ini" it was read from or last stored into and the frame
// as it stood then: a frame not changed since is not written over that file, which another
// window of the folder may have written since.
struct twindowframe {
    std::unique_ptr<tramka> frame;
    std::string ini;
    std::string stored; // IniText at that time; empty when the frame came from no file
};

std::map<TMapWindow*, twindowframe>& Frames() {
    static std::map<TMapWindow*, twindowframe> frames;
    return frames;
}

tplotfiledialog& PlotDialog() {
    static tplotfiledialog dialog = [](QWidget* parent, tplotfileask& ask) {
        const QString name =
            QFileDialog::getSaveFileName(parent, QStringLiteral("Име на плотерски файл"), ask.FileName,
                                         QStringLiteral("*.plt"), nullptr, QFileDialog::DontConfirmOverwrite);
        if (name.isEmpty()) return false;
        ask.FileName = name;
        return true;
    };
    return dialog;
}

tprintsetupdialog& SetupDialog() {
    static tprintsetupdialog dialog = [](QWidget* parent, TMapWindow&, tramka&, bool withButtons) {
        QDialog box(parent);
        box.setWindowTitle(QStringLiteral("Настойка на Принтера"));
        auto* layout = new QHBoxLayout(&box);
        auto button = [&](const QString& caption, int result) {
            auto* b = new QPushButton(caption, &box);
            QObject::connect(b, &QPushButton::clicked, &box, [&box, result] { box.done(result); });
            layout->addWidget(b);
            b->setVisible(withButtons || result == QDialog::Accepted);
        };
        button(QStringLiteral("Рамка"), PrintSetupDrawFrame);
        button(QStringLiteral("Премести"), PrintSetupMoveFrame);
        button(QStringLiteral("Преглед"), PrintSetupPreview);
        button(QStringLiteral("OK"), QDialog::Accepted);
        return box.exec();
    };
    return dialog;
}

// "ramka.ini" beside a map that lies in a folder; empty for a map without one, or one never
// saved (its folder is only proposed).
std::string FrameIniOf(const tafile& doc) {
    if (doc.Untitled) return {};
    const std::filesystem::path file(doc.FileName);
    std::error_code ec;
    if (!file.is_absolute() || !std::filesystem::is_directory(file.parent_path(), ec)) return {};
    return (file.parent_path() / "ramka.ini").string();
}

// The paper size of the box at the frame's scale: drawing the frame re-derives the box from
// it, so it must follow every change of the box.
void FitPaperSize(tramka& frame) {
    if (!(frame.scale > 0)) return;
    frame.widthcm = float((frame.box.Right - frame.box.Left) / frame.scale * 100);
    frame.heightcm = float((frame.box.Bottom - frame.box.Top) / frame.scale * 100);
}

// A PDF has no paper: its page is the frame's sheet, as the plot file's is (the outline at
// the frame's scale and its margins), with no margins of its own. The printer's page where
// the frame gives no sheet.
QPageLayout SheetLayout(tramka& frame, const QPageLayout& paper) {
    frame.CalcBounds();
    const double scale = frame.scale > 0 ? frame.scale : double(Engine().CurrentScale);
    double widthCm = 0, lengthCm = 0;
    ProposedSheetSize(frame.Bounds, scale, MarginCm(frame.p0x, scale), MarginCm(frame.p0y, scale), widthCm, lengthCm);
    if (!std::isfinite(widthCm) || !std::isfinite(lengthCm) || widthCm < 1 || lengthCm < 1) return paper;
    const QSizeF mm(widthCm * 10, lengthCm * 10);
    const bool landscape = mm.width() > mm.height();
    const QPageSize size(landscape ? mm.transposed() : mm, QPageSize::Millimeter, {}, QPageSize::ExactMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

tprintjob JobOf(TMapWindow& window) {
    tprintjob job;
    job.Files = &window.Child().Files();
    job.RefX = window.Child().RefX();
    job.RefY = window.Child().RefY();
    return job;
}

Status PrintOnPage(TMapWindow& window, tramka& frame, QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer)) return Status(1, W1251("Принтерът не е готов"));
    tprintpage page;
    page.DpiX = printer.resolution();
    page.DpiY = printer.resolution();
    const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
    page.Width = paint.width();
    page.Height = paint.height();
    Status status;
    {
        tpainterdevice device(painter);
        trealcanvas canvas(&device, tdevicerect{0, 0, page.Width - 1, page.Height - 1}, frame.box);
        try {
            PrintOnCanvas(canvas, frame, JobOf(window), page);
        } catch (const std::exception& e) {
            status = Status(2, W1251("Грешка при печат: ") + e.what());
        }
    }
    painter.end();
    return status;
}

} // namespace

tramka& WindowFrame(TMapWindow& window) {
    auto& frames = Frames();
    auto found = frames.find(&window);
    if (found != frames.end()) return *found->second.frame;
    twindowframe entry;
    entry.frame = std::make_unique<tramka>();
    tramka& result = *entry.frame;
    result.scale = Engine().CurrentScale;
    if (tafile* doc = window.Child().CurFile()) {
        const std::string ini = FrameIniOf(*doc);
        if (!ini.empty() && std::filesystem::exists(ini)) {
            result.LoadIni(ini);
            entry.ini = ini;
            entry.stored = result.IniText();
        } else if (doc->Bounds.Right > doc->Bounds.Left) {
            result.box = doc->Bounds;
            FitPaperSize(result);
        }
    }
    result.CalcBounds();
    frames.emplace(&window, std::move(entry));
    QObject::connect(&window, &QObject::destroyed, [key = &window] { Frames().erase(key); });
    // The frame goes back into "ramka.ini" when the window closes.
    TMDIChild& child = window.Child();
    child.OnClosing = [previous = child.OnClosing, &window] {
        if (previous) previous();
        const Status stored = StoreWindowFrame(window);
        if (!stored.ok()) ShowMsgOk(stored.message());
    };
    return result;
}

void DrawWindowFrame(TMapWindow& window, bool& stop, trealcanvas& canvas) {
    if (Frames().find(&window) == Frames().end() && window.Child().HoldsNoMap()) return;
    // The frame takes the sizes of its own scale itself.
    WindowFrame(window).Draw(stop, canvas);
}

bool WindowFrameExtent(TMapWindow& window, tsinglerect& extent) {
    if (Frames().find(&window) == Frames().end() && window.Child().HoldsNoMap()) return false;
    tramka frame(WindowFrame(window));
    if (frame.type == 0) return false;
    // Measured at the frame's own scale, as it is drawn.
    frame.SizeBox();
    frame.CalcBounds();
    extent = frame.Bounds;
    return true;
}

Status StoreWindowFrame(TMapWindow& window) {
    const auto found = Frames().find(&window);
    tafile* doc = window.Child().CurFile();
    if (found == Frames().end() || !doc) return {};
    const std::string ini = FrameIniOf(*doc);
    if (ini.empty()) return {};
    twindowframe& entry = found->second;
    std::string text = entry.frame->IniText();
    std::error_code ec;
    if (ini == entry.ini && text == entry.stored && std::filesystem::is_regular_file(ini, ec)) return {};
    if (!entry.frame->SaveIni(ini))
        return Status(1, W1251("Рамката не може да бъде записана във файла ") + MessageName(ini));
    entry.ini = ini;
    entry.stored = std::move(text);
    return {};
}

Status PrintMapWindow(TMapWindow& window, QPrinter& printer) {
    tramka& frame = WindowFrame(window);
    if (tafile* doc = window.Child().CurFile()) printer.setDocName(QString::fromStdString(doc->FileName));
    // The page of a PDF is the sheet's for this print only: the printer keeps the user's
    // paper for the next print.
    const QPageLayout paper = printer.pageLayout();
    const bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
    if (pdf) printer.setPageLayout(SheetLayout(frame, paper));
    const Status printed = PrintOnPage(window, frame, printer);
    if (pdf) printer.setPageLayout(paper);
    return printed;
}

void SetPrintSetupDialog(tprintsetupdialog dialog) {
    static const tprintsetupdialog fallback = SetupDialog();
    SetupDialog() = dialog ? std::move(dialog) : fallback;
}

void PrintSetup(TMapWindow& window, bool withButtons, const std::function<void()>& preview) {
    QPointer<TMapWindow> alive(&window);
    for (;;) {
        const int result = SetupDialog()(&window, window, WindowFrame(window), withButtons);
        if (!alive || !withButtons) break;
        if (result == PrintSetupDrawFrame)
            (void)DrawFrameRect(window);
        else if (result == PrintSetupMoveFrame)
            (void)PlaceFrame(window);
        else if (result == PrintSetupPreview && preview)
            preview();
        else
            break;
        if (!alive) return;
    }
    if (alive) window.Child().Redraw();
}

bool DrawFrameRect(TMapWindow& window) {
    TMDIChild& child = window.Child();
    QPointer<TMapWindow> alive(&window);
    float x1 = 0, y1 = 0;
    if (!child.GetPoint(x1, y1, 5) || !alive) return false;
    float x2 = x1, y2 = y1;
    do {
        if (!child.GetPoint(x2, y2, 2) || !alive) return false;
    } while (x2 == x1 || y2 == y1);
    tramka& frame = WindowFrame(window);
    frame.box = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    FitPaperSize(frame);
    frame.CalcBounds();
    return true;
}

bool PlaceFrame(TMapWindow& window) {
    TMDIChild& child = window.Child();
    tramka& frame = WindowFrame(window);
    frame.CalcBounds();
    window.ShowStatus(2, "Посочете място за рамката");
    // The frame follows the mouse with its box's south-west corner, drawn inverted; a frame
    // of no style shows its box meanwhile. The pointer starts on that corner, so that a click
    // at once leaves the frame where it is.
    auto shown = std::make_shared<tramka>(frame);
    if (shown->type == 0) shown->type = 1;
    const float width = frame.box.Right - frame.box.Left, height = frame.box.Bottom - frame.box.Top;
    child.Edit().SetRubber([&child, shown, width, height](float mx, float my) {
        shown->box = {mx, my, mx + width, my + height};
        bool never = false;
        shown->DrawColor(never, child.WorldCanvas(), 0xFFFFFF);
    });
    const tdevicepoint corner = child.WorldCanvas().ToDevice(frame.box.Left, frame.box.Top);
    window.MovePointer(corner.x, corner.y);
    QPointer<TMapWindow> alive(&window);
    float x = frame.box.Left, y = frame.box.Top;
    const bool captured = child.GetPoint(x, y, 3);
    if (!alive) return false;
    child.Edit().SetRubber(nullptr);
    if (captured) {
        const float dx = x - frame.box.Left, dy = y - frame.box.Top;
        frame.box = {frame.box.Left + dx, frame.box.Top + dy, frame.box.Right + dx, frame.box.Bottom + dy};
        frame.CalcBounds();
    }
    window.ShowStatus(2, "");
    child.Redraw();
    return captured;
}

void SetPlotFileDialog(tplotfiledialog dialog) {
    PlotDialog() = std::move(dialog);
}

void PlotToFile(TMapWindow& window, QWidget* parent,
                const std::function<bool(const std::vector<std::string>&)>& refuse) {
    tramka& frame = WindowFrame(window);
    frame.CalcBounds();
    tplotfileask ask;
    if (tafile* doc = window.Child().CurFile())
        ask.FileName = QString::fromStdString(std::filesystem::path(doc->FileName).replace_extension(".plt").string());
    const double scale = frame.scale > 0 ? frame.scale : Engine().CurrentScale;
    ProposedSheetSize(frame.Bounds, scale, MarginCm(frame.p0x, scale), MarginCm(frame.p0y, scale), ask.WidthCm,
                      ask.LengthCm);
    ask.Centred = frame.center != 0;
    ask.Rotated = frame.rotation != 0;
    if (!PlotDialog()(parent, ask)) return;
    const std::string file = ask.FileName.toStdString();
    if (refuse && refuse({file})) return;
    if (std::filesystem::exists(file) && MessageBoxStd(W1251("Желаете ли да презапиша файла ") + MessageName(file),
                                                       mtConfirmation, mbYes | mbNo, 0, mbNo) != mrYes)
        return;
    tplotrequest request;
    request.FileName = file;
    request.WidthCm = ask.WidthCm;
    request.LengthCm = ask.LengthCm;
    request.Centred = ask.Centred;
    request.Rotated = ask.Rotated;
    const Status written = WritePlotFile(request, frame, JobOf(window));
    if (!written.ok()) {
        ShowMsgOk(written.message());
        return;
    }
    if (PlotterCommand().empty()) {
        ShowMsgOk(W1251("Плотерският файл е записан: ") + MessageName(file));
        return;
    }
    if (!StartProgram({PlotterCommand(), file}))
        ShowMsgOk(W1251("Не мога да стартирам ") + MessageName(PlotterCommand()));
}

} // namespace qm
