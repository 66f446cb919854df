/*
 * Runs xclip as a separate program that holds the clipboard of a test's X session, and follows it
 * through the notes it writes to a file. The session must be started first; start() then hands
 * over the text and waits for the first note, and served() later works out the number of answered
 * requests from the newest one.
 */
#include "support/clipboardowner.h"

#include "support/desktopsession.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace vocalia::test {

QString startClipboardDesktop(DesktopSession &session)
{
    QString failure;
    if (DesktopSession::missingTools() || QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        failure = QStringLiteral("needs Xvfb, dbus-run-session and xclip");
    else
        failure = session.start();
    // The clipboard of the X server just started, not the offscreen one.
    qputenv("QT_QPA_PLATFORM", failure.isEmpty() ? "xcb" : "offscreen");
    return failure;
}

ClipboardOwner::~ClipboardOwner()
{
    quit();
}

bool ClipboardOwner::start(const QString &text)
{
    // Read here and not in the constructor, because the session knows its display only once it has
    // started.
    m_process.setProcessEnvironment(m_session.environment());
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(notesPath());
    m_process.start(QStringLiteral("xclip"),
                    {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-quiet")});
    if (!m_process.waitForStarted())
        return false;
    m_process.write(text.toUtf8());
    // xclip reads its input to the end before it takes the clipboard, so without this it would
    // wait for more text.
    m_process.closeWriteChannel();
    // xclip says so once it owns the clipboard.
    return QTest::qWaitFor([this] { return notes().contains("Waiting for selection request"); }, 10000);
}

bool ClipboardOwner::waitUntilFinished()
{
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(10000);
}

void ClipboardOwner::quit()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished();
}

int ClipboardOwner::served() const
{
    // It says "Waiting for selection request number N" before the Nth.
    static const QRegularExpression waiting(QStringLiteral("request number (\\d+)"));
    // With no note yet the result is 0. After "request number 3" the third is still awaited, so 2
    // have been served.
    int next = 1;
    for (auto it = waiting.globalMatch(QString::fromUtf8(notes())); it.hasNext();)
        next = it.next().captured(1).toInt();
    return next - 1;
}

QByteArray ClipboardOwner::notes() const
{
    QFile file(notesPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace vocalia::test
