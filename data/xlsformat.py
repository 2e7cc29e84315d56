#!/usr/bin/python3
# Formats a worksheet the program exported (".xls", BIFF record by record) through
# LibreOffice and saves it in place as an Excel 97 workbook.
#
#   xlsformat.py plain FILE ROWS LETTERS          top alignment, wrap and borders on
#                                                 A1:<LETTERS><ROWS> (none when LETTERS is
#                                                 empty), top margin 90 points
#   xlsformat.py register FILE ROWS LAYOUT LEFT   the point-register layouts 1 to 4
#
# Exit status 0 when formatted, 3 when LibreOffice or its Python bridge is missing, 1 with
# the reason on standard output otherwise. The file is replaced only by a complete save.
import os
import shutil
import subprocess
import sys
import tempfile
import time

NO_OFFICE = 3

try:
    import uno
    from com.sun.star.beans import PropertyValue
    from com.sun.star.connection import NoConnectException
    from com.sun.star.table import BorderLine2, CellRangeAddress
except ImportError:
    sys.exit(NO_OFFICE)

POINT = 2540.0 / 72.0  # 1/100 mm per point
TOP = 1  # CellVertJustify2.TOP
CENTER = 2  # CellHoriJustify.CENTER
PAGES = "Стр &P  от  &N"


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def start_office(profile):
    soffice = shutil.which("soffice")
    if not soffice:
        sys.exit(NO_OFFICE)
    pipe = "qmxls%d" % os.getpid()
    proc = subprocess.Popen(
        [soffice, "--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
         "-env:UserInstallation=file://" + profile, "--accept=pipe,name=%s;urp;" % pipe],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.time() + 90
    while True:
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            break
        except NoConnectException:
            if proc.poll() is not None or time.time() > deadline:
                proc.kill()
                sys.exit(NO_OFFICE)
            time.sleep(0.2)
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    return proc, desktop


def thin():
    line = BorderLine2()
    line.Color = 0
    line.LineStyle = 0  # solid
    line.LineWidth = 26
    line.OuterLineWidth = 26
    return line


def frame(sheet, name):
    cells = sheet.getCellRangeByName(name)
    cells.VertJustify = TOP
    cells.IsTextWrapped = True
    line = thin()
    # Every side of every cell of the range.
    for side in ("TopBorder", "BottomBorder", "LeftBorder", "RightBorder"):
        setattr(cells, side, line)
    border = cells.TableBorder2
    for side in ("TopLine", "BottomLine", "LeftLine", "RightLine", "HorizontalLine", "VerticalLine"):
        setattr(border, side, line)
        setattr(border, "Is" + side + "Valid", True)
    cells.TableBorder2 = border


def page_style(doc, sheet):
    return doc.StyleFamilies.getByName("PageStyles").getByName(sheet.PageStyle)


# The page header: the left text when given, and "Стр <page>  от  <pages>" on the right
# ("Стр &P  от  &N" in Excel's notation) when right is set.
def set_header(style, left, right):
    style.HeaderIsOn = True
    content = style.RightPageHeaderContent
    if left is not None:
        content.LeftText.setString(left)
    if right is not None:
        text = content.RightText
        text.setString("")
        cursor = text.createTextCursor()
        text.insertString(cursor, "Стр ", False)
        text.insertTextContent(cursor, FIELDS["page"](), False)
        text.insertString(cursor, "  от  ", False)
        text.insertTextContent(cursor, FIELDS["count"](), False)
    style.RightPageHeaderContent = content


# Makers of the page-number and page-count fields of the open document.
FIELDS = {}


def register(doc, sheet, style, rows, layout, left):
    if layout == 1:
        return
    style.IsLandscape = True
    width, height = style.Width, style.Height
    if width < height:
        style.Width, style.Height = height, width
    margin = int(round((7 if layout == 2 else 10) * POINT))
    style.LeftMargin = margin
    style.RightMargin = margin
    if layout == 2:
        row = sheet.Rows.getByIndex(0)
        row.Height = row.Height * 2
    last = {2: "N", 3: "M", 4: "N"}[layout]
    first = 3 if layout == 4 else 1
    sheet.setTitleRows(CellRangeAddress(0, 0, first - 1, 0, first))
    sheet.PrintTitleRows = True
    set_header(style, left if layout == 2 else None, PAGES)
    frame(sheet, "A%d:%s%d" % (first, last, max(rows, first + 1)))
    if layout == 4:
        merges = ["A3:A4", "B3:B4", "C3:C4", "D3:D4", "E3:H3", "I3:J3", "K3:K4", "L3:L4", "M3:N3"]
        captions = {"M3": "Стар № на точка", "E3": "КООРДИНАТИ", "I3": "Надморска височина"}
    else:
        merges = ["A1:A2", "B1:B2", "C1:C2", "D1:G1", "H1:I1", "J1:J2", "K1:K2", "L1:L2", "M1:M2"]
        if layout == 2:
            merges.append("N1:N2")
        captions = {"D1": "КООРДИНАТИ", "H1": "Надморска височина"}
    for name in merges:
        sheet.getCellRangeByName(name).merge(True)
    for name, text in captions.items():
        cell = sheet.getCellRangeByName(name)
        cell.setString(text)
        cell.HoriJustify = CENTER


def main(argv):
    if len(argv) < 4 or argv[0] not in ("plain", "register"):
        print("usage: xlsformat.py plain FILE ROWS LETTERS | register FILE ROWS LAYOUT LEFT")
        return 1
    mode, path, rows = argv[0], os.path.abspath(argv[1]), int(argv[2])
    if not os.path.isfile(path):
        print("Файлът не е намерен: " + path)
        return 1
    profile = tempfile.mkdtemp(prefix="qm-xlsformat-")
    proc = None
    try:
        proc, desktop = start_office(profile)
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0,
                                           (prop("Hidden", True), prop("FilterName", "MS Excel 95")))
        if doc is None:
            doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (prop("Hidden", True),))
        if doc is None:
            print("Файлът не може да бъде отворен: " + path)
            return 1
        FIELDS["page"] = lambda: doc.createInstance("com.sun.star.text.TextField.PageNumber")
        FIELDS["count"] = lambda: doc.createInstance("com.sun.star.text.TextField.PageCount")
        sheet = doc.Sheets.getByIndex(0)
        style = page_style(doc, sheet)
        if mode == "plain":
            style.TopMargin = int(round(90 * POINT))
            letters = argv[3] if len(argv) > 3 else ""
            if letters and rows > 0:
                frame(sheet, "A1:%s%d" % (letters, rows))
        else:
            register(doc, sheet, style, rows, int(argv[3]), argv[4] if len(argv) > 4 else "")
        folder = os.path.dirname(path)
        fd, temp = tempfile.mkstemp(prefix=".~xls", suffix=".xls", dir=folder)
        os.close(fd)
        try:
            doc.storeToURL(uno.systemPathToFileUrl(temp), (prop("FilterName", "MS Excel 97"),))
            doc.close(True)
            os.replace(temp, path)
        finally:
            if os.path.exists(temp):
                os.remove(temp)
        return 0
    except Exception as e:  # the reason goes to the program, which shows it
        print(str(e) or e.__class__.__name__)
        return 1
    finally:
        if proc is not None:
            try:
                desktop.terminate()
            except Exception:
                pass
            try:
                proc.wait(timeout=30)
            except Exception:
                proc.kill()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
