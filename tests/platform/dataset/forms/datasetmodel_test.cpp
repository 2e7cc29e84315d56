#include "platform/dataset/forms/datasetmodel.h"
#include "platform/dataset/forms/fieldbinders.h"

#include "platform/dataset/datasettable.h"
#include "platform/dbase/dbreport.h"

#include "core/codepage.h"
#include "core/textutil.h"
#include "tests/support/dataset_fixtures.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/enginereset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace qm;
using qm::test::TempDir;

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The texts of a model column, top to bottom.
QStringList Column(const QAbstractItemModel& m, int column) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.data(m.index(r, column)).toString();
    return out;
}

class DataSetForms : public qm::test::DatasetTest {
protected:
    void SetUp() override {
        DatasetTest::SetUp();
        OpenTable(tu, "ABTU.DBF", "TU");
        otdeli.AddLookupField("TEHNUNAME", ftString, 30, "TU", &tu, "TU", "NAME");
        OpenTable(otdeli, "ABO.DBF", "OTDEL");
        otpod.SetMaster(&otdeli, "OTDEL");
        OpenTable(otpod, "ABPO.DBF", "OTDEL");
    }

    ttable tu{"tTU"};
    ttable otdeli{"tOtdeli"};
    ttable otpod{"tOTPOD"};
};

