#pragma once

#include "base/userprompts.h"

class QWidget;

namespace vocalia {

// Message boxes and dialogs on the desktop, each also written to the
// transcript when one is kept.
class QtPrompts : public UserPrompts
{
public:
    explicit QtPrompts(QWidget *parentWindow = nullptr) : m_parent(parentWindow) {}
    void setParentWindow(QWidget *parentWindow) { m_parent = parentWindow; }

    void showMessage(const QString &text, Icon icon) override;
    QString askText(const QString &prompt, const QString &title, const QString &defaultText) override;
    QString askFileToOpen(const QString &title, const QString &filter) override;

private:
    QWidget *m_parent;
};

} // namespace vocalia
