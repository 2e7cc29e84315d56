// What a cadastral map read again keeps of the earlier map of its land territories, once
// that map's elements have been added to it: the file just read is the territory as it is
// now, so a contour it holds takes the place of the earlier contour of the same parcel or
// building, together with the lines that drew that one; contours only the earlier map holds
// stay, with their lines; a line or text both maps hold is held once. Without this a map
// merged with the file it came from held every element twice, and the inner contours of its
// parcels and buildings were taken off their areas twice.
//
// Coordinates are stored singles of the document (metres from its reference point). Main
// thread only.
#pragma once

#include <cstdint>
#include <unordered_set>

namespace qm {

class tafilec;
class tcontour;
class tline;
class ttext;

// The elements a document holds at one moment: the map just read, before the earlier map
// is added to it. Pointers only, compared, never followed.
struct tcadheld {
    std::unordered_set<const tcontour*> Contours;
    std::unordered_set<const tline*> Lines;
    std::unordered_set<const ttext*> Texts;
};
tcadheld HeldElements(const tafilec& doc);

// What DropReplacedEarlier took out of the document.
struct tcaddropped {
    int32_t Contours = 0;
    int32_t Lines = 0;
    int32_t Texts = 0;
};

// Of the elements the document holds beyond `fresh` (those of the earlier map), frees:
// - every contour of a territory's group whose number, separate-object number and floor a
//   contour of `fresh` in the same group carries;
// - every line that only such contours used;
// - every line the same as a line of `fresh` (the same vertices, within half a centimetre,
//   in either direction): the contours that used it use that one instead; a line no
//   contour uses only when it is also of the same type;
// - every text of the type, content, place (half a centimetre) and angle of one of `fresh`.
// Then the inner contours are linked again over what stays. Survey points and signs are
// not looked at: the document takes none at the place of one of its kind.
tcaddropped DropReplacedEarlier(tafilec& doc, const tcadheld& fresh);

} // namespace qm