TEST_F(DataSetForms, MasterAndDetailGridsFollowEachOther) {
    otdeli.FieldByName("OTDEL").SetDisplayLabel(W1251("Отдел"));
    otdeli.FieldByName("TEHNUNAME").SetDisplayLabel(W1251("ГСУ"));
    otdeli.FieldByName("TU").SetVisible(false);
    DataSetModel master;
    master.SetDataSet(&otdeli);
    QTableView masterView;
    new DataGridLink(&masterView, &master);
    masterView.resize(400, 200);
    masterView.show();

    otpod.FieldByName("POD").SetDisplayLabel(W1251("Подотдел"));
    DataSetModel detail;
    detail.SetDataSet(&otpod);
    detail.SetColumns({"pod", "XA", "TESTDATE"});
    QTableView detailView;
    new DataGridLink(&detailView, &detail);

    // Captions, hidden fields, lookup texts, alignment.
    ASSERT_EQ(master.columnCount(), 3);
    EXPECT_EQ(master.headerData(0, Qt::Horizontal).toString(), U("Отдел"));
    EXPECT_EQ(master.headerData(1, Qt::Horizontal).toString(), "XA");
    EXPECT_EQ(master.headerData(2, Qt::Horizontal).toString(), U("ГСУ"));
    EXPECT_EQ(Column(master, 0), (QStringList{"    2", "    7", "   12"}));
    EXPECT_EQ(Column(master, 1), (QStringList{"12", "8,3", "40,5"})); // 8.25 stored in one decimal
    EXPECT_EQ(Column(master, 2),
              (QStringList{U("Горски участък Ела"), U("Горски участък Бор"), U("Горски участък Бор")}));
    EXPECT_EQ(master.data(master.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
    ASSERT_EQ(detail.columnCount(), 3);
    EXPECT_EQ(detail.headerData(0, Qt::Horizontal).toString(), U("Подотдел"));
    EXPECT_EQ(Column(detail, 0), (QStringList{U("       а"), U("       б")}));
    EXPECT_EQ(Column(detail, 2), (QStringList{"", "31.12.2023"}));

    // Picking a row in the master's grid moves the master; the detail grid follows.
    QSignalSpy resets(&detail, &QAbstractItemModel::modelReset);
    masterView.setCurrentIndex(master.index(2, 0));
    EXPECT_EQ(otdeli.RecNo(), 2);
    EXPECT_EQ(Column(detail, 0), (QStringList{U("       б"), U("       а")}));
    EXPECT_EQ(Column(detail, 1), (QStringList{"3,5", "10"}));
    EXPECT_GE(resets.count(), 1);
    EXPECT_EQ(detailView.currentIndex().row(), 0);

    // Moving the dataset moves the grid's current row.
    otdeli.First();
    EXPECT_EQ(masterView.currentIndex().row(), 0);
    otpod.Last();
    EXPECT_EQ(detailView.currentIndex().row(), 1);

    // A loop with the controls disabled leaves the grids alone until it ends.
    resets.clear();
    QSignalSpy masterResets(&master, &QAbstractItemModel::modelReset);
    otdeli.DisableControls();
    double total = 0;
    for (otdeli.First(); !otdeli.Eof(); otdeli.Next())
        for (otpod.First(); !otpod.Eof(); otpod.Next())
            total += otpod.FieldByName("XA").AsFloat();
    EXPECT_DOUBLE_EQ(total, 17.2);
    EXPECT_EQ(masterResets.count(), 0);
    otdeli.EnableControls();
    EXPECT_EQ(masterResets.count(), 1);
    EXPECT_EQ(masterView.currentIndex().row(), 2);
    EXPECT_EQ(Column(detail, 0), (QStringList{U("       б"), U("       а")}));

    // Widths from the display widths, never narrower than the caption.
    ApplyDisplayWidths(&detailView);
    EXPECT_GT(detailView.columnWidth(0), 0);
    EXPECT_GE(detailView.columnWidth(2), QFontMetrics(detailView.font()).averageCharWidth() * 10);
}

TEST_F(DataSetForms, EditBoxesWriteWhatWasTypedWhenTheRowIsPosted) {
    QLineEdit edit;
    auto* binder = new DataEditBinder(&edit, &otdeli, "XA");
    (void)binder;
    EXPECT_EQ(edit.text(), "12");
    otdeli.Next();
    EXPECT_EQ(edit.text(), "8,3");

    edit.selectAll();
    QTest::keyClicks(&edit, "9,5");
    EXPECT_EQ(otdeli.State(), tdatasetstate::Edit);
    ASSERT_TRUE(otdeli.Post().ok()); // the typed text goes in first
    EXPECT_DOUBLE_EQ(otdeli.FieldByName("XA").AsFloat(), 9.5);
    EXPECT_EQ(edit.text(), "9,5");

    // A text the field refuses is reported and stays in the box.
    edit.selectAll();
    QTest::keyClicks(&edit, "abc");
    emit edit.editingFinished();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("не е число"), std::string::npos) << reports[0];
    EXPECT_EQ(edit.text(), "abc");
    otdeli.Cancel(); // drops what was typed
    EXPECT_EQ(edit.text(), "9,5");
    EXPECT_EQ(otdeli.State(), tdatasetstate::Browse);
    edit.selectAll();
    QTest::keyClicks(&edit, "1");
    emit edit.editingFinished();
    EXPECT_DOUBLE_EQ(otdeli.FieldByName("XA").AsFloat(), 1);
    otdeli.Cancel();
    EXPECT_EQ(edit.text(), "9,5");

    // A read-only table gives a read-only box.
    ttable ro("tro");
    ro.SetReadOnly(true);
    OpenTable(ro, "ABO.DBF");
    QLineEdit roEdit;
    new DataEditBinder(&roEdit, &ro, "OTDEL");
    EXPECT_TRUE(roEdit.isReadOnly());
    EXPECT_EQ(roEdit.text(), "   12");
}

TEST_F(DataSetForms, ATextStillBeingTypedWhenItsFormClosesIsKept) {
    auto* edit = new QLineEdit;
    new DataEditBinder(edit, &otdeli, "XA");
    edit->selectAll();
    QTest::keyClicks(edit, "9,5");
    delete edit; // the form goes away before the box was left
    EXPECT_EQ(otdeli.State(), tdatasetstate::Edit);
    otdeli.Next(); // the move posts the row
    otdeli.First();
    EXPECT_DOUBLE_EQ(otdeli.FieldByName("XA").AsFloat(), 9.5);
}

// A typed text that the field refuses when the row is about to be posted stops the post:
// the row stays in edit with nothing written, the cursor stays, the text stays in the box.
TEST_F(DataSetForms, ARefusedTextStopsThePostOfItsRow) {
    QLineEdit xa, tuEdit;
    new DataEditBinder(&xa, &otdeli, "XA");
    new DataEditBinder(&tuEdit, &otdeli, "TU");
    ASSERT_EQ(xa.text(), "12");
    tuEdit.selectAll();
    QTest::keyClicks(&tuEdit, "5");
    xa.selectAll();
    QTest::keyClicks(&xa, "abc");
    otdeli.Next();
    EXPECT_EQ(otdeli.State(), tdatasetstate::Edit);
    EXPECT_EQ(otdeli.RecNo(), 0);
    EXPECT_EQ(xa.text(), "abc");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("не е число"), std::string::npos) << reports[0];
    EXPECT_FALSE(otdeli.Post().ok());
    EXPECT_EQ(otdeli.State(), tdatasetstate::Edit);

    // Corrected, the row posts with both values.
    xa.selectAll();
    QTest::keyClicks(&xa, "7");
    ASSERT_TRUE(otdeli.Post().ok());
    EXPECT_DOUBLE_EQ(otdeli.FieldByName("XA").AsFloat(), 7);
    EXPECT_EQ(otdeli.FieldByName("TU").AsInteger(), 5);

    // A refused text in a row that nothing else changed is not dropped either.
    xa.selectAll();
    QTest::keyClicks(&xa, "x");
    otdeli.Next();
    EXPECT_EQ(otdeli.State(), tdatasetstate::Edit);
    EXPECT_EQ(xa.text(), "x");
    otdeli.Cancel();
    EXPECT_EQ(xa.text(), "7");
}

