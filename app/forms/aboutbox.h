// `TAboutBox`, "За програмата": the program's name, version and the date of its file.
#pragma once

#include <QDialog>

#include <optional>
#include <string>

class QLabel;

namespace qm {

// "Дата " + the file's last-write date ("dd.mm.yyyy г.", the user's date separator) + " " +
// its time (" HH:nn:ss"); none when the file cannot be found.
std::optional<std::string> AboutDateLine(const std::string& path);

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // path: the program file to date; empty: the running executable.
    explicit TAboutBox(QWidget* parent = nullptr, const std::string& path = {});
    QLabel* DateLabel() const { return date_; }

private:
    QLabel* date_ = nullptr;
};

} // namespace qm
