// Opening a file in the program the desktop associates with its type, as the Windows
// shell's "Open" verb did: `xdg-mime query filetype`, `xdg-mime query default`, then
// `xdg-open` started detached. The commands go through a runner that tests replace with
// a scripted one. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// How a command ended: its exit status (-1 when it could not be started) and its output.
struct tcommandresult {
    int Status = -1;
    std::string Output;
};

class tcommandrunner {
public:
    virtual ~tcommandrunner() = default;
    // Runs argv (argv[0] looked up in PATH), waits for it and collects its standard output.
    virtual tcommandresult Run(const std::vector<std::string>& argv) = 0;
    // Starts argv without waiting for it; false when it could not be started.
    virtual bool Start(const std::vector<std::string>& argv) = 0;
};

// Installs the runner the launcher uses (not owned; none: the process runner) and returns
// the one it replaces.
tcommandrunner* SetCommandRunner(tcommandrunner* runner);
// The runner in use (the installed one, else the process runner).
tcommandrunner& CurrentCommandRunner();

enum class tlaunchoutcome {
    Opened,
    NoLauncher,    // xdg-utils are not installed
    NoApplication, // no program is associated with the file's type
    Failed,        // anything else; Message says what
};

struct tlaunchresult {
    tlaunchoutcome Outcome = tlaunchoutcome::Failed;
    std::string Message; // Windows-1251; set for Failed
};

// Opens the file (UTF-8 path) in its associated program. The file is never touched.
tlaunchresult LaunchAssociated(const std::string& path);

// LaunchAssociated, telling the user when it did not open: missingMessage (Windows-1251)
// when there is no launcher or no associated program, otherwise the failure's text
// (ShowMsgOk both). Returns whether the file was handed to its program.
bool OpenAssociated(const std::string& path, std::string_view missingMessage);

} // namespace qm
