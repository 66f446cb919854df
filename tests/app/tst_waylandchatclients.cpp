// Vocalia as a native Wayland program on weston (its headless backend, with
// Xwayland), reading Konversation running natively on Wayland, which has no
// X11 window and is found by its frame on the accessibility bus, and Pidgin
// on Xwayland, found by its X11 window; each signed in to ngircd on
// 127.0.0.1, a buddy of the test's own talking to them, and what Vocalia
// spoke checked in its spoken-text log and in the recorded audio.
#include "platform/x11/x11windowsystem.h"
#include "sources/sourcelist.h"
#include "support/ircserver.h"
#include "support/pulseserver.h"
#include "support/realchatclients.h"
#include "support/vocaliarun.h"
#include "support/waylandleaks.h"
#include "support/westonsession.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QtTest>

#include <csignal>

using namespace vocalia;
using namespace vocalia::test;

Q_DECLARE_METATYPE(vocalia::test::RealChatClient::Kind)

namespace {

const QString Channel = QStringLiteral("#test");

// Whether any conversation of the client's windows shows text holding
// fragment (or, for an empty fragment, whether it shows any conversation),
// read as Vocalia on Wayland reads it.
bool shows(const QString &windowClass, const QString &fragment)
{
    X11WindowSystem windows(clientWindows());
    windows.findFramesToo();
    for (WindowHandle w = windows.findWindow(windowClass); w != NoWindow; w = windows.nextWindow(w)) {
        if (!windows.hasClass(w, windowClass))
            continue;
        for (const ConversationView &view : windows.conversationViews(w)) {
            if (fragment.isEmpty())
                return true;
            const int length = windows.textLength(view.control);
            if (length > 0 && windows.text(view.control, length + 1).contains(fragment))
                return true;
        }
    }
    return false;
}

// Whether Qt 5 programs (Konversation) can run natively on Wayland.
bool qt5WaylandPlatform()
{
    const QDir lib(QStringLiteral("/usr/lib"));
    for (const QString &arch : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (QFileInfo::exists(
                lib.filePath(arch + QStringLiteral("/qt5/plugins/platforms/libqwayland-generic.so"))))
            return true;
    }
    return false;
}

// Whether the client has a window on Xwayland, where the X11 side finds it.
bool hasX11Window(const QString &windowClass)
{
    return X11WindowSystem(clientWindows()).findWindow(windowClass) != NoWindow;
}

// The state letter /proc gives for a process ('T' when stopped).
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() ? line.at(close + 2) : char(0);
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(200);
    }
    return true;
}

} // namespace

class TestWaylandChatClients : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (const QString why = WestonSession::missing(); !why.isEmpty())
            QSKIP(qPrintable(why));
        if (IrcServer::missing())
            QSKIP("needs ngircd");
        if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                               QStringLiteral("/platforms/libqwayland-generic.so")))
            QSKIP("needs Qt 6's Wayland platform (qt6-wayland)");
        // One compositor for every case.
        const QString failure = m_session.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorString()));
        const QString irc = m_irc.start();
        QVERIFY2(irc.isEmpty(), qPrintable(irc));
    }

    void client_data()
    {
        QTest::addColumn<RealChatClient::Kind>("kind");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<bool>("onWayland");
        QTest::newRow("konversation, native Wayland")
            << RealChatClient::Kind::Konversation << "carol" << true;
        QTest::newRow("pidgin, Xwayland") << RealChatClient::Kind::Pidgin << "alice" << false;
    }

    // The client is found where it is (a native one only by its frame, an
    // X11 one by its window); what it showed at the start is not spoken, a
    // private word (a new view) and a channel message are, once each, and
    // heard.
    void client()
    {
        QFETCH(RealChatClient::Kind, kind);
        QFETCH(QString, nick);
        QFETCH(bool, onWayland);
        if (RealChatClient::missing(kind))
            QSKIP("the client is not installed");
        if (onWayland && !qt5WaylandPlatform())
            QSKIP("needs Qt 5's Wayland platform (qtwayland5)");
        IrcBot bob;
        QVERIFY(bob.connectAs(m_irc.port(), QStringLiteral("bob")));
        QVERIFY(bob.join(Channel));
        RealChatClient client(kind);
        if (onWayland)
            client.runOnWayland();
        startClient(client, nick);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(hasX11Window(client.windowClass()), !onWayland);
        bob.say(Channel, QStringLiteral("this is old news"));
        QVERIFY2(
            waitUntil([&] { return shows(client.windowClass(), QStringLiteral("this is old news")); }, 30000),
            "the client never showed the channel message");

        // The poll's tick would come only after a minute: what follows is
        // read because the client announced it.
        QProcessEnvironment wayland = m_session.environment();
        wayland.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        QTemporaryDir suppressions;
        QVERIFY(suppressQtWaylandLeaks(wayland, suppressions.path()));
        VocaliaRun vocalia(wayland, m_pulse, client.homePath());
        const QString started =
            vocalia.start(client.source(), {{QStringLiteral("MTimer"), QStringLiteral("60000")}});
        QVERIFY2(started.isEmpty(), qPrintable(started));
        QVERIFY2(waitUntil([&] { return vocalia.log().contains(QStringLiteral("Reading the conversation")); },
                           30000),
                 qPrintable(vocalia.log()));
        vocalia.startRecording();
        bob.say(nick, QStringLiteral("psst a private word"));
        QVERIFY2(waitUntil([&] { return vocalia.spoken().contains(QStringLiteral("PSST A PRIVATE WORD")); },
                           30000),
                 qPrintable(vocalia.log()));
        bob.say(Channel, QStringLiteral("hello wayland"));
        QVERIFY2(waitUntil([&] { return vocalia.spoken().contains(QStringLiteral("HELLO WAYLAND")); }, 30000),
                 qPrintable(vocalia.log()));
        // Heard, not only logged: until the last words have sounded.
        QVERIFY2(waitUntil([&] { return vocalia.heardSoFar() > 1 && vocalia.quietAtEnd() > 0.3; }, 30000),
                 qPrintable(QString::number(vocalia.heardSoFar())));
        const double audible = vocalia.stopRecording();
        QVERIFY2(audible > 1 && audible < 60, qPrintable(QString::number(audible)));
        const QStringList spoken = vocalia.spoken();
        QVERIFY2(!spoken.contains(QStringLiteral("THIS IS OLD NEWS")), qPrintable(vocalia.log()));
        for (const char *heard : {"PSST A PRIVATE WORD", "HELLO WAYLAND"})
            QVERIFY2(spoken.count(QString::fromLatin1(heard)) == 1, qPrintable(vocalia.log()));
        QVERIFY(vocalia.stop());
        readsOnAfterAHang(client, bob, wayland);
        bob.quit();
    }

