// A forest map document built in code for the document tests, on the small world of the
// point-element tests (fonts in memory, a recording canvas where one world unit is one
// device unit and device y = 1000 - world y).
//
// Types: text types 1 (sub-compartment labels), 3 (compartment labels), 5 (texts) and 101
// (inventory lines), characters 10 wide and 20 high, drawn in a desktop font so that the
// recording names every text ("TextOut x y colour align advances text"); fraction types 1
// and 2 (labels) and 3 (free fractions) write in text type 5; sign type 7 is a diagonal
// 10 across; every kind has a colour of its own (see the constants).
#pragma once

#include "core/inifile.h"
#include "core/pointregistry.h"
#include "core/undo.h"
#include "map/afilelinks.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/photo.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/mdichild.h"
#include "tests/map/elements/pointfonts.h"

#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace qm::doctest {

inline constexpr uint32_t LineColour = 0x000102;
inline constexpr uint32_t PodLabelColour = 0x000201;
inline constexpr uint32_t OtdelLabelColour = 0x000301;
inline constexpr uint32_t TextColour = 0x000501;
inline constexpr uint32_t UzColour = 0x000701;
inline constexpr uint32_t DrobColour = 0x000901;

// A map window that draws on the test canvas, keeps a recorded back buffer and counts its
// repaint requests.
class RecordingWindow : public tmapwindow {
public:
    explicit RecordingWindow(trealcanvas& canvas) : canvas_(canvas) {}
    trealcanvas& WorldCanvas() override { return canvas_; }
    tcanvasdevice* BackBuffer() override { return &buffer; }
    uint32_t FormColor() const override { return 0xF0F0F0; }
    void Redraw() override { ++redraws; }
    void ShowOtdelPod(std::string_view, std::string_view, bool) override {}
    void ShowCurCadContour(bool) override {}
    void ForgetElement(const tmapobject*) override {}

    trecordingdevice buffer;
    int redraws = 0;

private:
    trealcanvas& canvas_;
};

// Rasters that note their drawing and write one raster into the settings file.
class FakeRasters : public tmaprasters {
public:
    explicit FakeRasters(std::vector<std::string>& log) : log_(log) {}
    void Draw(bool&, trealcanvas&) override { log_.push_back("rasters"); }
    void SaveIni(MemIniFile& ini) override {
        ini.EraseSection("bitmaps");
        ini.WriteString("bitmaps", "bitmap0", "scan.tif,1");
    }

private:
    std::vector<std::string>& log_;
};

// Attached cadastral maps that note their drawing and answer every search with one
// element (or nothing) at a given distance, from one visible map.
class FakeCadFiles : public tcadattachments {
public:
    explicit FakeCadFiles(std::vector<std::string>& log) : log_(log) {}
    void DrawOrdinalMaps(bool&, trealcanvas&) override { log_.push_back("cadastral fills"); }
    void Draw(bool&, trealcanvas&) override { log_.push_back("cadastral maps"); }
    tafilec* Find(std::string_view name) override { return name == "CAD.A" ? Map() : nullptr; }
    bool Visible(const tafilec&) const override { return visible; }
    void SetVisible(tafilec&, bool v) override { visible = v; }
    void Remove(tafilec&) override { log_.push_back("removed"); }
    std::unique_ptr<tcollection> CollectObjects(int32_t) override { return nullptr; }
    tafilec* NearestLine(trealcanvas&, float, float, float& distance, tsinglepoint&, int32_t&, tline*&) override {
        return Answer(distance);
    }
    tafilec* NearestSign(float, float, float& distance, tuz*&) override { return Answer(distance); }
    tafilec* NearestText(float, float, float& distance, ttext*&) override { return Answer(distance); }
    tafilec* NearestContour(float, float, float& distance, tcontour*& found) override {
        tafilec* map = Answer(distance);
        if (map) found = contour;
        return map;
    }
    tafilec* NearestElement(trealcanvas&, float, float, float& distance, tmapobject*& found) override {
        tafilec* map = Answer(distance);
        if (map) found = contour;
        return map;
    }
    tafilec* ContourAtPoint(trealcanvas&, float, float, tcontour*& found) override {
        if (!contour) return nullptr;
        found = contour;
        return Map();
    }

    tafilec* Map() { return reinterpret_cast<tafilec*>(&mapTag_); }

    bool visible = true;
    float answerDistance = 1e30f; // the distance of the element every search finds
    tcontour* contour = nullptr;  // the contour the contour searches find (not owned)

private:
    tafilec* Answer(float& distance) {
        if (answerDistance >= distance) return nullptr;
        distance = answerDistance;
        return Map();
    }
    std::vector<std::string>& log_;
    char mapTag_ = 0;
};

