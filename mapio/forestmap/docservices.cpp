#include "mapio/forestmap/docservices.h"

#include "core/collection.h"
#include "geo/coordsys.h"
#include "map/afile.h"
#include "map/contour.h"
#include "map/drob.h"
#include "map/nomenclature.h"
#include "map/otdel.h"
#include "map/text.h"
#include "map/uz.h"

namespace qm::forestmap {

std::string EnterpriseCodeOf(const tafile& doc) {
    return "  ";
}

void OpenEnterprise(tafile& doc, std::string_view code, const std::string& mapFileName) {}

std::vector<std::string> BitmapLinesOf(const tafile& doc) {
    return doc.BitmapLines;
}

void AddBitmapLine(tafile& doc, std::string_view value, const std::string& mapFileName) {
    doc.BitmapLines.emplace_back(value);
}

std::vector<std::string> CadFileLinesOf(const tafile& doc) {
    return {};
}

void ScaleOwnTexts(tafile& doc, float scale) {
    doc.ScaleOwnTextTypes(scale);
}

bool LinkText(tafile& doc, ttext* text) {
    return doc.InsertText(text, text->Type);
}

bool LinkUz(tafile& doc, tuz* sign) {
    if (sign->Type >= UzTypeCount) return false;
    sign->Next = doc.UzChains[sign->Type];
    doc.UzChains[sign->Type] = sign;
    return true;
}

bool LinkDrob(tafile& doc, tdrob* drob) {
    if (drob->Type >= DrobTypeCount) return false;
    drob->Next = doc.DrobChains[drob->Type];
    doc.DrobChains[drob->Type] = drob;
    return true;
}

totdel* FindOrNewOtdel(tafile& doc, std::string_view number) {
    totdel* otdel = nullptr;
    if (doc.FindOtdel(number, otdel)) return otdel;
    return doc.NewOtdel(number.substr(0, 10));
}

int DetectCoordSystem(const tsinglerect& extent, double refX, double refY) {
    int zone = Zone1970OfPoint(extent.Left + refX, extent.Top + refY);
    if (zone == 0) zone = Zone1970OfPoint(extent.Right + refX, extent.Bottom + refY);
    switch (zone) {
    case 3:
        return 0;
    case 5:
        return 1;
    case 7:
        return 2;
    case 9:
        return 3;
    default:
        return -1;
    }
}

void AfterLoad(tafile& doc) {
    // Lists of inner sub-compartments made anew (empty).
    for (int32_t i = 0; i < doc.Otdels->Count(); ++i)
        for (tcontour* pod = doc.Otdels->At(i)->Pods; pod; pod = pod->Next) {
            if (!pod->InnerContours) pod->InnerContours = new tnofreecollection(0, 2);
            pod->InnerContours->DeleteAll();
        }
}

void AfterSave(tafile& doc, bool wasChanged) {
    for (int32_t i = 0; i < doc.Otdels->Count(); ++i)
        for (tcontour* pod = doc.Otdels->At(i)->Pods; pod; pod = pod->Next)
            pod->CalcArea();
}

} // namespace qm::forestmap
