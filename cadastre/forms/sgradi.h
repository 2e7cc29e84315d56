// The building card `TfSgradi`: one building of a land territory with its data, owners and
// vertex list; objects of type 2 and above show only their further data. A viewer over the
// cadastre data module's building datasets. Main thread only.
#pragma once

#include "cadastre/forms/cadcard.h"

namespace qm {

class TfSgradi : public TCadCard {
    Q_OBJECT
public:
    TfSgradi(QWidget* owner, const std::string& numberText, tafilec& document, T_dmCadData& data);

    void sgradiscroll();
    // Only the "Други данни" tab and the header for object types other than 0 and 1.
    void ShowHideComps();

    QWidget* MainPanel = nullptr;
    QCheckBox* OuterBox = nullptr; // "Външен"

protected:
    void Scroll() override { sgradiscroll(); }
};

} // namespace qm
