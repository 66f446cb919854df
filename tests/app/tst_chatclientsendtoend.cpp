// Vocalia reading the chat clients people run, as Debian packages them:
// Pidgin and Konversation signed in to a real IRC server on 127.0.0.1, a
// buddy of the test's own talking to them, and what Vocalia spoke checked in
// its spoken-text log and in the recorded audio.
#include "platform/x11/x11windowsystem.h"
#include "sources/sourcelist.h"
#include "support/desktopsession.h"
#include "support/ircserver.h"
#include "support/pulseserver.h"
#include "support/realchatclients.h"
#include "support/vocaliarun.h"
#include "support/windowmanager.h"

#include <QProcess>
#include <QtTest>

#include <csignal>

using namespace vocalia;
using namespace vocalia::test;

Q_DECLARE_METATYPE(vocalia::test::RealChatClient::Kind)

namespace {

const QString Channel = QStringLiteral("#test");

// Whether any conversation of the client's windows shows text holding
// fragment (or, for an empty fragment, whether it shows any conversation),
// read as Vocalia reads it.
bool shows(const QString &windowClass, const QString &fragment)
{
    X11WindowSystem windows(clientWindows());
    for (WindowHandle w = windows.findWindow(windowClass); w != NoWindow; w = windows.nextWindow(w)) {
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

class TestChatClientsEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (DesktopSession::missingTools() || IrcServer::missing())
            QSKIP("needs Xvfb, dbus-daemon and ngircd");
        const QString failure = m_session.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorString()));
        const QString irc = m_irc.start();
        QVERIFY2(irc.isEmpty(), qPrintable(irc));
        // A window manager, as on a user's desktop: windows get activated
        // and take the keys typed into them.
        const QString wm = m_wm.start(m_session.environment());
        QVERIFY2(wm.isEmpty(), qPrintable(wm));
    }

    void client_data()
    {
        QTest::addColumn<RealChatClient::Kind>("kind");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("joined"); // how the client announces someone coming in
        // Konversation first: a Qt 5 program joins the accessibility bus
        // reliably only when it is running before the bus starts.
        QTest::newRow("konversation") << RealChatClient::Kind::Konversation << "carol"
                                      << "DAVE HAS JOINED THIS CHANNEL.";
        QTest::newRow("pidgin") << RealChatClient::Kind::Pidgin << "alice"
                                << "DAVE ENTERED THE ROOM.";
    }

    // What was there at the start is not spoken; a private message (a new
    // tab or view), a channel message in a view not shown and "/me" are
    // spoken and heard, the user's own line and someone joining are not.
    // With announcements on, joining is spoken. A client that hangs leaves
    // Vocalia answering; a burst of lines is spoken line by line, once; a
    // client that quits leaves Vocalia running.
    void client()
    {
        QFETCH(RealChatClient::Kind, kind);
        QFETCH(QString, nick);
        QFETCH(QString, joined);
        if (RealChatClient::missing(kind))
            QSKIP("the client is not installed");
        IrcBot bob;
        QVERIFY(bob.connectAs(m_irc.port(), QStringLiteral("bob")));
        QVERIFY(bob.join(Channel));

        RealChatClient client(kind);
        startClient(client, nick);
        if (QTest::currentTestFailed())
            return;
        bob.say(Channel, QStringLiteral("this is old news"));
        QVERIFY2(
            waitUntil([&] { return shows(client.windowClass(), QStringLiteral("this is old news")); }, 30000),
            "the client never showed the channel message");

        // The poll's tick would come only after a minute: everything below
        // is read because the client announced it.
        VocaliaRun vocalia(m_session.environment(), m_pulse, client.homePath());
        startReading(vocalia, client, {{QStringLiteral("MTimer"), QStringLiteral("60000")}});
        if (QTest::currentTestFailed())
            return;
        m_session.screenshot(
            QStringLiteral("chat-%1-started.png").arg(QString::fromLatin1(QTest::currentDataTag())));
        vocalia.startRecording();
        IrcBot dave;
        speaksWhatArrives(vocalia, client, bob, dave, nick, joined);
        if (QTest::currentTestFailed())
            return;
        readsOnAfterAHang(vocalia, client, bob);
        if (QTest::currentTestFailed())
            return;
        // A bot of its own for the burst, in the channel to the end.
        IrcBot fred;
        speaksABurstOnce(vocalia, fred);
        if (QTest::currentTestFailed())
            return;
        const double audible = vocalia.stopRecording();
        QVERIFY2(audible > 1 && audible < 180, qPrintable(QString::number(audible)));
        QVERIFY(vocalia.stop());

        // Announcements on: someone coming in is spoken.
        VocaliaRun announcing(m_session.environment(), m_pulse, client.homePath());
        startReading(announcing, client,
                     {{QStringLiteral("MTimer"), QStringLiteral("100")}, {QStringLiteral("Announce"), "1"}});
        if (QTest::currentTestFailed())
            return;
        dave.quit();
        IrcBot dave2;
        QVERIFY(dave2.connectAs(m_irc.port(), QStringLiteral("dave")));
        QVERIFY(dave2.join(Channel));
        QVERIFY2(waitUntil([&] { return announcing.spoken().contains(joined); }, 30000),
                 qPrintable(announcing.log()));

        // The client quits; Vocalia runs on and closes cleanly.
        client.stop();
        QTest::qWait(1000);
        QVERIFY(announcing.running());
        QVERIFY(announcing.stop());
        bob.quit();
        dave2.quit();
    }

    // Pidgin without the bridge to the accessibility bus: Vocalia says once
    // what to turn on, however many passes find its window.
    void clientNotOnTheAccessibilityBus()
    {
        if (RealChatClient::missing(RealChatClient::Kind::Pidgin))
            QSKIP("pidgin is not installed");
        RealChatClient client(RealChatClient::Kind::Pidgin);
        QVERIFY(client.start(QStringLiteral("erin"), m_irc.port(), Channel, m_session.environment(), false));
        IrcBot watcher;
        QVERIFY(watcher.connectAs(m_irc.port(), QStringLiteral("watcher")));
        QVERIFY2(watcher.waitForMember(Channel, QStringLiteral("erin")),
                 "the client never joined the channel");
        VocaliaRun vocalia(m_session.environment(), m_pulse, client.homePath());
        const QString started =
            vocalia.start(client.source(), {{QStringLiteral("MTimer"), QStringLiteral("100")}});
        QVERIFY2(started.isEmpty(), qPrintable(started));
        const QString advice = QStringLiteral("GTK_MODULES=gail:atk-bridge");
        QVERIFY2(waitUntil([&] { return vocalia.log().contains(advice); }, 30000), qPrintable(vocalia.log()));
        QTest::qWait(2000); // twenty more passes
        QCOMPARE(vocalia.log().count(advice), 1);
        for (const char *package : {"libatk-adaptor", "libgail-common"})
            QVERIFY2(vocalia.log().contains(QLatin1String(package)), package);
        QVERIFY(vocalia.running());
        QVERIFY(vocalia.stop());
        watcher.quit();
    }

