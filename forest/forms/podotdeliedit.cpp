// The sub-compartment form's rows of tree species and future composition, its code pickers, and
// the numbering of its records (new, delete, renumber).
#include "forest/forms/podotdeli.h"

#include "forest/forestrun.h"
#include "forest/forestsql.h"
#include "forest/forms/forestdialogs.h"
#include "forest/forms/podotdelihelpers.h"
#include "forest/forms/recordnav.h"
#include "forest/forms/searchresults.h"
#include "forest/numbering.h"
#include "forest/podtexts.h"
#include "forest/rowlists.h"

#include "cadastre/cadcards.h"
#include "db/codes/dmnom.h"
#include "db/forest/gs.h"
#include "db/forest/keys.h"
#include "db/projects/tablesbefore.h"
#include "map/elements/contour.h"
#include "map/forest/afile.h"
#include "map/forms/qtstringgrid.h"
#include "mapio/kml/kmlwriter.h"
#include "mapio/wholemap/docops.h"
#include "platform/dataset/datasetaccess.h"
#include "platform/dataset/forms/datasetmodel.h"
#include "platform/dataset/forms/fieldbinders.h"
#include "reports/forms/gridexportdialogs.h"
#include "reports/forms/reportwindows.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/numtext.h"
#include "core/qt/fieldfilters.h"
#include "core/qt/formplacement.h"
#include "core/qt/uitext.h"
#include "core/stateitem.h"
#include "core/textutil.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace qm {

using namespace podotdelihelpers;

void TfPodotdeli::dvNew() {
    int position = ipEnd;
    if (!ForestDialogs().InputInsMethod(this, position)) return;
    int current = -1;
    const std::vector<int32_t> numbers = ListNumbers(dm_.qDV, current);
    const tinsplan plan = InsertPlan(position, numbers, current);
    trecdv rec;
    ClearRecDV(rec);
    rec.OTDEL = lastOtdel_;
    rec.POD = lastPod_;
    rec.NUMBER = plan.number;
    if (!ForestDialogs().EditRecDV(this, rec)) return;
    ShowError(InsertDVRow(Folder(), Code(), plan, rec));
    setdv(lastOtdel_, lastPod_);
}

void TfPodotdeli::dvEdit() {
    if (!dm_.qDV.Active() || dm_.qDV.IsEmpty()) return;
    const std::string otdel = FieldText(dm_.qDV, "OTDEL"), pod = FieldText(dm_.qDV, "POD");
    const int32_t number = dm_.qDV.FieldByName("NUMBER").AsInteger();
    trecdv rec;
    ClearRecDV(rec);
    ReadRecDV(rec, dm_.qDV);
    const trecdv was = rec;
    if (!ForestDialogs().EditRecDV(this, rec)) return;
    ShowError(UpdateDVRow(Folder(), Code(), was, rec, otdel, pod, number));
    setdv(otdel, pod);
}

void TfPodotdeli::dvDelete() {
    if (!dm_.qDV.Active() || dm_.qDV.IsEmpty()) return;
    const std::string q = W1251("Сигурни ли сте че искате да изтриете записа за дървесен вид за отдел ") + Text(cbo) +
                          W1251(" подотдел ") + Text(cbpo) + "?";
    if (MessageBoxBg(q, mtConfirmation, mbYesNo, 0, mbNo) != mrYes) return;
    ShowError(
        DeleteRow(Folder(), trowlist::dv, Code(), lastOtdel_, lastPod_, dm_.qDV.FieldByName("NUMBER").AsInteger()));
    setdv(lastOtdel_, lastPod_);
}

void TfPodotdeli::coNew() {
    int position = ipEnd;
    if (!ForestDialogs().InputInsMethod(this, position)) return;
    int current = -1;
    const std::vector<int32_t> numbers = ListNumbers(dm_.qCO, current);
    const tinsplan plan = InsertPlan(position, numbers, current);
    trecco rec;
    ClearRecCO(rec);
    rec.OTDEL = lastOtdel_;
    rec.POD = lastPod_;
    rec.NUMBER = plan.number;
    if (!ForestDialogs().EditRecCO(this, rec)) return;
    ShowError(InsertCORow(Folder(), Code(), plan, rec));
    setfuturemembers(lastOtdel_, lastPod_);
}

