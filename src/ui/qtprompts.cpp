#include "ui/qtprompts.h"

#include "base/transcript.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

namespace vocalia {

void QtPrompts::showMessage(const QString &text, Icon icon)
{
    Transcript::instance().message(text);
    const QMessageBox::Icon shown = icon == Icon::Critical      ? QMessageBox::Critical
                                    : icon == Icon::Exclamation ? QMessageBox::Warning
                                                                : QMessageBox::Information;
    QMessageBox box(shown, QStringLiteral("Vocalia!"), text, QMessageBox::Ok, m_parent);
    // On a virtual display nobody can press OK: the message has gone to the
    // terminal, so it closes by itself after a while.
    if (qEnvironmentVariableIsSet("VOCALIA_HEADLESS"))
        QTimer::singleShot(5000, &box, &QMessageBox::accept);
    // A wait the user sees: what asked for the message goes on once it is
    // answered.
    box.exec();
}

QString QtPrompts::askText(const QString &prompt, const QString &title, const QString &defaultText)
{
    Transcript::instance().message(prompt);
    return QInputDialog::getText(m_parent, title, prompt, QLineEdit::Normal, defaultText);
}

QString QtPrompts::askFileToOpen(const QString &title, const QString &filter)
{
    return QFileDialog::getOpenFileName(m_parent, title, QString(), filter);
}

} // namespace vocalia
