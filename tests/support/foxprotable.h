// A Visual FoxPro table image (version byte 0x30) built byte by byte from the published
// layout, independent of the engine's writer: the 32-byte header (date, record count,
// header and record lengths, table flags in byte 28, code-page mark in byte 29), 32-byte
// field records that carry each field's displacement in the record and its flags, the
// terminator 0x0D, the 263-byte back link to a database container (zeros: a free table),
// the records and the end byte 0x1A.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qm::test {

// Table flags of byte 28.
inline constexpr uint8_t kFoxProHasCdx = 0x01;
inline constexpr uint8_t kFoxProHasMemo = 0x02;
inline constexpr uint8_t kFoxProIsDatabase = 0x04;

struct FoxProField {
    std::string name; // at most 10 characters
    char type;
    uint8_t width;
    uint8_t decimals;
};

// rows: each record without its deletion flag, blank-padded to the record length.
inline std::vector<uint8_t> FoxProTable(uint8_t tableFlags, uint8_t codePage, const std::vector<FoxProField>& fields,
                                        const std::vector<std::string>& rows) {
    uint16_t recordLength = 1;
    for (const FoxProField& f : fields)
        recordLength = static_cast<uint16_t>(recordLength + f.width);
    const uint16_t headerLength = static_cast<uint16_t>(32 + 32 * fields.size() + 1 + 263);
    std::vector<uint8_t> out(headerLength, 0);
    out[0] = 0x30;
    out[1] = 124; // 2024-05-06
    out[2] = 5;
    out[3] = 6;
    const uint32_t count = static_cast<uint32_t>(rows.size());
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<uint8_t>(count >> (8 * i));
    out[8] = static_cast<uint8_t>(headerLength);
    out[9] = static_cast<uint8_t>(headerLength >> 8);
    out[10] = static_cast<uint8_t>(recordLength);
    out[11] = static_cast<uint8_t>(recordLength >> 8);
    out[28] = tableFlags;
    out[29] = codePage;
    size_t at = 32;
    uint32_t displacement = 1;
    for (const FoxProField& f : fields) {
        std::memcpy(&out[at], f.name.data(), f.name.size());
        out[at + 11] = static_cast<uint8_t>(f.type);
        for (int i = 0; i < 4; ++i)
            out[at + 12 + i] = static_cast<uint8_t>(displacement >> (8 * i));
        out[at + 16] = f.width;
        out[at + 17] = f.decimals;
        displacement += f.width;
        at += 32;
    }
    out[at] = 0x0D;
    for (const std::string& row : rows) {
        std::string record = " " + row;
        record.resize(recordLength, ' ');
        out.insert(out.end(), record.begin(), record.end());
    }
    out.push_back(0x1A);
    return out;
}

} // namespace qm::test
