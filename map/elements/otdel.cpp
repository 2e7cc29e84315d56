/*
 * Keeps a numbered object that owns a linked list of contours, and derives its bounds, display
 * name, numeric value and kind from them and from the Number text. The number is parsed again at
 * each call, so nothing needs refreshing when it changes, whereas Bounds is current only after
 * CalcBounds.
 */
#include "map/elements/otdel.h"

#include "map/tablelinks.h"

#include "core/codepage.h"
#include "core/textutil.h"
#include "map/elements/contour.h"

#include "map/tablelinks.h"

#include <cstdlib>

namespace qm {

totdel::totdel(std::string_view number) : Number(number.substr(0, 10)) {}

totdel::~totdel() {
    while (Pods) {
        tcontour* contour = Pods;
        // Next is read before the delete, because it lives in the contour being freed.
        Pods = contour->Next;
        delete contour;
    }
}

void totdel::CalcBounds() {
    bool first = true;
    for (tcontour* c = Pods; c; c = c->Next) {
        c->CalcBounds();
        // The first contour replaces the old Bounds, so a repeated call can also shrink them.
        if (first)
            Bounds = c->Bounds;
        else
            Bounds.Union(c->Bounds);
        first = false;
    }
}

void totdel::GetName(std::string& text) const {
    text = W1251("отдел ") + OemToAnsiStr(Number);
}

namespace {

int32_t LeadingDigits(std::string_view text) {
    int64_t value = 0;
    for (char c : text) {
        if (!IsDigit(c)) break;
        value = value * 10 + (c - '0');
        // Checking after each digit caps long numbers and keeps the 64-bit value from overflowing.
        if (value > INT32_MAX) return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

} // namespace

// Skips a prefix that OtdelNumberValue does not: "a12" gives 12 here and 0 there, while "12/3"
// gives 12 in both.
int32_t totdel::NumberValue() const {
    size_t first = 0;
    while (first < Number.size() && !IsDigit(Number[first]))
        ++first;
    size_t last = Number.size();
    while (last > first && !IsDigit(Number[last - 1]))
        --last;
    const std::string_view digits = std::string_view(Number).substr(first, last - first);
    // Characters between the first and the last digit end the number, as a conversion of
    // the whole run would stop there.
    return LeadingDigits(digits);
}

int totdel::KindCode() const {
    if (Number.find('*') != std::string::npos) return 1;
    if (Number.find("\xB1\xB1\xB4") != std::string::npos) return 1;
    return 2;
}

int32_t OtdelNumberValue(const totdel& otdel) {
    return LeadingDigits(otdel.Number);
}

int16_t PodNameSum(const tcontour& contour) {
    if (!contour.Name.empty() && contour.Name[0] == '*') return 0;
    int32_t sum = 0;
    // Unsigned bytes keep letters above 127 from being subtracted.
    for (unsigned char c : contour.Name)
        sum += c;
    return static_cast<int16_t>(sum);
}

tpodtable* totdel::PodTable() const {
    return Tables ? Tables->PodTable : nullptr;
}

} // namespace qm
