// One type table of the nomenclature as a grid of the settings dialog: "№", the kind's
// columns and "Изб.".
#pragma once

#include "app/forms/optionsdlghelpers.h"
#include "app/typeparams.h"
#include "core/engine.h"
#include "core/qt/painterdevice.h"
#include "core/qt/uitext.h"
#include "map/nomenclature/nomenclature.h"

#include <QAbstractTableModel>
#include <QColor>

#include <cmath>
#include <vector>

namespace qm {

// A read-only view of Nom(): row n is type n, and data() reads the tables at each call, so no copy
// can go stale. The constructor picks the column captions by kind, and data() finds out what a
// cell shows by comparing its caption, not its position. Whoever changes the nomenclature or the
// selection from outside calls Refresh() to have the views read again.
class ttypegridmodel : public QAbstractTableModel {
public:
    ttypegridmodel(int32_t kind, QObject* parent) : QAbstractTableModel(parent), kind_(kind) {
        // Sized only here, while Rows() counts the table anew at each call. If the table grows,
        // selected must grow with it before data() is asked for the new rows.
        selected.assign(size_t(Rows()), false);
        switch (kind_) {
        case pkLines:
            // data() and SelectColumn() compare these captions letter for letter, so a caption
            // changed here must be changed there as well.
            columns_ = {"№", "Име", "Цвят", "Плотер", "Дебелина", "№ CAD", "Тип", "Пaраметри", "Изб.", "Видим"};
            break;
        case pkTexts:
            columns_ = {"№",     "Име",      "Цвят",   "Плотер", "Дебелина", "№ CAD",
                        "Шрифт", "Височина", "Ширина", "Наклон", "Изб."};
            break;
        case pkSigns:
            columns_ = {"№", "Име", "Цвят", "Плотер", "Дебелина", "№ CAD", "Символ", "Група", "Размер", "Изб."};
            break;
        default:
            columns_ = {"№",
                        "Име",
                        "Цвят на дробта",
                        "Цвят на плотер",
                        "Дебелина на линията",
                        "№ текст числител",
                        "№ текст знаменател",
                        "№ тип линия",
                        "Изб."};
            break;
        }
    }
    // One flag per type number; it drives the check box and the colours of the whole row.
    std::vector<bool> selected;

    int32_t Rows() const { return TypeCount(kind_); }
    // The place differs by kind: column 8 for lines and fractions, 10 for texts, 9 for signs.
    int SelectColumn() const {
        for (size_t i = 0; i < columns_.size(); ++i)
            if (QString::fromUtf8(columns_[i]) == QStringLiteral("Изб.")) return int(i);
        return -1;
    }
    // A valid parent is a cell, and cells of a flat table have no children.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : Rows(); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(columns_.size()); }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
        return QString::fromUtf8(columns_[size_t(section)]);
    }
    // A reset makes attached views read everything again. It also drops their own current cell and
    // selection, but not the flags in selected.
    void Refresh() {
        beginResetModel();
        endResetModel();
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const size_t row = size_t(index.row());
        const QString column = QString::fromUtf8(columns_[size_t(index.column())]);
        const tnomenclature& nom = Nom();
        // The tables hold different types, so each entry is cast to a reference to the common
        // base; the conditional then yields the entry itself and copies nothing.
        const tnomtype& t = kind_ == pkSigns   ? static_cast<const tnomtype&>(nom.UzTypes[row])
                            : kind_ == pkTexts ? static_cast<const tnomtype&>(nom.TextTypes[row])
                            : kind_ == pkDrobs ? static_cast<const tnomtype&>(nom.DrobTypes[row])
                                               : static_cast<const tnomtype&>(nom.LineTypes[row]);
        if (role == Qt::BackgroundRole) {
            if (column.startsWith(QStringLiteral("Цвят"))) return tpainterdevice::ToQColor(t.Color);
            if (column == QStringLiteral("Плотер") || column == QStringLiteral("Цвят на плотер"))
                return tpainterdevice::ToQColor(t.PlotColor);
            // Reached only by cells that show no colour of the type, so the colour cells of a
            // selected row stay visible.
            if (selected[row]) return QColor(0x30, 0x60, 0xC0);
            return {};
        }
        if (role == Qt::ForegroundRole && selected[row]) return QColor(Qt::white);
        if (role == Qt::CheckStateRole) {
            // The flags and setData() of the base class are kept, so a click on the box changes
            // nothing by itself.
            if (column == QStringLiteral("Изб.")) return selected[row] ? Qt::Checked : Qt::Unchecked;
            if (column == QStringLiteral("Видим")) return nom.VisibleLineTypes[row] ? Qt::Checked : Qt::Unchecked;
            return {};
        }
        if (role != Qt::DisplayRole) return {};
        if (column == QStringLiteral("№")) return int(row);
        // The first three characters of the stored name are left out: "abcdef" shows as "def", and
        // a name of three characters or fewer shows as empty. The size check also keeps substr()
        // from throwing on a shorter name.
        if (column == QStringLiteral("Име")) return FromAnsi(t.Name.size() > 3 ? t.Name.substr(3) : std::string());
        if (column == QStringLiteral("Дебелина") || column == QStringLiteral("Дебелина на линията"))
            return optionsdlghelpers::Num(t.Width, 2, 5);
        if (column == QStringLiteral("№ CAD")) return QStringLiteral("%1").arg(t.ZemCode, 3);
        if (kind_ == pkLines) {
            const tlinetype& l = nom.LineTypes[row];
            if (column == QStringLiteral("Тип"))
                return l.Kind < Engine().LineStyleNames.size() ? FromAnsi(Engine().LineStyleNames[l.Kind]) : QString();
            if (column == QStringLiteral("Пaраметри")) return QString::fromStdString(LineStyleParams(l));
        }
        if (kind_ == pkTexts) {
            const ttexttype& x = nom.TextTypes[row];
            if (column == QStringLiteral("Шрифт")) return int(x.FontNo);
            if (column == QStringLiteral("Височина")) return optionsdlghelpers::Num(x.Height, 1);
            if (column == QStringLiteral("Ширина")) return optionsdlghelpers::Num(x.CharWidth, 1);
            // Slant is kept in radians and shown in degrees: 0.5236 * 180 / pi is about 30.
            if (column == QStringLiteral("Наклон")) return optionsdlghelpers::Num(x.Slant * 180 / M_PI, 0);
        }
        if (kind_ == pkSigns) {
            const tuztype& u = nom.UzTypes[row];
            // Kind is used as a character code: 65 shows "A", while a blank (32) and the control
            // codes below it show nothing.
            if (column == QStringLiteral("Символ"))
                return u.Kind > ' ' ? FromAnsi(std::string(1, char(u.Kind))) : QString();
            if (column == QStringLiteral("Група")) return u.FontNo;
            if (column == QStringLiteral("Размер")) return optionsdlghelpers::Num(u.Size, 2);
        }
        if (kind_ == pkDrobs) {
            const tdrobtype& d = nom.DrobTypes[row];
            if (column == QStringLiteral("№ текст числител")) return int(d.NumTextType);
            if (column == QStringLiteral("№ текст знаменател")) return int(d.DenTextType);
            if (column == QStringLiteral("№ тип линия")) return int(d.BarLineType);
        }
        // Columns without text end here, such as the check box and colour columns, which are drawn
        // through their own roles.
        return {};
    }

private:
    int32_t kind_;
    // Pointers to UTF-8 string literals, which live as long as the program; they are converted
    // before each comparison.
    std::vector<const char*> columns_;
};

} // namespace qm
