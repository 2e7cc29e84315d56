#include "platform/dataset/writablecheck.h"

#include "platform/dataset/datasettable.h"
#include "platform/dbase/dbfpath.h"

#include "core/codepage.h"
#include "core/systemerror.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace qm {

namespace {

// Why the file cannot be opened for writing now; empty when it can. The file is opened
// anew, not asked through what this process holds: a table held open for writing still says
// it can write after its file was made read-only or immutable (chattr +i) or its folder was
// mounted read-only, and for root the permission bits stop nobody, while the write itself
// meets the file as it is now.
std::string WhyNotWritable(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    return SystemErrorText(errno);
}

} // namespace

Status CheckTablesWritable(const std::string& folder, const std::vector<std::string>& tables) {
    for (const std::string& name : tables) {
        ttable t("tCheck");
        t.SetDatabaseName(folder);
        t.SetTableName(name);
        t.SetReadOnly(false);
        const auto refused = [&](const std::string& why) {
            return Status(1, W1251("Таблица ") + name + W1251(" не може да бъде записвана: ") + why + ".");
        };
        const std::optional<std::filesystem::path> file = FindTableFile(t.TablePath());
        if (!file) return Status(1, W1251("Таблица ") + name + W1251(" липсва."));
        if (std::string why = WhyNotWritable(*file); !why.empty()) return refused(why);
        if (Status st = t.Open(); !st.ok()) return refused(st.message());
        // Columns of a type the engine does not write, or a file this process holds read-only
        // (it could not be written when it was opened).
        if (!t.CanModify()) return refused(W1251("таблицата е отворена само за четене"));
        t.Close();
    }
    return Status();
}

} // namespace qm