void TfPodotdeli::coEdit() {
    if (!dm_.qCO.Active() || dm_.qCO.IsEmpty()) return;
    trecco rec;
    ClearRecCO(rec);
    ReadRecCO(rec, dm_.qCO);
    const int32_t number = rec.NUMBER;
    const trecco was = rec;
    if (!ForestDialogs().EditRecCO(this, rec)) return;
    ShowError(UpdateCORow(Folder(), Code(), was, rec, lastOtdel_, lastPod_, number));
    setfuturemembers(lastOtdel_, lastPod_);
}

void TfPodotdeli::coDelete() {
    if (!dm_.qCO.Active() || dm_.qCO.IsEmpty()) return;
    const std::string q = W1251("Сигурни ли сте че искате да изтриете записа за бъдещ състав за отдел ") + Text(cbo) +
                          W1251(" подотдел ") + Text(cbpo) + "?";
    if (MessageBoxBg(q, mtConfirmation, mbYesNo, 0, mbNo) != mrYes) return;
    ShowError(
        DeleteRow(Folder(), trowlist::co, Code(), lastOtdel_, lastPod_, dm_.qCO.FieldByName("NUMBER").AsInteger()));
    setfuturemembers(lastOtdel_, lastPod_);
}

void TfPodotdeli::Browse(const std::string& field, int list) {
    QLineEdit* edit = FieldEdit(field);
    if (!edit || CloseIfRowGone() || !dm_.tpo.HasRecord()) return;
    std::string code = ToAnsi(edit->text()), name;
    // The browser may renumber the project's units and territories, this row's too: it runs
    // over the row as the form's other commands do.
    bool picked = false;
    RunOverRecord([&] { picked = ForestDialogs().PickNomCode(this, &doc_, code, list, name); });
    if (!picked) return;
    const bool onlyChanged = field.rfind("SECH", 0) == 0 || field.rfind("PRED", 0) == 0 || field == "ZEML";
    if (onlyChanged && ValIntTrim4(code) == ValIntTrim4(ToAnsi(edit->text()))) return;
    Status st = dm_.tpo.Edit();
    if (st.ok()) st = dm_.tpo.FieldByName(field).SetAsString(code);
    if (st.ok()) st = dm_.tpo.Post();
    ShowError(st);
    if (field == "ZONANH" || field == "ZONANB") setcheckboxes();
}

// ---- numbering (new, delete, renumber) ----

void TfPodotdeli::bNewClick() {
    // The compartment offered is the row's: a row another program deleted offers none.
    if (CloseIfRowGone()) return;
    std::string otdel = lastOtdel_, pod;
    if (ForestDialogs().InputOtdelPod(this, otdel, pod, false)) {
        if (Status numbers = CheckPodNumbers(otdel, pod); !numbers.ok())
            ShowMessageBg(numbers.message());
        else
            AppendPod(otdel, pod);
    }
    podotdeliscroll();
    NavEnable();
}

