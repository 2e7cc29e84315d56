// The backup ".BAK" of a map file, kept alike by the forest map and the cadastral map: a save
// keeps the previous file under a temporary of the backup's name ("LS9001.BAK~tmpk3Xq9Z",
// core/filehelpers.h) until the new map is in place and only then renames it to the backup,
// so that neither a failed save nor one cut short (the program killed, a power loss) loses
// the previous map. What a save cut short left is settled by the next open of the map and by
// its next save. Paths are UTF-8, warnings Windows-1251. Main thread only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qm {

// The map's name with the extension ".BAK".
std::filesystem::path MapBackupName(const std::string& fileName);

// The temporaries of the backup that saves cut short left beside the map. A temporary that
// is not the map (the map was replaced) becomes the backup, as that save would have made it,
// the latest of several; one that is the map itself or holds its bytes (the save ended
// before the map was replaced) goes, and the backup before stays. Nothing is touched while
// the map is missing or is the backup itself, and a temporary that cannot become the backup
// stays for the next try.
void SettleBackupTemporaries(const std::string& fileName);

// The previous file of one save of a map, kept for its backup.
class tmapbackup {
public:
    // Before the new file is written: the existing map (none is not an error) is kept under a
    // temporary of the backup, after what earlier saves left is settled; linked where the
    // folder allows it, else copied whole. One that cannot be kept adds "Не е направено
    // резервно копие" with the backup's name to warnings, and the save goes on without.
    tmapbackup(const std::string& fileName, std::vector<std::string>& warnings);
    // A save that did not put its map in place: the kept file goes, the backup stays.
    ~tmapbackup();
    tmapbackup(const tmapbackup&) = delete;
    tmapbackup& operator=(const tmapbackup&) = delete;

    // The new map is in place: the kept file becomes the backup (or, when it cannot, goes
    // with a warning).
    void Make();

private:
    std::string fileName_;
    std::filesystem::path kept_;
    std::vector<std::string>& warnings_;
};

} // namespace qm
