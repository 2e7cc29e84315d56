/*
 * Sets or clears selection flags on a map's contours and compartments from the leading columns of
 * a data set. One walker takes all three entry points through the rows; each gives it a visitor
 * that reads the current row, looks the object up in the document and changes what it finds. A row
 * whose object is not found is passed over and the walk goes on.
 */
#include "map/forest/cadselect.h"

#include "core/codepage.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "db/cadastre/cadident.h"
#include "map/cadastre/afilec.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "platform/dataset/dataset.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace qm {

namespace {

// Walks every row from the first with the controls disabled; the row the data set stood on
// and the controls come back however the walk ends.
void WalkRows(tdataset& data, const std::function<void()>& visit) {
    if (data.RecordCount() == 0) return;
    // The bookmark is taken while the cursor still stands on the caller's row, because First moves
    // it.
    struct tkeep {
        tdataset& data;
        tbookmark mark;
        ~tkeep() {
            if (mark) data.GotoBookmark(mark);
            data.EnableControls();
        }
    } keep{data, data.GetBookmark()};
    data.DisableControls();
    for (data.First(); !data.Eof(); data.Next())
        visit();
}

std::string ColumnText(tdataset& data, int column) {
    return column < data.FieldCount() ? data.Field(column).AsString() : std::string();
}

} // namespace

int32_t MarkPodsFromQuery(tafile& document, tdataset& query, int32_t mode) {
    const uint8_t flag = mode == 1 ? 1 : 0;
    int32_t processed = 0;
    WalkRows(query, [&] {
        const std::string otdelNo = AnsiToOemStr(TrimSpaces(ColumnText(query, 0)));
        const std::string podName = AnsiToOemStr(TrimSpaces(ColumnText(query, 1)));
        tcontour* first = nullptr;
        if (!document.FindPod(otdelNo, podName, first)) return;
        ++processed;
        first->Selected = flag;
        // The run ends at the first neighbour with another compartment number or name, compared
        // with the contour found and not with the row's trimmed text.
        for (tcontour* c = first->Next; c && c->OtdelNo == first->OtdelNo && c->Name == first->Name; c = c->Next)
            c->Selected = flag;
    });
    return processed;
}

int32_t MarkOtdelsFromQuery(tafile& document, tdataset& query, int32_t mode) {
    const uint8_t flag = mode == 1 ? 1 : 0;
    int32_t processed = 0;
    WalkRows(query, [&] {
        totdel* otdel = nullptr;
        if (!document.FindOtdel(AnsiToOemStr(TrimSpaces(ColumnText(query, 0))), otdel)) return;
        ++processed;
        otdel->Selected = flag;
    });
    return processed;
}

void MarkCadObjectsFromDataSet(tafilec& document, tdataset& data, int32_t mode, int32_t scaleIndex) {
    // FindContourCached leaves its hit in FoundContour, where the visitor picks it up; this guard
    // puts the caller's value back, also when a row throws.
    struct tkeepfound {
        tafilec& document;
        tcontour* saved;
        ~tkeepfound() { document.FoundContour = saved; }
    } keepFound{document, document.FoundContour};
    WalkRows(data, [&] {
        const std::string text = TrimSpaces(ColumnText(data, 0));
        int32_t objectNo = 0;
        int64_t number;
        if (text.find('.') == std::string::npos) {
            // A value beyond any identifier (a damaged row) names no contour; converting
            // it to an integer would be undefined.
            const double value = std::nearbyint(ValRealTrim(text));
            // The negated comparison turns away NaN as well; the limit lies just under 2^63, about
            // 9.22e18.
            if (!(std::fabs(value) < 9.2e18)) return;
            number = static_cast<int64_t>(value);
        } else
            number = ParseCadId(text, objectNo);
        if (!document.FindContourCached(1, std::to_string(number), objectNo)) return;
        tcontour* c = document.FoundContour;
        if (mode >= 0) c->Selected = mode == 1 ? 1 : 0;
        // High is one byte: an index of 300 is stored as 255 instead of wrapping to 44.
        if (scaleIndex > 0) c->ScaleRange.High = static_cast<uint8_t>(std::min(scaleIndex, 255));
    });
}

} // namespace qm
