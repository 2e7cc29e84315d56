#include "map/sheet/sheetname.h"

namespace qm {

namespace {

// Offsets of the quarters north-west, north-east, south-west, south-east of a square.
void AddQuarter(int quarter, double side, double& x, double& y) {
    if (quarter == 1 || quarter == 3) x += side;
    if (quarter == 0 || quarter == 1) y += side;
}

unsigned char At(std::string_view name, size_t i) {
    return i < name.size() ? static_cast<unsigned char>(name[i]) : 0;
}

} // namespace

void SheetNameToOrigin(std::string_view name, double& x, double& y, uint8_t& zone) {
    switch (At(name, 2)) {
    case '3':
        x = 8380000, y = 4480000, zone = 1;
        break;
    case '5':
        x = 9380000, y = 4340000, zone = 2;
        break;
    case '7':
        x = 9400000, y = 4460000, zone = 3;
        break;
    case '9':
        x = 8360000, y = 4320000, zone = 4;
        break;
    default:
        x = 8360000, y = 4320000, zone = 0;
        break;
    }
    const unsigned char row = At(name, 4), column = At(name, 5);
    if (row >= '0' && row <= '9' && column >= '0' && column <= '9') {
        x += (column - '0' - 1) * 40000.0;
        y += (9 - (row - '0')) * 40000.0;
    }
    unsigned char c = At(name, 7); // MIK capitals А Б В Г are 0x80..0x83
    if (c == 'A') c = 0x80;
    if (c == 'B') c = 0x82;
    if (c >= 0x80 && c <= 0x83) AddQuarter(c - 0x80, 20000, x, y);
    c = At(name, 9); // MIK small а б в г are 0xA0..0xA3
    if (c == 'a') c = 0xA0;
    if (c == 'b') c = 0xA2;
    if (c >= 0xA0 && c <= 0xA3) AddQuarter(c - 0xA0, 10000, x, y);
    c = At(name, 11);
    if (c >= '1' && c <= '4') AddQuarter(c - '1', 5000, x, y);
}

} // namespace qm