void TfPodotdeli::AppendPod(const std::string& otdel, const std::string& pod) {
    const tinventory inv{Folder(), Code(), dm_.tpo.TableName()};
    Status st;
    if (!OtdelExists(inv, otdel)) {
        // A compartment another program deleted is not made again as a bare row under it.
        if (doc_.PodTable && doc_.PodTable->OtdelRowRemoved(MapTextOfKey(otdel))) {
            MessageBoxBg(Utf8ToWin1251(RowGoneText("Отдел " + Win1251ToUtf8(TrimSpaces(otdel)))), mtError, mbOK, 0);
            return;
        }
        st = dm_.tOtdeli.Append();
        if (st.ok()) st = dm_.tOtdeli.FieldByName("OTDEL").SetAsString(otdel);
        if (st.ok()) st = dm_.tOtdeli.Post();
        if (!st.ok()) dm_.tOtdeli.Cancel();
    }
    if (st.ok() && !podexists(otdel, pod)) {
        st = dm_.tpo.Append();
        if (st.ok()) st = dm_.tpo.FieldByName("OTDEL").SetAsString(otdel);
        if (st.ok()) st = dm_.tpo.FieldByName("POD").SetAsString(pod);
        for (const std::string& f : NewPodZeroFields())
            if (st.ok())
                if (tfield* field = dm_.tpo.FindField(f)) st = field->SetAsInteger(0);
        if (st.ok()) st = dm_.tpo.Post();
        if (!st.ok()) dm_.tpo.Cancel();
        (void)dm_.tOTPOD.Refresh();
    }
    fillcb1();
    lastOtdel_.clear(); // the sub-compartment list is filled again
    ShowError(st);
}

void TfPodotdeli::bDeleteClick() {
    if (CloseIfRowGone() || !dm_.tpo.HasRecord()) return;
    const std::string otdelText = Text(cbo), podText = Text(cbpo);
    if (MessageBoxBg(W1251("Наистина ли желаете да изтриете информацията за отдел ") + otdelText + W1251(" подотдел ") +
                         podText + "?",
                     mtConfirmation, mbYesNo, 0, mbNo) != mrYes)
        return;
    const tinventory inv{Folder(), Code(), dm_.tpo.TableName()};
    // Refuse before the map changes when a table cannot take the change.
    if (Status st = CheckTablesWritable(inv.folder, {inv.poTable, inv.CoTable(), inv.DvTable()}); !st.ok()) {
        ShowError(st);
        return;
    }
    // What was typed into the row goes with it: an edit left open would be posted onto a row
    // no longer there, and refused at every move after.
    dm_.tpo.Cancel();
    // The map follows only tables that took the change: a write that fails leaves both as
    // they were.
    const bool fromMap = MessageBoxBg(W1251("Желаете ли информацията за отдел ") + otdelText + W1251(" подотдел ") +
                                          podText + W1251(" да бъде изтрита и от графиката?"),
                                      mtConfirmation, mbYesNo, 0, mbNo) == mrYes;
    // The row to come back to: the next, or the previous one after the last.
    const std::string otdel = FieldText(dm_.tpo, "OTDEL"), pod = FieldText(dm_.tpo, "POD");
    std::string backOtdel, backPod;
    const int at = dm_.tpo.RecNo();
    const int count = dm_.tpo.RecordCount();
    const int back = at + 1 < count ? at + 1 : at - 1;
    if (back >= 0) {
        const DbfValue o = dm_.tpo.ValueAt(back, dm_.tpo.FieldByName("OTDEL"));
        const DbfValue p = dm_.tpo.ValueAt(back, dm_.tpo.FieldByName("POD"));
        if (const auto* s = std::get_if<std::string>(&o)) backOtdel = *s;
        if (const auto* s = std::get_if<std::string>(&p)) backPod = *s;
    }
    Status st = DeletePodRows(inv, otdel, pod);
    if (st.ok() && fromMap) DeletePodAreas(doc_, MapTextOfKey(otdelText), MapTextOfKey(podText));
    if (fromMap) st = MapLeftAsItWas(st);
    (void)dm_.tpo.Refresh();
    if (!GotoKey(backOtdel, backPod)) dm_.tpo.First();
    (void)dm_.tOTPOD.Refresh();
    fillcb1();
    lastOtdel_.clear();
    podotdeliscroll();
    NavEnable();
    ShowError(st);
}

