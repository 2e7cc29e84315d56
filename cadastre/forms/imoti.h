// The parcel card `TfImoti`: one parcel of a land territory, its owners, further data,
// restrictions and categories, buildings, vertex list and the forest sub-compartments that
// cross it. A viewer over the cadastre data module's parcel datasets. Main thread only.
#pragma once

#include "cadastre/forms/cadcard.h"

namespace qm {

class TfImoti : public TCadCard {
    Q_OBJECT
public:
    // The card for the parcel of the number text in the document's current territory; an
    // unknown number is said and the first parcel shown.
    TfImoti(QWidget* owner, const std::string& numberText, tafilec& document, T_dmCadData& data);

    void imotiscroll();
    void sgradiproc();
    void lesoproc();
    // Shows the basic-category area.
    void CalcPlosht();
    // "Извеждане": the contour in the map window.
    void ShowInMap();

    QLabel* OpenContourLabel = nullptr;
    QLineEdit* BasicAreaEdit = nullptr;
    QTableView* BuildingsGrid = nullptr;
    QLabel* BuildingsLabel = nullptr;
    QTableView* ForestGrid = nullptr;
    QTableView* RestrictionsGrid = nullptr;
    QPushButton* ShowMapButton = nullptr;

protected:
    void Scroll() override { imotiscroll(); }
};

} // namespace qm
