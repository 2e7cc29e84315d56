// The part of the python oracles of the map-window tests that reads a saved forest map
// file (its name in mapfile): lines, its lines' vertices by number; pods, the rings of each
// sub-compartment by (compartment, name), each a list of signed line numbers; area(ring), the
// area of a ring by the shoelace sum over its vertices. Names are str of the file's bytes
// (latin-1).
#pragma once

#include <cstdio>
#include <string>

namespace qm::test {

// The bytes as hex digits, two a byte: how the tests hand MIK and Windows-1251 names to python.
inline std::string HexBytes(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", c);
        out += two;
    }
    return out;
}

inline constexpr const char* MapRingsPython = R"(text = open(mapfile, encoding='latin-1').read().split('\n')
i = next(k for k, l in enumerate(text) if l.strip() == 'ENDPARA') + 3
lines = {}
while True:
    head = text[i].split(); i += 1
    if head == ['-1', '1', '1', '3', '0']: break
    pts = []
    while True:
        toks = text[i].split(); i += 1
        end = toks[-2:] == ['-1', '-1']
        vals = [float(t) for t in (toks[:-2] if end else toks)]
        pts += list(zip(vals[0::2], vals[1::2]))
        if end: break
    lines[int(head[1])] = pts
pods = {}
while text[i].strip() != '$$$':
    number = text[i].strip(); i += 2
    while text[i].strip() != '$$':
        # Blanks only: MIK 'а' is the byte A0, a space to str.strip().
        name = text[i].strip(' \r'); i += 2
        refs = []
        while True:
            ints = [int(t) for t in text[i].split()]; i += 1
            if ints and ints[-1] == 0:
                refs += ints[:-1]; break
            refs += ints
        pods.setdefault((number, name), []).append(refs)
    i += 1
def area(refs):
    ring = []
    for r in refs:
        ring += lines[abs(r)] if r > 0 else lines[abs(r)][::-1]
    return abs(sum(x1 * y2 - x2 * y1 for (x1, y1), (x2, y2) in zip(ring, ring[1:] + ring[:1]))) / 2
)";

} // namespace qm::test
