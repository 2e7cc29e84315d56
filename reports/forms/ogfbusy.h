// The busy window of the statistical forms: "Подготовка на данните" with the elapsed time
// and the sweeping bar, shown while a form fills its table.
#pragma once

class QWidget;

namespace qm {

// Points the forms' busy hooks (reports/ogf236.h) at a busy window over parent.
void InstallOgfBusyWindow(QWidget* parent);

} // namespace qm
