// The ZEM reader: blocks, header, control block and the work after the end of the file.
// Layer records: zemlayer.cpp; table blocks: zemtable.cpp and zemrows.cpp.
#include "mapio/zem/zemreader.h"

#include "core/codepage.h"
#include "core/feedback.h"
#include "core/messagedialogs.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "db/checks/errtable.h"
#include "db/forest/keys.h"
#include "map/elements/contour.h"
#include "map/elements/contourgeom.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/forestmap/docservices.h"
#include "mapio/zem/zemformat.h"
#include "mapio/zem/zemprescan.h"
#include "mapio/zem/zemtable.h"

#include <cmath>
#include <limits>

namespace qm::zem {

namespace {

// Saturates instead of wrapping, since an error row holds 32-bit numbers while contour numbers are
// read as 64-bit: 3000000000 is reported as 2147483647, not as a negative number.
int32_t Clamp32(int64_t value) {
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Lines between progress updates: the gauge moves every few thousand lines.
constexpr int32_t ProgressEvery = 4096;

} // namespace

// The context is copied, so the default Message filled in below leaves the caller's own unchanged.
// Compartments already in the document are indexed under the right-aligned key before reading
// begins; without that, OtdelOf would try to make them a second time.
tzemreader::tzemreader(tafile& doc, std::string_view bytes, const tzemreadcontext& context)
    : doc_(doc), lines_(bytes), context_(context), codes_(Nom()), version_(VersionNoHeader) {
    if (!context_.Message) context_.Message = [](std::string_view text) { ShowConfirmOk(text); };
    for (int32_t i = 0; i < doc_.Otdels->Count(); ++i)
        otdels_.emplace(RightKey10(doc_.Otdels->At(i)->Number), doc_.Otdels->At(i));
    if (context_.Progress) context_.Progress->Reset(CountLines(bytes));
}

tzemreader::~tzemreader() {
    FreeUnlinkedContours();
}

// A line put back by Unread comes first, ahead of the stop and failure checks, and does not step
// the progress again. After that, false has three causes: ended_, stopped_ and failed_. The block
// readers treat them alike; ReadBlocks needs the difference.
bool tzemreader::NextLine(std::string_view& line) {
    if (pending_) {
        pending_ = false;
        line = line_;
        return true;
    }
    if (stopped_ || failed_) return false;
    // A table write that failed ends the reading: nothing more can be stored.
    if (context_.WriteFailed && context_.WriteFailed()) {
        failed_ = true;
        return false;
    }
    if (!lines_.Next(line_)) {
        // Set when the lines run out, not on a stop or a failed write, so that error 14 is kept
        // for a file cut short.
        ended_ = true;
        return false;
    }
    if (context_.Progress && ++progressStep_ >= ProgressEvery) {
        progressStep_ = 0;
        context_.Progress->SetPos(lines_.Number());
        // Stopped, the file ends here for every reader of a block.
        stopped_ = context_.Progress->Stopped();
        if (stopped_) return false;
    }
    line = line_;
    return true;
}

void tzemreader::AddError(int code, int64_t ipara, int32_t line) {
    AddRow(terrrec(code, "", "", line ? line : LineNumber(), TableNone, Clamp32(ipara), 0, 0, "", ""));
}

void tzemreader::AddRow(const terrrec& rec) {
    context_.Errors->Add(rec);
}

// The first label is remembered because SetLines takes both texts, and ShowSecondLabel must send
// the unchanged first one again.
void tzemreader::ShowLabels(std::string_view first, std::string_view second) {
    if (!context_.Progress) return;
    firstLabel_ = std::string(first);
    context_.Progress->SetLines(firstLabel_, second);
}

void tzemreader::ShowSecondLabel(std::string_view text) {
    if (context_.Progress) context_.Progress->SetLines(firstLabel_, text);
}

// Looks in the reader's index, then tries to make the compartment, then asks the document for one
// under the first ten characters of the number. made is true only when this call created it, which
// IMOTI relies on to write the compartment's row once. A null result is not indexed, so the next
// call tries again.
totdel* tzemreader::OtdelOf(const std::string& number, bool& made) {
    made = false;
    const std::string key = RightKey10(number);
    if (const auto found = otdels_.find(key); found != otdels_.end()) return found->second;
    totdel* otdel = doc_.NewOtdel(number);
    if (otdel) {
        made = true;
    } else if (!doc_.FindOtdel(number.substr(0, 10), otdel)) {
        return nullptr;
    }
    otdels_.emplace(key, otdel);
    return otdel;
}

// Once the contour is linked, the compartment owns it and FreeUnlinkedContours leaves it alone.
// Name is set first, so the document has it when it inserts.
void tzemreader::LinkContour(tcontour* contour, totdel* otdel, const std::string& name) {
    contour->Name = name.substr(0, 10);
    doc_.InsertPodInOtdel(otdel, contour);
    named_.insert(contour);
}

// The first word of a line chooses the block reader, which takes the lines of its block and
// returns here. False means a refused header, a stop or a failed write; Finish is then left out,
// though what was already read stays in the document.
bool tzemreader::ReadBlocks() {
    doc_.ZemFile = context_.ZemPath;
    std::string_view line;
    while (NextLine(line)) {
        ShowLabels(line.substr(0, 80), {});
        std::string_view rest = Trim(line);
        const std::string_view word = CutWord(rest);
        const int32_t start = LineNumber();
        if (word == "HEADER") {
            if (!ReadHeader()) return false;
        } else if (word == "LAYER") {
            ReadLayer(rest);
        } else if (word == "CONTROL") {
            ReadControl();
        } else if (word == "TABLE") {
            ReadTable(rest);
        } else if (!word.empty()) {
            AddError(12, 0);
        }
        // The file ended inside the block (a file cut short): said once, with the line
        // where the block began; what was read stays.
        if (ended_ && word != "HEADER") AddError(14, start);
    }
    if (stopped_ || failed_) return false;
    Finish();
    return true;
}

// Reads keyed lines until END_HEADER and passes over keys it does not know. False, which ends the
// whole reading, comes from an unknown version, a refused REFERENCE or lines that run out before
// END_HEADER.
bool tzemreader::ReadHeader() {
    std::string_view line;
    while (NextLine(line)) {
        std::string_view rest = TrimLeft(line);
        const std::string_view key = CutWord(rest);
        if (key == "END_HEADER") {
            // The zone is worked out here because it needs both WINDOW and REFERENCE, which may
            // stand in either order. A system already set, by the document or by COORDTYPE, is
            // kept.
            if (doc_.CoordSystem == -1) {
                doc_.CoordSystem = forestmap::DetectCoordSystem(doc_.Bounds, doc_.Origin.X, doc_.Origin.Y);
                if (doc_.CoordSystem == -1)
                    context_.Message(W1251("Зоната в система 1970 г. не може да се определи. Въведете я ръчно в "
                                           "системата след теста."));
            }
            return true;
        }
        if (key == "VERSION") {
            const std::string_view value = CutWord(rest);
            if (value == "2.10") {
                version_ = Version210;
            } else if (value == "2.11") {
                version_ = Version211;
            } else {
                // The row carries the version in hundredths: 2.20 becomes 220. Clamping comes
                // before llround so that a wild number still fits the integer.
                AddError(1, std::llround(std::clamp(ValRealTrim(value) * 100, -2e9, 2e9)));
                context_.Message(W1251("Грешна версия на файла ") + OemToAnsiStr(value));
                return false;
            }
        } else if (key == "EKNM") {
            eknm_ = std::string(CutWord(rest).substr(0, 5));
        } else if (key == "PROGRAM") {
            doc_.ZemProgram = std::string(rest);
        } else if (key == "DATE") {
            doc_.ZemDate = std::string(rest);
        } else if (key == "FIRM") {
            doc_.ZemFirm = std::string(rest);
        } else if (key == "REFERENCE") {
            // A point the map cannot keep would fill the tables with a map that cannot be
            // saved: the file is refused, as for a wrong version.
            double n = 0, e = 0;
            if (!ReadZemReference(rest, n, e)) {
                AddError(119, 0);
                context_.Message(ZemReferenceRefused(LineNumber(), rest));
                return false;
            }
            // An origin of 0, 0 counts as no reference point yet: the document takes the file's,
            // and positions need no shift. Otherwise the document's stays: with a document easting
            // of 500000 and a file easting of 501000, offsetX_ is 1000.
            if (doc_.Origin.X == 0 && doc_.Origin.Y == 0) {
                doc_.Origin.X = e;
                doc_.Origin.Y = n;
                offsetX_ = offsetY_ = 0;
            } else {
                offsetX_ = e - doc_.Origin.X;
                offsetY_ = n - doc_.Origin.Y;
            }
        } else if (key == "WINDOW") {
            // Kept as singles: values beyond the single range are held at its edge.
            const auto value = [&rest] { return float(std::clamp(ValRealTrim(CutWord(rest)), -1e30, 1e30)); };
            // A call takes the next word of the line, so the order of these four statements is the
            // order of the words in the file.
            doc_.Bounds.Top = value();
            doc_.Bounds.Left = value();
            doc_.Bounds.Bottom = value();
            doc_.Bounds.Right = value();
        } else if (key == "COORDTYPE" && version_ == Version211) {
            // The label is what follows the second comma: "a,b,K5" gives system 1. Without two
            // commas, or with another label, CoordSystem is left for END_HEADER to work out.
            // VERSION has to come before this key, since version_ is tested.
            const size_t first = rest.find(',');
            const size_t second = first == std::string_view::npos ? first : rest.find(',', first + 1);
            if (second != std::string_view::npos) {
                const std::string_view zone = rest.substr(second + 1);
                static constexpr std::pair<std::string_view, int> zones[] = {{"K3", 0}, {"K5", 1}, {"K7", 2},
                                                                             {"K9", 3}, {"34", 8}, {"35", 9}};
                for (const auto& [label, system] : zones)
                    if (zone == label) doc_.CoordSystem = system;
            }
        }
    }
    return false;
}

// Passes over a block that cannot be used; its rows would otherwise go back to ReadBlocks and get
// error 12 one by one. Without the end word it runs to the end of the file, and ReadBlocks then
// adds error 14.
void tzemreader::SkipTo(std::string_view endWord) {
    std::string_view line;
    while (NextLine(line)) {
        std::string_view rest = Trim(line);
        if (CutWord(rest) == endWord) return;
    }
}

// Collects the control values by contour for Finish, which uses them once the names are known.
// Numbers are looked up in the layer read last, and just the first contour of a number gets the
// value; a repeated record replaces the earlier one.
void tzemreader::ReadControl() {
    std::string_view line;
    while (NextLine(line)) {
        std::string_view rest = Trim(line);
        const std::string_view word = CutWord(rest);
        if (word == "END_CONTROL") return;
        if (!current_ || (word != "CONTUR_SURROUND" && word != "CONTUR_AREA")) continue;
        const int64_t number = StrToInt64Trim(CutWord(rest));
        tcontournode* node = FindContour(number);
        if (!node) {
            AddError(11, number);
            continue;
        }
        if (word == "CONTUR_AREA")
            controlAreas_[node->First] = ValRealTrim(CutWord(rest));
        else
            outerNumbers_[node->First] = std::string(CutWord(rest).substr(0, 10));
    }
}

void tzemreader::ReadTable(std::string_view rest) {
    const std::string_view name = CutWord(rest);
    if (name.empty()) return;
    ShowLabels(W1251("Таблица ") + std::string(name.substr(0, 40)), {});
    const int kind = TableKindOf(name);
    if (kind == TableNone) {
        AddError(13, 0);
        SkipTo("END_TABLE");
        return;
    }
    const int32_t tableLine = LineNumber();
    const std::unique_ptr<tzemtable> table = MakeZemTable(kind, *this, tableLine);
    if (!table->Prepare()) {
        // Without an enterprise code the parcels have no tables to go to.
        AddRow(terrrec(207, "", "", tableLine, kind, 0, 0, 0, "", ""));
        SkipTo("END_TABLE");
        return;
    }
    table->ReadLines();
}

// Null before any layer or for an unknown number. The returned node stays valid when contours are
// added, since a std::map does not move its elements.
tcontournode* tzemreader::FindContour(int64_t number) {
    if (!current_) return nullptr;
    const auto found = current_->find(number);
    return found == current_->end() ? nullptr : &found->second;
}

// The steps depend on their order: the outer contour is linked first so that it is not reported as
// unnamed, the enclosing names are copied once the contours have theirs, and the areas are
// computed before they are compared.
void tzemreader::Finish() {
    // The outer contour of the territory.
    if (tcontournode* outer = FindContour(OuterContourNumber); outer && !outer->First->Owner) {
        bool made = false;
        if (totdel* otdel = OtdelOf("999", made)) LinkContour(outer->First, otdel, eknm_);
    }
    for (int32_t i = 0; i < doc_.Otdels->Count(); ++i) {
        totdel* otdel = doc_.Otdels->At(i);
        tsinglerect bounds;
        OtdelBounds(*otdel, bounds);
        const tsinglepoint centre = bounds.Center();
        otdel->X = centre.x;
        otdel->Y = centre.y;
    }
    // Contours that no row named, of both layers: a forest contour of a file whose last
    // layer is the cadastre would otherwise be left out without a word.
    for (tcontourtree* tree : {&forest_, &cadastre_}) {
        for (auto& [number, node] : *tree) {
            node.First->CalcBounds();
            for (tcontour* more : node.More)
                more->CalcBounds();
            if (Named(node.First)) continue;
            AddError(114, number);
            node.First->Name.clear();
        }
    }
    // The enclosing sub-compartments, from the numbers of the control block.
    for (int32_t i = 0; i < doc_.Otdels->Count(); ++i) {
        for (tcontour* contour = doc_.Otdels->At(i)->Pods; contour; contour = contour->Next) {
            // From a record CONTUR_SURROUND 12 7, contour 12 gets the compartment and name of
            // contour 7 in its CutLink. When the last layer has no contour 7, the text 7 itself is
            // kept as the name.
            const auto outer = outerNumbers_.find(contour);
            if (outer == outerNumbers_.end()) continue;
            if (!contour->CutLink) NewPodLink(contour->CutLink);
            tcontournode* node = FindContour(StrToInt64Trim(outer->second));
            if (node) {
                contour->CutLink->OtdelNo = node->First->OtdelNo;
                contour->CutLink->PodName = node->First->Name;
            } else {
                contour->CutLink->PodName = outer->second;
            }
        }
    }
    // The computed areas against the control block.
    ShowLabels(W1251("Проверка на площите"), {});
    doc_.CalcAreas(false);
    for (int32_t i = 0; i < doc_.Otdels->Count(); ++i) {
        const totdel* otdel = doc_.Otdels->At(i);
        ShowSecondLabel(OemToAnsiStr(otdel->Number));
        for (const tcontour* contour = otdel->Pods; contour; contour = contour->Next) {
            const auto control = controlAreas_.find(contour);
            const double area = control == controlAreas_.end() ? 0 : control->second;
            // A contour without a CONTUR_AREA record is compared with 0. With 25000 computed, a
            // control value of 24950 passes and 24800 gives error 110. The negated test also
            // reports a NaN difference, for which a plain >= would be false.
            if (!(std::fabs(contour->Area - area) < 100.1)) {
                AddRow(terrrec(110, OtdelKeyOfMap(otdel->Number), PodKeyOfMap(contour->Name), LineNumber(), TableNone,
                               Clamp32(contour->CadId), contour->Area, 0, "",
                               DoubleToStrHalfAway(std::clamp(area, -1e7, 1e8), 1, 1).substr(0, 8)));
            }
        }
    }
}

// The contour is taken out of its lines before it is deleted, or they would point at freed memory.
// The inner loop repeats because a line may hold the same contour more than once. Clearing
// created_ makes a second call do nothing.
void tzemreader::FreeUnlinkedContours() {
    for (tcontour* contour : created_) {
        if (contour->Owner) continue;
        for (const tlineref* ref = contour->Lines; ref; ref = ref->Next)
            if (ref->Line)
                while (ref->Line->RemoveContour(contour)) {
                }
        delete contour;
    }
    created_.clear();
}

} // namespace qm::zem
