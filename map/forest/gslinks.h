// The project's inventory behind a forest map document: the sub-compartment table
// interface of map/tablelinks.h over the forest-enterprise data set `tgs` of the database
// layer. Compartment numbers and sub-compartment names come from the map (MIK) and are
// converted and normalised into the tables' keys by the table objects. Main thread only.
#pragma once

#include "db/forest/labelrows.h"
#include "map/tablelinks.h"

namespace qm {

class tgs;

class tgspodtable : public tpodtable {
public:
    // The data set is not owned; it must outlive this object.
    explicit tgspodtable(tgs& gs) : gs_(gs) {}

    void StorePodArea(std::string_view otdelNo, std::string_view podName, double area) override;
    bool ProjectArea(std::string_view otdelNo, std::string_view podName, double& hectares) override;
    bool HasEnterprise() override;
    bool StoredArea(std::string_view otdelNo, std::string_view podName, double& area) override;
    bool UpdatePodArea(std::string_view otdelNo, std::string_view podName, double area) override;
    bool CutOrigin(std::string_view otdelNo, std::string_view podName, std::string& otdelOut,
                   std::string& podOut) override;
    void SetCutOrigin(std::string_view otdelNo, std::string_view podName, std::string_view otdelOut,
                      std::string_view podOut) override;
    bool PodRowRemoved(std::string_view otdelNo, std::string_view podName) override;
    bool OtdelRowRemoved(std::string_view otdelNo) override;
    bool ReadPodKeys(std::vector<std::pair<std::string, std::string>>& rows) override;
    bool PodInt(std::string_view otdelNo, std::string_view podName, std::string_view column, int32_t& value) override;
    bool OtdelInt(std::string_view otdelNo, std::string_view column, int32_t& value) override;
    bool PodStock(std::string_view otdelNo, std::string_view podName, double& stock) override;
    bool ZemlNames(std::vector<std::pair<int32_t, std::string>>& rows) override;
    bool CompositionOverArea(std::vector<tcompositionexcess>& rows) override;
    bool MissingExchangeValues(std::vector<tmissingvalue>& rows) override;
    uint64_t Generation() override;
    void LookAtDisk() override;

protected:
    tgs& gs_;
    // The labels' rows of the compartment asked about last (per table, while its file is
    // as it was read): the labels of a drawing ask for them a compartment after another, and
    // the data test for the project areas. Kept against the files' generations, which
    // LookAtDisk moves when another program changed a file; the drawing and the data test
    // call it before they read.
    tlabelrows labelRows_;
};

} // namespace qm
