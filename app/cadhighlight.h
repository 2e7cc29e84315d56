// The cadastral contours the map window highlights: the document's current cadastral map,
// and whether a highlighted contour still lives in a map the window shows (an attached map
// may be hidden, removed or its project deleted while its contour is highlighted). Main
// thread only.
#pragma once

namespace qm {

class tafile;
class tafilec;
class tafilecollection;
class tcontour;

// The document's current cadastral map: the active attached one, otherwise the first whose
// last-found contour is set; none without attached maps.
tafilec* CurrentCadMap(tafile& doc);

// The map is still attached to one of the documents and shown, and the contour is still one
// of its contours. Pointers are only compared, so nothing that was freed is read.
bool CadContourAlive(const tafilecollection& files, const tafilec* map, const tcontour* contour);

} // namespace qm
