// The ESRI Shapefile layout as the writer and the reader use it: the 100-byte header of the
// main and index files (file code and lengths big-endian, the rest little-endian), record
// headers, shape type numbers and their names.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace qm {

inline constexpr int32_t kShpFileCode = 9994;
inline constexpr int32_t kShpVersion = 1000;
inline constexpr int kShpHeaderSize = 100;

// 0 "Null Shape", 1 "Point", ... 31 "MultiPatch"; empty for other numbers.
std::string ShapeTypeName(int32_t type);

inline void PutBigInt(std::string& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    const char b[4] = {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
                       static_cast<char>(u)};
    out.append(b, 4);
}
inline void PutLittleInt(std::string& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    const char b[4] = {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                       static_cast<char>(u >> 24)};
    out.append(b, 4);
}
inline void PutDouble(std::string& out, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>(u >> (8 * i)));
}
inline int32_t GetBigInt(const unsigned char* p) {
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
}
inline int32_t GetLittleInt(const unsigned char* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                                (uint32_t(p[3]) << 24));
}
inline double GetDouble(const unsigned char* p) {
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i)
        u = (u << 8) | p[i];
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}

// The bounding box of a header or record.
struct tshpbox {
    double Xmin = 0, Ymin = 0, Xmax = 0, Ymax = 0;
};

// The 100-byte header: file code, five zeros, the length in 16-bit words (big-endian),
// version, shape type, box, Z range 0..100 and M range 0..100 (little-endian).
std::string ShpHeader(int32_t lengthWords, int32_t shapeType, const tshpbox& box);

} // namespace qm
