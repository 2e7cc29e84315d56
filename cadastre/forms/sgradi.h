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
    ttable& Table() override;
    tdataset& Owners() override;
    bool IsOwnNumber(int64_t number) const override;
    void Scroll() override { sgradiscroll(); }
    void SetShowAll(bool on) override;
    bool ShowAll() const override;
    const char* PlacementName() const override { return "fSgradi"; }
};

} // namespace qm
