#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vocalia::test {

// A self-hosted web chat of the test's own: The Lounge (an IRC web client
// from the npm registry, installed by install_webchat in scripts/common.sh)
// on 127.0.0.1 on a free port, with one user of its own who is signed in to
// an IRC server on 127.0.0.1 as nick and joined to channels. Its page opens
// signed in and with page notifications on (no sign-in form, no first-run
// prompt); the server stops with the test.
class WebChat
{
public:
    WebChat() = default;
    ~WebChat();
    WebChat(const WebChat &) = delete;
    WebChat &operator=(const WebChat &) = delete;

    // The installation: VOCALIA_WEBCHAT_DIR, else the build's webchat folder.
    static QString installPath();
    // Why it cannot run here (empty when it can): not installed, say.
    static QString missing();

    // Writes its set-up and starts it; waits until the page is served.
    // Empty when it is; otherwise why not. The user joins the channels in
    // their order after the page is up: wait for them on the IRC server.
    QString start(const QString &nick, quint16 ircPort, const QStringList &channels);
    void stop();
    bool running() const { return m_process.state() == QProcess::Running; }

    // The page a browser opens: it keeps the user's session and the page's
    // settings in the browser and goes on to the chat.
    QString pageUrl() const;
    // The chat's origin ("http://127.0.0.1:PORT").
    QString origin() const;
    quint16 port() const { return m_port; }
    // What the server wrote, for a test's failure message.
    QString log() const;

private:
    bool writeSetUp(const QString &nick, quint16 ircPort, const QStringList &channels);

    QTemporaryDir m_home;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace vocalia::test
