#include "mapio/zem/zemprotocol.h"

#include "core/codepage.h"
#include "mapio/zem/zemtext.h"

namespace qm::zem {

namespace {

constexpr std::string_view Margin = "        ";
constexpr std::string_view Eol = "\r\n";
// The running column of the names starts here and a line may not pass the right edge.
constexpr int NamesColumn = 26;
constexpr int RightEdge = 80;

} // namespace

void tzemprotocol::AddOtdel(int32_t number, int32_t count, double area, const std::vector<std::string>& names) {
    ++otdels_;
    count_ += count;
    area_ += area;
    out_ += Margin;
    out_ += IntW(number, 4) + IntW(count, 10) + FixW(area / 10000, 10, 1) + "  ";
    int column = NamesColumn;
    const std::string* previous = nullptr;
    for (const std::string& name : names) {
        if (previous && *previous == name) continue;
        // The comma goes before the wrap test, so a wrapped line ends with it.
        if (previous) out_ += ',';
        previous = &name;
        const int length = int(name.size());
        if (column + length + 1 > RightEdge) {
            out_ += Eol;
            out_ += Margin;
            out_.append(size_t(NamesColumn), ' ');
            column = NamesColumn;
        }
        // The whole protocol is in one code page, that of its fixed texts.
        out_ += OemToAnsiStr(name);
        column += length + 1;
    }
    out_ += Eol;
}

std::string tzemprotocol::Finish(std::string_view today) {
    std::string out = out_;
    const auto line = [&out](std::string_view text) {
        out += Margin;
        out += text;
        out += Eol;
    };
    const auto empty = [&out] { out += Eol; };
    line("-------------------------");
    line(W1251(" Общ       Общ     Обща"));
    line(W1251(" брой      брой    площ"));
    line(W1251("отдели     под.    (xa)"));
    line("-------------------------");
    line(IntW(otdels_, 4) + IntW(count_, 10) + FixW(area_ / 10000, 10, 1));
    empty();
    empty();
    line(W1251("Данните по протокол №.......... са приети от комисия назначена със  "));
    line(W1251("заповед № РД-46-1254/08.09.1999 г. на Министерството на земеделието,"));
    line(W1251("горите и аграрната реформа."));
    empty();
    empty();
    line(W1251("Предал:................                         Приел:................... "));
    empty();
    line("     /                      /                          /                  /");
    empty();
    line(W1251("     /                      /                          / ЛПА              /"));
    empty();
    line(W1251("Дата: ") + std::string(today));
    line(W1251("      гр.София"));
    out += '\f';
    return out;
}

} // namespace qm::zem
