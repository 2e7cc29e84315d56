// A text dump of everything a forest map document holds, for tests that compare a
// document before and after an edit and its undo. Elements of one chain are listed sorted
// (the order of a type's chain carries no meaning; undo puts an element back at the head),
// the contours of a compartment in chain order (that order is the compartment's). Lines
// are named by their Number. The current and found fields, the saved flag and the undo
// history are left out.
#pragma once

#include "core/pointregistry.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/photo.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace qm::test {

inline std::string DumpLine(const tline& line) {
    std::ostringstream out;
    out << "line #" << line.Number << " type " << int(line.Type) << " points " << line.First << ".." << line.Last
        << " at";
    for (int32_t i = line.First; i <= line.Last; ++i) {
        const tsinglepoint p = line.Vertex(i);
        out << " (" << p.x << "," << p.y << ")";
    }
    out << " value " << line.Value << " visible " << int(line.Visible) << " road " << int(line.DoubleRoad)
        << " pattern " << line.PatternStart << " selected " << int(line.Selected) << " unlinked " << int(line.Unlinked)
        << " contours";
    std::vector<std::string> names;
    for (const tlistnode* node = line.Contours; node; node = node->Next)
        names.push_back(node->Element->OtdelNo + "/" + node->Element->Name);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names)
        out << " " << n;
    return out.str();
}

inline std::string DumpText(const ttext& text) {
    std::ostringstream out;
    out << "text type " << int(text.Type) << " '" << text.Text << "' at (" << text.X << "," << text.Y << ") angle "
        << text.Angle << " spacing " << text.Spacing << " style " << int(text.Style) << " record ";
    if (text.StyleRec == text.OwnStyle.get())
        out << "own";
    else if (text.StyleRec == &Nom().TextTypes[text.Type])
        out << "of its type";
    else
        out << "other";
    out << " selected " << int(text.Selected);
    return out.str();
}

inline std::string DumpUz(const tuz& sign) {
    std::ostringstream out;
    out << "sign type " << sign.Type << " at (" << sign.X << "," << sign.Y << ") angle " << sign.Angle << " selected "
        << int(sign.Selected);
    return out.str();
}

inline std::string DumpDrob(const tdrob& fraction) {
    std::ostringstream out;
    out << "fraction type " << int(fraction.Type) << " '" << fraction.Numerator << "/" << fraction.Denominator
        << "' at (" << fraction.X << "," << fraction.Y << ") selected " << int(fraction.Selected);
    return out.str();
}

inline std::string DumpPhoto(const tphoto& photo) {
    std::ostringstream out;
    out << "photo kind " << photo.Kind << " id " << photo.PhotoId << " at (" << photo.X << "," << photo.Y << ") filed "
        << (photo.Tree != nullptr);
    return out.str();
}

inline std::string DumpContour(const tcontour& c) {
    std::ostringstream out;
    out << "  contour '" << c.Name << "' of '" << c.OtdelNo << "' label (" << c.LabelX << "," << c.LabelY
        << ") selected " << int(c.Selected) << " lines";
    for (const tlineref* ref = c.Lines; ref; ref = ref->Next)
        out << " #" << ref->Line->Number << (ref->Forward ? "+" : "-");
    return out.str();
}

// One line per element; chains sorted, compartments in collection order.
inline std::string DumpDocument(const tafile& doc) {
    std::vector<std::string> lines;
    auto chain = [&](const auto* head, auto dump) {
        std::vector<std::string> items;
        for (const auto* e = head; e; e = e->Next)
            items.push_back(dump(*e));
        std::sort(items.begin(), items.end());
        lines.insert(lines.end(), items.begin(), items.end());
    };
    for (const tafile::tlinechain& c : doc.LineChains)
        chain(c.Head, DumpLine);
    for (const ttext* head : doc.TextChains)
        chain(head, DumpText);
    for (const tuz* head : doc.UzChains)
        chain(head, DumpUz);
    for (const tdrob* head : doc.DrobChains)
        chain(head, DumpDrob);
    for (const tafile::tphotochain& c : doc.PhotoChains)
        chain(c.Head, DumpPhoto);
    for (int32_t i = 0; i < doc.Otdels->Count(); ++i) {
        const totdel& otdel = *doc.Otdels->At(i);
        std::ostringstream out;
        out << "compartment '" << otdel.Number << "' at (" << otdel.X << "," << otdel.Y << ") selected "
            << int(otdel.Selected);
        lines.push_back(out.str());
        for (const tcontour* c = otdel.Pods; c; c = c->Next)
            lines.push_back(DumpContour(*c));
    }
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    return text;
}

} // namespace qm::test
