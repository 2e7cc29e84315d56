// Drawing the pages of a page stream: one page onto any QPainter (screen, image, printer,
// PDF), whole reports into a PDF file, and the page ranges the user types for printing.
#pragma once

#include "platform/report/pagestream.h"

#include "core/result.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;
class QRectF;
class QImage;

namespace qm {

// Draws page index (from 0) of the stream into the target rectangle of the painter (in the
// painter's own units), the page macros resolved with index + 1 and the page count.
void RenderPage(QPainter& painter, const tpagestream& stream, int index, const QRectF& target);

// The page as an image at the resolution (white background).
QImage RenderPageImage(const tpagestream& stream, int index, int dpi);

// The pages to print, from 1, in order; text as the user types it: "" or "all" for every
// page, "3", "2-5", "1,3,7-9". A page of 0, a range that runs backwards, an empty part
// ("1,,3"), a page past the last one, or any other character is refused with a message.
Result<std::vector<int>> ParsePageRange(std::string_view text, int pageCount);
// The pages from first to last (both from 1), checked as ParsePageRange.
Result<std::vector<int>> PageSpan(int first, int last, int pageCount);

// The PDF of the pages (each page once, in the order given; every page when empty), as
// bytes. cancel (or none) is asked after each page; a cancelled run gives an empty result
// with code 2.
Result<std::string> PdfBytes(const tpagestream& stream, const std::vector<int>& pages = {},
                             const std::function<bool(int page)>& keepGoing = {});
// The PDF written to the path through a temporary file; nothing is left on failure or
// cancel.
Status WritePdfFile(const tpagestream& stream, const std::string& path, const std::vector<int>& pages = {},
                    const std::function<bool(int page)>& keepGoing = {});

} // namespace qm