private:
    // The client stops answering while the program polls: the program
    // answers meanwhile, reads on when the client wakes, and speaks nothing
    // the client showed before.
    void readsOnAfterAHang(RealChatClient &client, IrcBot &bob, const QProcessEnvironment &wayland)
    {
        VocaliaRun polling(wayland, m_pulse, client.homePath());
        const QString started =
            polling.start(client.source(), {{QStringLiteral("MTimer"), QStringLiteral("200")}});
        QVERIFY2(started.isEmpty(), qPrintable(started));
        QVERIFY2(waitUntil([&] { return polling.log().contains(QStringLiteral("Reading the conversation")); },
                           30000),
                 qPrintable(polling.log()));
        QCOMPARE(::kill(static_cast<pid_t>(client.pid()), SIGSTOP), 0);
        QVERIFY(waitUntil([&] { return processState(client.pid()) == 'T'; }, 10000));
        // The program answers at once meanwhile, as always.
        QProcess say;
        say.setProcessEnvironment(wayland);
        say.start(QStringLiteral(VOCALIA_BIN_DIR "/vocalia"),
                  {QStringLiteral("--say"), QStringLiteral("still here")});
        QVERIFY(say.waitForFinished(30000) && say.exitCode() == 0);
        const bool answered =
            waitUntil([&] { return polling.spoken().contains(QStringLiteral("STILL HERE")); }, 10000);
        bob.say(Channel, QStringLiteral("after the pause"));
        QCOMPARE(::kill(static_cast<pid_t>(client.pid()), SIGCONT), 0);
        QVERIFY2(answered, qPrintable(polling.log()));
        QVERIFY2(
            waitUntil([&] { return polling.spoken().contains(QStringLiteral("AFTER THE PAUSE")); }, 30000),
            qPrintable(polling.log()));
        const QStringList spoken = polling.spoken();
        QCOMPARE(spoken.count(QStringLiteral("AFTER THE PAUSE")), 1);
        for (const char *old : {"THIS IS OLD NEWS", "PSST A PRIVATE WORD", "HELLO WAYLAND"})
            QVERIFY2(!spoken.contains(QString::fromLatin1(old)), qPrintable(polling.log()));
        QVERIFY(polling.stop());
    }

    // Starts the client and waits until it is in the channel and its
    // conversations can be read. A Qt 5 program started after the
    // accessibility bus sometimes misses it; it is started again then.
    void startClient(RealChatClient &client, const QString &nick)
    {
        IrcBot watcher;
        QVERIFY(watcher.connectAs(m_irc.port(), QStringLiteral("watcher")));
        for (int attempt = 1;; ++attempt) {
            QVERIFY(client.start(nick, m_irc.port(), Channel, m_session.environment()));
            QVERIFY2(watcher.waitForMember(Channel, nick, 60000), "the client never joined the channel");
            QVERIFY(m_session.turnAccessibilityOn());
            if (waitUntil([&] { return shows(client.windowClass(), QString()); }, 20000))
                break;
            QVERIFY2(attempt < 3, "the client's conversations never appeared on the accessibility bus");
            client.stop();
            QVERIFY(waitUntil([&] { return !watcher.waitForMember(Channel, nick, 1000); }, 30000));
        }
        watcher.quit();
    }

    WestonSession m_session;
    PulseServer m_pulse;
    IrcServer m_irc;
};

QTEST_GUILESS_MAIN(TestWaylandChatClients)
#include "tst_waylandchatclients.moc"
