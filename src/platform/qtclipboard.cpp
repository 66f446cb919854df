#include "platform/qtclipboard.h"

#include "base/logcategories.h"
#include "base/transcript.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vocalia {

namespace {

// Without a GUI application there is no clipboard to read: it then reads as
// holding no text.
QClipboard *systemClipboard()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                         : nullptr;
}

} // namespace

QtClipboard::QtClipboard(std::function<bool()> holderAnswers) : m_holderAnswers(std::move(holderAnswers))
{
    if (QClipboard *clipboard = systemClipboard()) {
        m_changed = QObject::connect(clipboard, &QClipboard::changed, [this](QClipboard::Mode mode) {
            if (mode != QClipboard::Clipboard)
                return;
            m_text.reset();
            m_askAgain.reset();
            if (m_changedHandler)
                m_changedHandler();
        });
    }
}

bool QtClipboard::watchChanges(std::function<void()> changed)
{
    m_changedHandler = std::move(changed);
    return bool(m_changed);
}

QtClipboard::~QtClipboard()
{
    QObject::disconnect(m_changed);
}

QString QtClipboard::text() const
{
    QClipboard *clipboard = systemClipboard();
    if (!clipboard)
        return QString();
    // Without the change reports nothing read can be trusted to stay.
    if (!m_changed)
        return fetch();
    if (m_askAgain && m_askAgain->hasExpired())
        m_text.reset();
    if (!m_text)
        m_text = fetch();
    return *m_text;
}

QString QtClipboard::fetch() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // What this program holds Qt answers itself; it could not answer the
    // check while this waits.
    if (clipboard->ownsClipboard() || !m_holderAnswers || m_holderAnswers()) {
        m_askAgain.reset();
        return clipboard->text(QClipboard::Clipboard);
    }
    if (!m_askAgain) {
        const QString note =
            QStringLiteral("The program holding the clipboard does not answer; what it holds is "
                           "not read, and it is asked again every %1 seconds.")
                .arg(QuietSeconds);
        qCWarning(logging::clipboard, "%s", qPrintable(note));
        Transcript::instance().note(note);
    }
    m_askAgain = QDeadlineTimer(QuietSeconds * 1000);
    return QString();
}

void QtClipboard::clear()
{
    m_text.reset();
    m_askAgain.reset();
    if (QClipboard *clipboard = systemClipboard())
        clipboard->clear(QClipboard::Clipboard);
}

} // namespace vocalia
