#include "platform/dataset/writablecheck.h"

#include "platform/dataset/datasettable.h"

#include "core/codepage.h"

namespace qm {

Status CheckTablesWritable(const std::string& folder, const std::vector<std::string>& tables) {
    for (const std::string& name : tables) {
        ttable t("tCheck");
        t.SetDatabaseName(folder);
        t.SetTableName(name);
        t.SetReadOnly(false);
        Status st = t.Open();
        if (!st.ok() || !t.CanModify())
            return Status(1, W1251("Таблица ") + name + W1251(" липсва или не може да бъде записвана."));
        t.Close();
    }
    return Status();
}

} // namespace qm
