#include "cadastre/workingcopy.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/projectcopy.h"
#include "map/cadastre/afilecs.h"
#include "map/forest/afile.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace qm {

std::string ProjectStatusFilter(bool tested, bool accepted, bool working) {
    if (tested && accepted && working) return {};
    if (!tested && !accepted && !working) return "STATUS>3";
    std::string expr;
    if (tested) expr = "STATUS=0";
    if (accepted) expr += expr.empty() ? "STATUS=1" : " or STATUS=1";
    if (working) expr += expr.empty() ? "STATUS=2" : " or STATUS=2";
    return expr;
}

std::string WorkingFolderOf(const std::string& mapFile) {
    fs::path folder = fs::path(mapFile).parent_path();
    std::string text = folder.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    // An existing working folder in another case is the one: a second beside it would split
    // the working project.
    return FindFileNoCase(text + "_RAB").value_or(text + "_RAB");
}

Result<tworkingcopy> MakeWorkingCopy(tafile& document, const std::function<bool()>& askReplace) {
    tworkingcopy out;
    const fs::path map(document.FileName);
    const fs::path project = map.parent_path();
    const fs::path work(WorkingFolderOf(document.FileName));
    std::error_code ec;
    const bool replacing = fs::exists(work, ec);
    if (replacing) {
        // A folder of that name that holds no map is not replaced: it may be the user's own.
        if (!FileExistsFind((work / map.filename()).string()))
            return Status(1, W1251("Работната папка ") + MessageName(work.string()) + W1251(" не съдържа картата ") +
                                 MessageName(map.filename().string()) + W1251(". Работният проект не е създаден."));
        if (!askReplace || !askReplace()) return out;
    } else if (!fs::create_directories(work, ec) || ec) {
        return Status(1, W1251("Папката ") + MessageName(work.string()) + W1251(" не може да бъде създадена."));
    }
    std::vector<std::string> failed;
    Status copied = CopyProjectFiles(project.string() + "/", work.string() + "/", &failed);
    if (!copied.ok()) {
        // A folder left behind without the map would make every later try do nothing.
        if (!replacing) fs::remove(work, ec);
        return Status(copied.code(), copied.message() + (replacing ? W1251(" Работният проект е оставен както беше.")
                                                                   : W1251(" Работният проект не е създаден.")));
    }

    out.oldFileName = document.FileName;
    document.SetFileName((work / map.filename()).string());
    if (auto* set = dynamic_cast<tafilecs*>(document.CadFiles.get())) {
        // Only maps whose files were copied move; the others stay where they are.
        std::vector<tafilec*> moving;
        for (int32_t i = 0; i < set->Count(); ++i) {
            tafilec* cad = set->Item(i);
            const fs::path file(cad->FileName);
            if (file.parent_path().lexically_normal() == project.lexically_normal() &&
                IsProjectFileName(file.filename().string()) && fs::exists(work / file.filename(), ec))
                moving.push_back(cad);
        }
        for (tafilec* cad : moving) {
            set->Docs.Delete(cad);
            cad->FileName = (work / fs::path(cad->FileName).filename()).string();
            if (!set->Insert(cad)) {
                // A map of that name was attached already: keep the old path rather than lose it.
                cad->FileName = (project / fs::path(cad->FileName).filename()).string();
                (void)set->Insert(cad);
                continue;
            }
            out.movedMaps.push_back(cad->FileName);
        }
    }
    out.made = true;
    return out;
}

} // namespace qm