TEST_F(DataSetForms, LookupComboShowsTheNameAndWritesTheKey) {
    QComboBox combo;
    DataLookupCombo lookup(&combo, &tu, "TU", "TU;NAME", 1);
    lookup.BindField(&otdeli, "TU");
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentText(), U("Горски участък Ела")); // compartment 2 has unit 2
    otdeli.Next();
    EXPECT_EQ(combo.currentText(), U("Горски участък Бор"));

    QSignalSpy chosen(&lookup, &DataLookupCombo::keyChosen);
    combo.setCurrentIndex(2);
    emit combo.activated(2);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(otdeli.State(), tdatasetstate::Edit);
    ASSERT_TRUE(otdeli.Post().ok());
    EXPECT_EQ(otdeli.FieldByName("TU").AsInteger(), 9);
    EXPECT_EQ(Win1251ToUtf8(otdeli.FieldByName("TEHNUNAME").AsString()), "Резерват");

    // A key with no row shows nothing; unbound, the key is set by the form.
    ASSERT_TRUE(tu.Locate("TU", {9.0}));
    ASSERT_TRUE(tu.Delete().ok());
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentIndex(), -1);
    lookup.BindField(nullptr, "");
    lookup.SetKeyValue(2.0);
    EXPECT_EQ(combo.currentText(), U("Горски участък Ела"));
    EXPECT_EQ(lookup.KeyValue(), DbfValue{2.0});
}

TEST_F(DataSetForms, CheckBoxesAndComboBoxes) {
    qm::test::MakeDbf(dir.path / "FLAGS.DBF", {{"NAME", 'C', 10, 0}, {"VISIBLE", 'L', 1, 0}, {"NATURA", 'N', 1, 0}},
                      {{std::string("one"), true, 0.0}, {std::string("two"), false, 1.0}});
    ttable flags("tFlags");
    OpenTable(flags, "FLAGS.DBF");
    QCheckBox visible, natura;
    new DataCheckBinder(&visible, &flags, "VISIBLE");
    new DataCheckBinder(&natura, &flags, "NATURA");
    EXPECT_TRUE(visible.isChecked());
    EXPECT_FALSE(natura.isChecked());
    natura.click();
    visible.click();
    ASSERT_TRUE(flags.Post().ok());
    EXPECT_EQ(flags.FieldByName("NATURA").AsInteger(), 1);
    EXPECT_FALSE(flags.FieldByName("VISIBLE").AsBoolean());
    flags.Next();
    EXPECT_FALSE(visible.isChecked());
    EXPECT_TRUE(natura.isChecked());

    // The grid shows truths as check boxes.
    DataSetModel model;
    model.SetDataSet(&flags);
    EXPECT_EQ(model.data(model.index(1, 1), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(model.data(model.index(1, 1)).isValid());

    QComboBox names;
    names.addItems({"one", "two", "three"});
    new DataComboBinder(&names, &flags, "NAME");
    EXPECT_EQ(names.currentText(), "two");
    emit names.textActivated("three");
    ASSERT_TRUE(flags.Post().ok());
    EXPECT_EQ(flags.FieldByName("NAME").AsString(), "three");
    flags.First();
    EXPECT_EQ(names.currentText(), "one");
}

} // namespace