private:
    // Starts Vocalia reading the client's source and waits until its first
    // pass has seen the channel.
    void startReading(VocaliaRun &vocalia, const RealChatClient &client, const VocaliaRun::Settings &settings)
    {
        const QString started = vocalia.start(client.source(), settings);
        QVERIFY2(started.isEmpty(), qPrintable(started));
        QVERIFY2(waitUntil([&] { return vocalia.log().contains(QStringLiteral("Reading the conversation")); },
                           30000),
                 qPrintable(vocalia.log()));
    }

    // A private word, a channel message and "/me" are spoken once; the
    // old news, the user's own line and dave joining are not.
    void speaksWhatArrives(VocaliaRun &vocalia, RealChatClient &client, IrcBot &bob, IrcBot &dave,
                           const QString &nick, const QString &joined)
    {
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        bob.say(nick, QStringLiteral("psst a private word"));
        QVERIFY2(waitUntil([&] { return vocalia.spoken().contains(QStringLiteral("PSST A PRIVATE WORD")); },
                           30000),
                 qPrintable(vocalia.log()));
        bob.say(Channel, QStringLiteral("hello channel"));
        bob.act(Channel, QStringLiteral("waves"));
        QVERIFY(typeInto(client, QStringLiteral("my own line")));
        m_session.screenshot(QStringLiteral("chat-%1-typed.png").arg(tag));
        QVERIFY2(bob.waitFor(QStringLiteral("my own line")),
                 "the client's own line never reached the server");
        QVERIFY(dave.connectAs(m_irc.port(), QStringLiteral("dave")));
        QVERIFY(dave.join(Channel));
        bob.say(Channel, QStringLiteral("last words"));
        QVERIFY2(waitUntil([&] { return vocalia.spoken().contains(QStringLiteral("LAST WORDS")); }, 30000),
                 qPrintable(vocalia.log()));
        m_session.screenshot(QStringLiteral("chat-%1-spoken.png").arg(tag));
        const QStringList spoken = vocalia.spoken();
        for (const char *heard : {"HELLO CHANNEL", "BOB WAVES"})
            QVERIFY2(spoken.count(QString::fromLatin1(heard)) == 1, qPrintable(vocalia.log()));
        for (const char *notHeard : {"THIS IS OLD NEWS", "MY OWN LINE"})
            QVERIFY2(!spoken.contains(QString::fromLatin1(notHeard)), qPrintable(vocalia.log()));
        QVERIFY2(!spoken.contains(joined), qPrintable(vocalia.log()));
        QCOMPARE(spoken.count(QStringLiteral("PSST A PRIVATE WORD")), 1);
    }

    // The client stops answering: Vocalia still answers its keys at once
    // (F5 repeats the last text), and reads on when it wakes.
    void readsOnAfterAHang(VocaliaRun &vocalia, const RealChatClient &client, IrcBot &bob)
    {
        ::kill(static_cast<pid_t>(client.pid()), SIGSTOP);
        QTest::qWait(500);
        const qsizetype before = vocalia.spoken().size();
        QVERIFY2(vocalia.pressKey(QStringLiteral("F5")), "xdotool could not reach the main window");
        QVERIFY2(waitUntil([&] { return vocalia.spoken().size() > before; }, 10000),
                 qPrintable(vocalia.log()));
        ::kill(static_cast<pid_t>(client.pid()), SIGCONT);
        bob.say(Channel, QStringLiteral("after the pause"));
        QVERIFY2(
            waitUntil([&] { return vocalia.spoken().contains(QStringLiteral("AFTER THE PAUSE")); }, 30000),
            qPrintable(vocalia.log()));
        QCOMPARE(vocalia.spoken().count(QStringLiteral("HELLO CHANNEL")), 1);
    }

    // A burst (the server lets it through a few lines a second, the client
    // shows them as they come): every line is spoken once. The server holds
    // a flooding connection back, quitting too: a bot of its own, so that
    // bob's name is free for the next client.
    void speaksABurstOnce(VocaliaRun &vocalia, IrcBot &fred)
    {
        QVERIFY(fred.connectAs(m_irc.port(), QStringLiteral("fred")));
        QVERIFY(fred.join(Channel));
        constexpr int BurstLines = 40;
        for (int i = 1; i <= BurstLines; ++i)
            fred.say(Channel, QStringLiteral("burst %1").arg(i));
        const QString lastOfBurst = QStringLiteral("BURST %1").arg(BurstLines);
        QVERIFY2(waitUntil([&] { return vocalia.spoken().contains(lastOfBurst); }, 120000),
                 qPrintable(vocalia.log()));
        const QStringList afterBurst = vocalia.spoken();
        for (int i = 1; i <= BurstLines; ++i)
            QVERIFY2(afterBurst.count(QStringLiteral("BURST %1").arg(i)) == 1, qPrintable(vocalia.log()));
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

    // Types a line into the conversation the client's window shows and
    // sends it (Pidgin's buddy list window is of the same class: its
    // conversation window is told by its title).
    bool typeInto(RealChatClient &client, const QString &text)
    {
        const QStringList window =
            client.windowClass() == u"Pidgin"
                ? QStringList{QStringLiteral("--name"), QStringLiteral("^(#test|bob)$")}
                : QStringList{QStringLiteral("--class"), client.windowClass()};
        // "type" takes every argument after it as text: Return is a run of its own.
        for (const QStringList &keys :
             {QStringList{QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text},
              QStringList{QStringLiteral("key"), QStringLiteral("Return")}}) {
            QProcess xdotool;
            xdotool.setProcessEnvironment(client.environment());
            xdotool.setProcessChannelMode(QProcess::ForwardedChannels);
            xdotool.start(QStringLiteral("xdotool"),
                          QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + window +
                              QStringList{QStringLiteral("windowactivate"), QStringLiteral("--sync")} + keys);
            if (!xdotool.waitForFinished(30000) || xdotool.exitCode() != 0)
                return false;
        }
        return true;
    }

    DesktopSession m_session;
    PulseServer m_pulse;
    IrcServer m_irc;
    WindowManager m_wm;
};

QTEST_GUILESS_MAIN(TestChatClientsEndToEnd)
#include "tst_chatclientsendtoend.moc"
