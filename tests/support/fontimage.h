// The bytes of a stroked-font ".chr" file built in memory for tests: characters first,
// first + 1, ... with their glyph words (each followed by the end word) and widths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::test {

// Point words: x and y as 7-bit numbers; a drawn line has bit 15 set.
inline uint16_t StrokeMove(int x, int y) {
    return uint16_t((x & 0x7F) | 0x80 | ((y & 0x7F) << 8));
}
inline uint16_t StrokeDraw(int x, int y) {
    return uint16_t(StrokeMove(x, y) | 0x8000);
}

struct tfontimage {
    int first = 32;
    std::vector<std::vector<uint16_t>> glyphs;
    std::vector<uint8_t> widths; // 10 for characters without one
    int scale = 20;              // origin to top of capital

    std::vector<uint8_t> Bytes() const {
        std::vector<uint16_t> words;
        std::vector<int> offsets;
        for (const auto& g : glyphs) {
            offsets.push_back(int(words.size() * 2));
            words.insert(words.end(), g.begin(), g.end());
            words.push_back(0);
        }
        const int n = int(glyphs.size());
        std::vector<uint8_t> b(144, 0);
        const std::string text = "test font\r\n";
        std::copy(text.begin(), text.end(), b.begin());
        b[text.size()] = 26;
        const int dataSize = 16 + 3 * n + int(words.size()) * 2;
        b[text.size() + 7] = uint8_t(dataSize & 0xFF);
        b[text.size() + 8] = uint8_t(dataSize >> 8);
        b[128] = '+';
        b[129] = uint8_t(n & 0xFF);
        b[130] = uint8_t(n >> 8);
        b[132] = uint8_t(first);
        b[136] = uint8_t(int8_t(scale));
        for (int o : offsets) {
            b.push_back(uint8_t(o & 0xFF));
            b.push_back(uint8_t(o >> 8));
        }
        for (int i = 0; i < n; ++i)
            b.push_back(i < int(widths.size()) ? widths[size_t(i)] : 10);
        for (uint16_t w : words) {
            b.push_back(uint8_t(w & 0xFF));
            b.push_back(uint8_t(w >> 8));
        }
        return b;
    }
};

} // namespace qm::test
