/*
 * Decides which zero values of a sub-compartment count as gaps, and holds the small rules on
 * names, territory kind and EKATTE codes that go with it. The required fields are given by name
 * and turned into numbers through ZemFieldIndex, so they follow the order of the field tables.
 * ZemValueMissing then tests a field number against that list. The functions keep no state apart
 * from these lists, built on first use.
 */
#include "db/checks/zemrequired.h"

#include "core/numtext.h"
#include "core/textutil.h"
#include "db/checks/zemfields.h"

#include <algorithm>
#include <array>

namespace qm {

namespace {

constexpr int kPodotdeli = 3;
constexpr int kPodotdeli1 = 4;
// The first sub-compartment kind (VIDPOD) of land without a stand: 7 clearing, 8 bare land,
// 9 glade, then nurseries, meadows, fields, rocks, rides, roads, waters, built land.
constexpr int32_t kFirstKindWithoutStand = 7;
constexpr int32_t kLastKind = 102;

template <size_t N> std::array<int, N> Indexes(int table, const std::array<const char*, N>& names) {
    std::array<int, N> indexes{};
    for (size_t i = 0; i < N; ++i)
        indexes[i] = ZemFieldIndex(table, names[i]);
    return indexes;
}

} // namespace

std::span<const int> ZemRequiredFields(int table) {
    // Static, so the returned span stays valid after the call. The numbers come out as 5, 6, 7, 9
    // here and 6, 9, 56 below.
    static const std::array<int, 4> podotdeli =
        Indexes(kPodotdeli, std::array<const char*, 4>{"VT", "VIDGORA", "VIDPOD", "PREDNA"});
    static const std::array<int, 3> podotdeli1 =
        Indexes(kPodotdeli1, std::array<const char*, 3>{"SECTION", "SOBST", "PURPOSE1"});
    if (table == kPodotdeli) return podotdeli;
    if (table == kPodotdeli1) return podotdeli1;
    return {};
}

bool ZemValueMissing(int table, int field, int64_t value, std::string_view podName, int32_t vidpod) {
    if (value != 0 || podName.find('*') != std::string_view::npos) return false;
    const std::span<const int> required = ZemRequiredFields(table);
    if (std::find(required.begin(), required.end(), field) == required.end()) return false;
    static const int vidgora = ZemFieldIndex(kPodotdeli, "VIDGORA");
    // With value 0, VIDGORA passes for VIDPOD 8 but is missing for VIDPOD 3 or 103.
    if (table == kPodotdeli && field == vidgora && vidpod >= kFirstKindWithoutStand && vidpod <= kLastKind)
        return false;
    return true;
}

int32_t ZemTerritoryKind(int32_t otdelNumber, std::string_view podName, int32_t vt) {
    // Only a leading star counts here, after trimming, while ZemValueMissing accepts one anywhere
    // in the name.
    const bool star = TrimSpaces(podName).starts_with('*') || (otdelNumber >= 5000 && otdelNumber <= 6999);
    return star ? 1 : vt;
}

bool ZemPodNotCyrillic(std::string_view podName) {
    return std::any_of(podName.begin(), podName.end(), [](char c) {
        // The cast matters where char is signed: Cyrillic bytes would be negative and fail the
        // comparison with 0xC0.
        return !(c == ' ' || c == '*' || c == '-' || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0xC0);
    });
}

std::string ZemEkatteCode(int32_t ekatte) {
    // 702 gives "00702"; a negative number or one of six digits gives the empty text.
    return ekatte >= 0 && ekatte <= 99999 ? IntToStrZ(ekatte, 5) : std::string();
}

bool ZemEkatteUnknown(std::string_view settlement, std::string_view podName) {
    return settlement.empty() && podName.find('*') == std::string_view::npos;
}

} // namespace qm
