// Writing a cadastral map document as the bytes of its file, section by section.
#include "mapio/cadmap/cadmap.h"
#include "mapio/cadmap/cadmapio.h"

#include <utility>

namespace qm {

std::string WriteCadMap(tafilec& doc, std::vector<std::string>* warnings) {
    std::vector<std::string> list;
    cadmap::twarnings warn(list);
    cadmap::twriter w(doc, warn);
    cadmap::WriteHeader(w);
    cadmap::WriteLines(w);
    cadmap::WriteTerritories(w);
    cadmap::WriteTexts(w);
    cadmap::WriteSigns(w);
    cadmap::WritePoints(w);
    cadmap::WriteTail(w);
    warn.Finish();
    if (warnings) warnings->insert(warnings->end(), list.begin(), list.end());
    return std::move(w.Out.Bytes);
}

} // namespace qm