class DocWorld : public pointtest::PointWorld {
public:
    void SetUp() override {
        PointWorld::SetUp();
        Nom().UseWinFont = true;
        for (int t : {1, 3, 5, 101})
            TextType(t);
        Nom().TextTypes[1].Color = PodLabelColour;
        Nom().TextTypes[3].Color = OtdelLabelColour;
        Nom().TextTypes[5].StyleColor = TextColour;
        for (int d : {1, 2, 3}) {
            tdrobtype& type = Nom().DrobTypes[size_t(d)];
            type.NumTextType = type.DenTextType = 5;
            type.ScaledWidth = 1;
        }
        Nom().DrobTypes[3].Color = DrobColour;
        tuztype& sign = Nom().UzTypes[7];
        sign.Kind = '!';
        sign.FontNo = 1;
        sign.ScaledSize = 10;
        sign.Color = UzColour;
        for (int t = 0; t < LineTypeCount; ++t)
            Nom().LineTypes[size_t(t)].Color = LineColour;
        Engine().Rezhim = 0; // lines in their type's colour
        canvas->SetClipToView();
        doc = std::make_unique<tafile>(nullptr);
    }
    void TearDown() override {
        doc.reset();
        PointWorld::TearDown();
    }

    static void TextType(int n) {
        ttexttype& t = Nom().TextTypes[size_t(n)];
        t.ScaledCharWidth = 10;
        t.ScaledHeight = 20;
        t.Slant = float(std::numbers::pi / 2);
        t.FontNo = 1;
        t.StyleFlag = 1;
    }

    // A line of the points linked under its type; Number names it in dumps.
    tline* AddLine(const std::vector<std::pair<float, float>>& points, uint8_t type = 2) {
        auto* line = new tline(doc->Points.get(), type);
        line->First = doc->Points->Count();
        for (auto [x, y] : points)
            doc->Points->AddPoint(x, y);
        line->Last = doc->Points->Count() - 1;
        line->Number = ++lineNumber_;
        line->CalcBounds();
        doc->InsertLine(line, type);
        return line;
    }
    // A compartment (made when new) with a sub-compartment contour of the lines, each run
    // forward, its label point and its areas computed.
    tcontour* AddPod(const std::string& otdelNo, const std::string& name, const std::vector<tline*>& lines) {
        totdel* otdel = Otdel(otdelNo);
        auto* contour = new tcontour;
        contour->Name = name;
        for (tline* line : lines)
            contour->AddLine(line, true);
        contour->CalcArea();
        contour->CalcBounds();
        contour->SetPos(contour->InnerX, contour->InnerY); // the label at the inner point
        doc->InsertPodInOtdel(otdel, contour);
        return contour;
    }
    // A closed square line of side size at (x, y) and a sub-compartment contour on it.
    tcontour* AddSquarePod(const std::string& otdelNo, const std::string& name, float x, float y, float size = 100) {
        tline* ring = AddLine({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}});
        return AddPod(otdelNo, name, {ring});
    }
    totdel* Otdel(const std::string& number) {
        totdel* otdel = nullptr;
        if (doc->FindOtdel(number, otdel)) return otdel;
        return doc->NewOtdel(number);
    }
    tuz* AddUz(float x, float y, int32_t type = 7) {
        auto* sign = new tuz(uint16_t(type));
        sign->SetPos(x, y);
        sign->CalcBounds();
        if (!doc->InsertUz(sign, type)) {
            delete sign;
            return nullptr;
        }
        return sign;
    }
    ttext* AddText(const std::string& string, float x, float y, uint8_t type = 5) {
        auto* text = new ttext(type);
        text->Text = string;
        text->Style = 0;
        text->SetPos(x, y);
        text->CalcBounds();
        doc->InsertText(text, type);
        return text;
    }
    tdrob* AddDrob(const std::string& numerator, const std::string& denominator, float x, float y, int32_t type = 3) {
        auto* fraction = new tdrob(uint8_t(type));
        fraction->Numerator = numerator;
        fraction->Denominator = denominator;
        fraction->SetPos(x, y);
        if (!doc->InsertDrob(fraction, type)) {
            delete fraction;
            return nullptr;
        }
        return fraction;
    }
    tphoto* AddPhoto(int32_t id, float x, float y, int32_t kind = 0) {
        auto* photo = new tphoto(kind);
        photo->PhotoId = id;
        photo->SetPos(x, y);
        photo->CalcBounds();
        if (!doc->InsertPhoto(photo, kind)) {
            delete photo;
            return nullptr;
        }
        return photo;
    }

    std::unique_ptr<tafile> doc;

private:
    int32_t lineNumber_ = 0;
};

} // namespace qm::doctest
