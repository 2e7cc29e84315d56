#include "app/firststart.h"

#include "core/codepage.h"
#include "core/inifile.h"

#include <system_error>

namespace qm {

Status SeedSettingsFile(const std::filesystem::path& programFolder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path settings = programFolder / "quillmarsh.ini";
    const fs::path demo = (programFolder / DemoMapFile).lexically_normal();
    if (fs::exists(settings, ec) || ec || !fs::is_regular_file(demo, ec)) return {};
    // The settings file is Windows-1251 text like every ini file of the program.
    MemIniFile ini(settings.string());
    ini.WriteBool("SYSTEM", "LoadLastFile", true);
    ini.WriteString("Lastfiles", "1", Utf8ToWin1251(demo.generic_string()));
    return ini.UpdateFile();
}

} // namespace qm