void TfPodotdeli::bRenumberClick() {
    if (CloseIfRowGone() || !dm_.tpo.HasRecord()) return;
    // What was typed goes into the row before the tables change its numbers under the edit
    // (posted afterwards, it would be refused and the form left on the old numbers); the
    // change question still asks about it on the renumbered row.
    if (!PostNatura()) return;
    const RecordValues kept = saved_;
    RecordValues before;
    SaveRecordValues(tdatasetaccess(dm_.tpo), before);
    std::string otdel = lastOtdel_, pod = lastPod_;
    if (!ForestDialogs().InputOtdelPod(this, otdel, pod, false)) return;
    // A new compartment with the same sub-compartment number is a change too.
    const bool sameOtdel = OtdelKey(otdel) == OtdelKey(lastOtdel_);
    if (sameOtdel && PodKey(Trim(pod)) == PodKey(Trim(lastPod_))) return;
    if (Status numbers = CheckPodNumbers(otdel, pod); !numbers.ok()) {
        ShowMessageBg(numbers.message());
        return;
    }
    const tinventory inv{Folder(), Code(), dm_.tpo.TableName()};
    if (podexists(otdel, pod)) {
        // The form stays on the record being renumbered: showing the other one here would
        // make the next "Изтриване" offer to delete a stand nobody meant.
        ShowMessageBg(W1251("Вече съществъва такъв подотдел в базата данни."));
        return;
    }
    if (Status check = CheckTablesWritable(inv.folder, {inv.OTable(), inv.poTable, inv.CoTable(), inv.DvTable()});
        !check.ok()) {
        ShowError(check);
        return;
    }
    const std::string oldOtdel = lastOtdel_, oldPod = lastPod_;
    // The map follows only tables that took the new numbers.
    bool inMap = false;
    if (sameOtdel) {
        inMap = MessageBoxBg(W1251("Желаете да преномерирате отдел ") + Text(cbo) + W1251(" подотдел ") + Text(cbpo) +
                                 W1251(" и в графиката?"),
                             mtConfirmation, mbYesNo, 0) == mrYes;
    } else {
        // The map keeps a contour in its compartment: only the tables move it.
        ShowMessageBg(W1251("Подотделът се премества в отдел ") + std::string(Trim(otdel)) +
                      W1251(" само в базата данни; контурът му в графиката остава в отдел ") +
                      std::string(Trim(oldOtdel)) + ".");
    }
    Status st;
    bool added = false;
    // A compartment row added for the new number belongs to the renumbering: the program
    // stopped between them leaves the tables to the next open to put back together.
    ttablesbefore tables;
    if (!OtdelExists(inv, otdel)) {
        st = tables.Begin(inv.folder, RenamePodCommand(oldOtdel, oldPod, otdel, pod),
                          {inv.OTable(), inv.poTable, inv.CoTable(), inv.DvTable()});
        if (st.ok()) st = dm_.tOtdeli.Append();
        if (st.ok()) st = dm_.tOtdeli.FieldByName("OTDEL").SetAsString(otdel);
        if (st.ok()) st = dm_.tOtdeli.Post();
        if (!st.ok()) dm_.tOtdeli.Cancel();
        added = st.ok();
    }
    if (st.ok()) {
        st = RenamePodRows(inv, oldOtdel, oldPod, otdel, pod);
        if (!st.ok() && added && dm_.tOtdeli.Locate("OTDEL", {otdel})) (void)dm_.tOtdeli.Delete();
    }
    // A renumbering that failed or cannot be kept leaves the tables as they were.
    if (st.ok()) st = tables.Keep();
    if (!st.ok()) st = tables.Abandon(st);
    if (st.ok() && inMap)
        (void)doc_.RenamePod(MapTextOfKey(oldOtdel), MapTextOfKey(oldPod), MapTextOfKey(pod), MapTextOfKey(otdel));
    if (inMap) st = MapLeftAsItWas(st);
    (void)dm_.tpo.Refresh();
    (void)dm_.tOTPOD.Refresh();
    fillcb1();
    lastOtdel_.clear();
    podotdeliscroll();
    ShowError(st);
    // The renumbered record, or the old one still when the tables refused.
    const bool back = GotoKey(otdel, pod) || GotoKey(oldOtdel, oldPod);
    lastOtdel_.clear();
    podotdeliscroll();
    if (back) saved_ = RebaseRecordValues(kept, before, saved_);
}

} // namespace qm
