// The main window's palettes built from the nomenclature: the sign grid (`DrawGrid1`) with
// its list and number box, the type boxes of the text, line and fraction tool bars, the
// automatic boundary-sign palette (`DrawGrid3`), the list of the active window's documents
// (`ComboBox3`; the thematic-map and cadastre lists are doclists.h) and the info panel of the
// indicated contour. Main thread only.
#pragma once

#include <QAbstractScrollArea>
#include <QObject>
#include <QWidget>

#include <cstdint>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qm {

class TMainForm;
class tdoclists;

// The grid of every sign 0..1510, cells 24 pixels wide, drawing only the visible cells.
class TSignGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TSignGrid(QWidget* parent = nullptr);
    // (width - 20) div 24, and as many rows as the signs need.
    int ColCount() const;
    int RowCount() const;
    // The sign of a viewport pixel; -1 outside every sign.
    int SignAt(QPoint p) const;
    void SetCurrent(int sign);
    int Current() const { return current_; }

signals:
    void Chosen(int sign);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Layout();
    int current_ = 0;
    int hint_ = -1;
};

// One row of the fifteen automatic boundary signs.
class TAutoSignGrid : public QWidget {
    Q_OBJECT
public:
    explicit TAutoSignGrid(QWidget* parent = nullptr);
    // The sign type and command of a column; 0 beyond the last.
    static int SignOfColumn(int column);
    static uint8_t CommandOfColumn(int column);

signals:
    void Chosen(uint8_t command);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

class tpalettes : public QObject {
    Q_OBJECT
public:
    explicit tpalettes(TMainForm& form);

    // ZnakToolMakebuttons: the caption, and the sign list when the scale changed.
    void ZnakToolMakebuttons();
    // tbuzexpand: the sign grid hidden or shown again, the tool window sized to it.
    void tbuzexpandClick();
    // fillcombofiles and fillinfovalues (kind 0): after every menu refresh.
    void Refresh();
    void fillcombofiles();
    // kind 0 decides; 1 sub-compartment, 2 compartment, 3 parcel of the current cadastre.
    void fillinfovalues(int kind);

    // A number box left: false (message, focus kept) above the kind's largest type.
    bool SignNumberLeft();
    bool TextNumberLeft();
    bool LineNumberLeft();
    bool DrobNumberLeft();

    TSignGrid* Grid = nullptr;
    TAutoSignGrid* AutoGrid = nullptr;
    QLineEdit* Edit5 = nullptr; // sign number
    QComboBox* ComboBox4 = nullptr;
    QLineEdit* Edit2 = nullptr; // text
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* Edit3 = nullptr; // line
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Edit4 = nullptr; // fraction
    QComboBox* ComboBox5 = nullptr;
    QComboBox* ComboBox3 = nullptr; // documents
    tdoclists* Lists = nullptr;     // thematic maps and cadastres
    QTableWidget* Values = nullptr;
    QPushButton* Button1 = nullptr;
    float PaletteScale = 0;
    bool PaletteReady = false;

private:
    bool NumberLeft(QLineEdit* box, QComboBox* list, int largest, const char* message);
    TMainForm& form_;
};

} // namespace qm
