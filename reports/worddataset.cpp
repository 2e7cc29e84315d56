// Any data set to the word processor.
#include "reports/wordexport.h"

#include "platform/dataset/dataset.h"
#include "platform/dataset/datasetfield.h"

#include "platform/office/office.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/shortdate.h"
#include "core/textutil.h"

#include <algorithm>

namespace qm {

// Visible fields are gathered once, and the widths, the heading and each record's cells all run
// over that same list, so column c means the same field everywhere. The walk moves the data set
// itself, which is why its position is saved first and put back at the end. Field pointers are
// kept for the whole walk, so the field list must not change meanwhile.
trtfdocument DataSetToWord(tdataset& ds, bool organisationHeader, const std::string& title, const twordorg& org,
                           Status* failure) {
    const std::string& name = ds.Name();
    const bool errorStats = name == "qerr";
    std::vector<tfield*> columns;
    for (int i = 0; i < ds.FieldCount(); ++i)
        if (ds.Field(i).Visible()) columns.push_back(&ds.Field(i));

    trtftable t;
    trtfrow head;
    head.heading = true;
    for (tfield* f : columns) {
        // A field shown at least as wide as its size gets 7 units per character plus 7: display
        // width 10 with size 10 gives 77. A field shown narrower than its size is measured by size
        // instead: size 50 gives 200, or 150 for "qerr1". The cap below stops long texts, so size
        // 100 ends at 350 and not 400.
        int width = f->DisplayWidth() >= f->Size() ? f->DisplayWidth() * 7 + 7 : f->Size() * (name == "qerr1" ? 3 : 4);
        t.widths.push_back(std::min(width, 350));
        head.cells.push_back(WordCell(f->DisplayLabel(), trtfalign::Center));
    }
    t.rows.push_back(head);

    double errors = 0;
    // Taken before First(), which would otherwise lose the record the user stands on.
    const tbookmark mark = ds.GetBookmark();
    ds.First();
    while (!ds.Eof()) {
        trtfrow row;
        for (size_t c = 0; c < columns.size(); ++c) {
            const tfield& f = *columns[c];
            row.cells.push_back(
                WordCell(f.DisplayText(), f.Alignment() == tfieldalign::Right ? trtfalign::Right : trtfalign::Left));
            // The index counts visible columns, so the error count is the third visible one.
            // Hiding or reordering fields before it would sum another column.
            if (errorStats && c == 2) errors += f.AsFloat();
        }
        t.rows.push_back(row);
        ds.Next();
    }
    // Read before the move back to the bookmark, so that the status reported belongs to the walk.
    // Rows collected up to the error stay in the table.
    if (failure && !ds.LastError().ok()) *failure = ds.LastError();
    if (ds.BookmarkValid(mark)) ds.GotoBookmark(mark);

    if (errorStats) {
        trtfrow total;
        // Sized like a record row, so index 2 is the same column the errors were summed from. The
        // label spans the first two columns and the total follows it.
        total.cells.resize(columns.size());
        if (!total.cells.empty()) {
            total.cells[0] = WordCell(W1251("Общ брой грешки във файла"));
            total.cells[0].colSpan = 2;
        }
        if (total.cells.size() > 2) total.cells[2] = WordCell(WordNumber(errors, 10, 0), trtfalign::Right);
        t.rows.push_back(total);
    }

    trtfdocument d;
    d.landscape = name == "qAllSearch" || name == "qAllSearch1";
    d.marginLeft = 72;
    d.marginTop = 36;
    d.marginRight = 50;
    d.headerDistance = d.marginTop;
    std::string head1;
    // The error statistics keep their own heading even when a title is passed; for other sets an
    // empty title falls back to the test protocol heading.
    if (errorStats)
        head1 = W1251("Статистика на грешките от тест на файл ") + org.testedFile;
    else if (!title.empty())
        head1 = title;
    else
        head1 = W1251("Протокол на грешките от тест на файл ") + org.testedFile;
    d.header.push_back({head1, trtfalign::Center, 12, true, false});
    const std::string date = W1251("ДАТА:") + TodayText();
    d.header.push_back({organisationHeader ? W1251("за ") + org.kind + W1251(":   ") + org.name + W1251(", КОД:  ") +
                                                 org.code + W1251(", РУГ:  ") + org.directorate + "            " + date
                                           : date,
                        trtfalign::Left, 8, false, false});
    d.header.push_back({"", trtfalign::Right, 8, false, true});
    d.footer.push_back(WordFooterLine());
    d.body.push_back(std::move(t));
    return d;
}

bool TfRVWORD(const std::string& fileName, tdataset& dataSet, bool organisationHeader, const std::string& title,
              const twordorg& org) {
    if (TrimSpaces(fileName).empty()) return false;
    Status failure;
    const trtfdocument d = DataSetToWord(dataSet, organisationHeader, title, org, &failure);
    // A read failure is only reported: the partial table is still written and opened. The result
    // depends on the write alone, so a missing word processor does not turn it into false.
    if (!failure.ok()) ShowMsgOk(failure.message());
    const Status st = WriteWordDocument(fileName, d);
    if (!st.ok()) {
        ShowMsgOk(st.message());
        return false;
    }
    OpenWordDocument(fileName, WordMissingMessage());
    return true;
}

} // namespace qm
