// `Tfeditref`, "Точка за трансформация": one reference point of a raster with its image
// position, whose map coordinates the user types (with the map's reference point added).
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace qm {

class trefpoint;

class Tfeditref : public QDialog {
    Q_OBJECT
public:
    Tfeditref(QWidget* parent, trefpoint& point, double refEast, double refNorth);
    QLineEdit* East() const { return east_; }
    QLineEdit* North() const { return north_; }
    QLabel* Title() const { return title_; }
    // "OK": a field that is no number keeps the value shown before.
    void accept() override;

private:
    trefpoint& point_;
    double refEast_, refNorth_;
    QLabel* title_ = nullptr;
    QLineEdit* east_ = nullptr;
    QLineEdit* north_ = nullptr;
};

} // namespace qm
