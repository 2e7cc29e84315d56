/*
 * Shows one of two progress forms, blocking input to the application's other windows, until the
 * caller destroys the returned object.
 */
#include "app/forms/operationprogress.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace qm {

namespace {

template <class Form> class tmodalprogress : public Form {
public:
    explicit tmodalprogress(QWidget* owner) : Form(owner), previous_(QApplication::activeWindow()) {}
    // Hiding comes first, since a visible modal form would still block the window activated next.
    // The QPointer reads null if that window was deleted meanwhile; the parent then takes its
    // place.
    ~tmodalprogress() override {
        this->hide();
        QWidget* back = previous_ ? previous_.data() : this->parentWidget();
        if (back && back->isVisible()) back->activateWindow();
    }

private:
    QPointer<QWidget> previous_;
};

} // namespace

std::unique_ptr<Tformprogressbar> ShowOperationProgress(QWidget* owner, std::string_view caption, bool lines) {
    QWidget* parent = owner ? owner->window() : nullptr;
    std::unique_ptr<Tformprogressbar> progress;
    if (lines)
        progress = std::make_unique<tmodalprogress<Tformprogressbar1>>(parent);
    else
        progress = std::make_unique<tmodalprogress<Tformprogressbar>>(parent);
    progress->SetCaption(caption);
    // Modality must be set before show(), as changing it on a visible window has no effect.
    progress->setWindowModality(Qt::ApplicationModal);
    progress->show();
    return progress;
}

} // namespace qm
