/*
 * Loads arbitrary bytes into a MemIniFile and checks that its listings of sections, keys and
 * values agree with its lookups, then writes the text out and loads it into a second object to
 * compare the two. A broken rule ends the process through Broken, so a return of 0 means that the
 * checks held.
 */
#include "tests/core/fuzz/inifile_fuzz.h"

#include "core/inifile.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace qm::test {

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "settings file: %s\n", what);
    std::abort();
}

} // namespace

int FuzzIniFile(const uint8_t* data, size_t size) {
    MemIniFile ini;
    ini.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::string& section : ini.ReadSections()) {
        if (!ini.SectionExists(section)) Broken("a listed section is missing");
        const std::vector<std::string> keys = ini.ReadSection(section);
        if (ini.ReadSectionValues(section).size() != keys.size()) Broken("keys and values differ in number");
        for (const std::string& key : keys) {
            if (!ini.ValueExists(section, key)) Broken("a listed key is missing");
            (void)ini.ReadString(section, key, "");
            (void)ini.ReadInteger(section, key, 0);
            (void)ini.ReadBool(section, key, false);
            (void)ini.ReadFloat(section, key, 0);
        }
    }
    // The input itself may differ from this text; only what GetText produced has to survive
    // another pass unchanged.
    const std::string written = ini.GetText();
    MemIniFile again;
    again.SetText(written);
    if (again.GetText() != written) Broken("the written text reads back otherwise");
    if (again.ReadSections() != ini.ReadSections()) Broken("the written text has other sections");
    return 0;
}

} // namespace qm::test
