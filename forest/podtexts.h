// Texts and rules of the sub-compartment and compartment forms that need no window: the
// organisation kind, the captions, the change questions, the page layout of a
// sub-compartment number and the proposed Excel file name (the vertex list's clipboard text
// is the cadastre cards' VertexClipboardText, cadastre/cadcards.h). Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class tgs;

// "държавна дивечовъдна станция" for VID 1, otherwise "държавно горско стопанство"; empty
// when the organisation is not in the list.
std::string OrgKindText(bool found, int32_t vid);

// The page layout a sub-compartment number asks for: none for an empty number, reduced
// (no cutting, tree-species and future-composition pages) when it starts with "*" or a
// digit, full otherwise.
enum class tpodlayout { Unchanged, Reduced, Full };
tpodlayout PodLayoutOf(std::string_view podText);

// "Информация за отдел: " + otdel + "   подотдел: " + trimmed pod + " в " + kind + ": " + code +
// "  " + name + " РУГ: " + directorate.
std::string PodFormCaption(std::string_view otdel, std::string_view pod, std::string_view kind, const tgs* gs);
// "Информация за отдел " + otdel + "  " + kind + ": " + code + "  " + name + " РУГ: " + directorate.
std::string OtdelFormCaption(std::string_view otdel, std::string_view kind, const tgs* gs);

std::string PodChangeQuestion(std::string_view otdel, std::string_view pod);
std::string OtdelChangeQuestion(std::string_view otdel);

// The proposed file name of the vertex list's Excel export: code + "o" + compartment + "p" +
// sub-compartment + "coor", each number with "*" made a blank and trimmed.
std::string PodExcelFileName(std::string_view code, std::string_view otdel, std::string_view pod);

} // namespace qm
