#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace vocalia::test {

class DesktopSession;

// For a test or benchmark of the X clipboard, in main() before the
// application is made: starts the session and checks that xclip is there.
// Empty when all is ready, and the application made next works on the
// session's X server; otherwise why not, and the application made next is
// an offscreen one.
QString startClipboardDesktop(DesktopSession &session);

// xclip owning the session's clipboard with a text until it is ended or
// another program takes the clipboard. Its notes (one before each request it
// serves) go to a file, so that it never stops on a full pipe however often
// it is asked.
class ClipboardOwner
{
public:
    explicit ClipboardOwner(const DesktopSession &session) : m_session(session) {}
    ~ClipboardOwner();
    ClipboardOwner(const ClipboardOwner &) = delete;
    ClipboardOwner &operator=(const ClipboardOwner &) = delete;

    // Starts xclip with the text; true once it owns the clipboard.
    bool start(const QString &text);
    // xclip ends when another program takes the clipboard.
    bool waitUntilFinished();
    void quit();
    // How many requests for the text it has answered so far.
    int served() const;

private:
    QString notesPath() const { return m_dir.filePath(QStringLiteral("xclip-notes")); }
    QByteArray notes() const;

    const DesktopSession &m_session;
    QTemporaryDir m_dir;
    QProcess m_process;
};

} // namespace vocalia::test
