// Compartment (otdel) and sub-compartment (pod) numbers as the inventory tables store
// them: fixed-width, right-aligned character keys, so that the index "otdel+pod" orders
// and finds them. Users, map labels and exchange files write them freely; every lookup,
// comparison and write passes them through OtdelKey and PodKey first.
//
// The normalisers work on Windows-1251 text and convert no code page; a number taken from
// a map (MIK) is converted first, which the *OfMap helpers do.
#pragma once

#include <string>
#include <string_view>

namespace qm {

inline constexpr int kOtdelKeyWidth = 5;
inline constexpr int kPodKeyWidth = 8;

// Blanks around removed, trailing non-digits dropped ("12a" is 12), right-aligned in 5
// characters; a longer text is kept whole.
std::string OtdelKey(std::string_view text);

// Blanks around removed; a number gets two blanks after it, so that numbered parts end two
// places before the end of the key and lettered ones at the end; right-aligned in 8
// characters; a longer text is kept whole.
std::string PodKey(std::string_view text);

// The keys of a number written in a map document (MIK): converted to Windows-1251, then
// normalised.
std::string OtdelKeyOfMap(std::string_view mikText);
std::string PodKeyOfMap(std::string_view mikText);

// A table key as a map writes it: blanks around removed, converted to MIK.
std::string MapTextOfKey(std::string_view key);

// A "*" in a compartment or sub-compartment number marks a pseudo record, which lists and
// reports leave out.
bool IsPseudoKey(std::string_view key);
bool IsPseudoRecord(std::string_view otdel, std::string_view pod);

} // namespace qm
