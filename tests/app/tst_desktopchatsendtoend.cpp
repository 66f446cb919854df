// Vocalia reading desktop chat programs as Debian packages them, through
// "Any chat program": Polari and irssi in an xfce4-terminal signed in to
// ngircd on 127.0.0.1, Gajim signed in to prosody on 127.0.0.1, someone of
// the test's own writing to them, and what Vocalia spoke checked in its
// spoken-text log and in the recorded audio.
#include "support/accessibletree.h"
#include "support/desktopchatclient.h"
#include "support/desktopsession.h"
#include "support/ircserver.h"
#include "support/pulseserver.h"
#include "support/vocaliarun.h"
#include "support/windowmanager.h"
#include "support/xmppserver.h"

#include <QtTest>

#include <algorithm>

using namespace vocalia;
using namespace vocalia::test;

Q_DECLARE_METATYPE(vocalia::test::DesktopChatClient::Kind)

namespace {

const QString Channel = QStringLiteral("#test");
const QString BuddyPassword = QStringLiteral("bob-secret");
const QString UserPassword = QStringLiteral("user-secret");

// Whether a spoken text holds fragment (the sender's announcement comes
// before the message in the same text).
bool anySpokenHolds(const QStringList &spoken, const QString &fragment)
{
    return std::any_of(spoken.begin(), spoken.end(), [&](const QString &s) { return s.contains(fragment); });
}

// Bob, who writes to the user: on IRC in the channel, or on XMPP to the
// user's address. He also sees what the user sends.
class Buddy
{
public:
    bool signIn(DesktopChatClient::Kind kind, quint16 ircPort, quint16 xmppPort)
    {
        m_onIrc = DesktopChatClient::onIrc(kind);
        if (m_onIrc)
            return m_irc.connectAs(ircPort, QStringLiteral("bob")) && m_irc.join(Channel);
        return m_xmpp.signIn(xmppPort, QStringLiteral("bob"), BuddyPassword);
    }
    void say(const QString &to, const QString &text)
    {
        if (m_onIrc)
            m_irc.say(Channel, text);
        else
            m_xmpp.say(to, text);
    }
    bool waitFor(const QString &text) { return m_onIrc ? m_irc.waitFor(text) : m_xmpp.waitFor(text); }
    IrcBot &irc() { return m_irc; }
    XmppBuddy &xmpp() { return m_xmpp; }
    void leave()
    {
        m_irc.quit();
        m_xmpp.signOut();
    }

private:
    bool m_onIrc = true;
    IrcBot m_irc;
    XmppBuddy m_xmpp;
};

} // namespace

class TestDesktopChatsEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (DesktopSession::missingTools() || IrcServer::missing() || XmppServer::missing())
            QSKIP("needs Xvfb, dbus-daemon, ngircd and prosody");
        const QString failure = m_session.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorString()));
        const QString irc = m_irc.start();
        QVERIFY2(irc.isEmpty(), qPrintable(irc));
        QVERIFY(m_xmpp.addUser(QStringLiteral("bob"), BuddyPassword));
        QVERIFY(m_xmpp.addUser(QStringLiteral("alice"), UserPassword));
        const QString xmpp = m_xmpp.start();
        QVERIFY2(xmpp.isEmpty(), qPrintable(xmpp));
        // Accessibility on before the programs start, as on a desktop with
        // a screen reader: GTK reads it when it starts.
        QVERIFY(m_session.turnAccessibilityOn());
        // A window manager: the window typed into is brought to the front.
        const QString wm = m_wm.start(m_session.environment());
        QVERIFY2(wm.isEmpty(), qPrintable(wm));
    }

    void client_data()
    {
        QTest::addColumn<DesktopChatClient::Kind>("kind");
        QTest::addColumn<QString>("nick");
        QTest::newRow("polari") << DesktopChatClient::Kind::Polari << "polly";
        QTest::newRow("irssi") << DesktopChatClient::Kind::Irssi << "ivan";
        QTest::newRow("gajim") << DesktopChatClient::Kind::Gajim << "alice";
    }

    // What the program showed before Vocalia first saw it is not spoken; a
    // line from bob is spoken once, named as his, and heard; the user's own
    // line is not spoken.
    void client()
    {
        QFETCH(DesktopChatClient::Kind, kind);
        QFETCH(QString, nick);
        if (DesktopChatClient::missing(kind))
            QSKIP("the program is not installed");
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        Buddy bob;
        QVERIFY(bob.signIn(kind, m_irc.port(), m_xmpp.port()));
        DesktopChatClient client(kind);
        startClient(client, bob, nick);
        if (QTest::currentTestFailed())
            return;
        // Someone else's chatter was there before Vocalia: on IRC carol's,
        // so that bob's first line comes with his name as a new speaker's.
        const QString user = XmppServer::jid(nick);
        IrcBot carol;
        if (DesktopChatClient::onIrc(kind)) {
            QVERIFY(carol.connectAs(m_irc.port(), QStringLiteral("carol")));
            QVERIFY(carol.join(Channel));
            carol.say(Channel, QStringLiteral("this is old news"));
        } else {
            bob.say(user, QStringLiteral("this is old news"));
        }
        QTRY_VERIFY2_WITH_TIMEOUT(accessibleTextShows(client.busName(), QStringLiteral("this is old news")),
                                  "the program never showed the first line", 30000);

        VocaliaRun vocalia(m_session.environment(), m_pulse, client.homePath());
        // Its debug messages say when it has first seen the program.
        vocalia.setArguments({QStringLiteral("--verbose")});
        vocalia.keepErrorOutput();
        const QString started = vocalia.start(QStringLiteral("Any chat program"),
                                              {{QStringLiteral("ChatApps"), client.busName()},
                                               {QStringLiteral("MyNames"), nick},
                                               {QStringLiteral("AnnounceSender"), QStringLiteral("2")}});
        QVERIFY2(started.isEmpty(), qPrintable(started));
        vocalia.startRecording();
        const QString walked = QStringLiteral("chat watch: %1 walked").arg(client.busName());
        QTRY_VERIFY2_WITH_TIMEOUT(vocalia.errorOutput().contains(walked), qPrintable(vocalia.errorOutput()),
                                  30000);

        bob.say(user, QStringLiteral("hello from bob"));
        // Known faults of the chat watch, marked so that their fix shows
        // here as an unexpected pass.
        QEXPECT_FAIL("polari",
                     "the watch tells Polari's line that was there when it first saw the room (carol's), "
                     "and not bob's line after it",
                     Abort);
        QEXPECT_FAIL("gajim",
                     "the watch takes the time label of Gajim's chat list row (\"Just now\") for the sender",
                     Abort);
        QTRY_VERIFY2_WITH_TIMEOUT(vocalia.spoken().contains(QStringLiteral("BOB SAYS, HELLO FROM BOB")),
                                  qPrintable(vocalia.log()), 20000);
        QVERIFY2(client.typeLine(QStringLiteral("my own line")), "xdotool could not type into the program");
        QVERIFY2(bob.waitFor(QStringLiteral("my own line")), "the user's own line never reached bob");
        bob.say(user, QStringLiteral("last words"));
        QTRY_VERIFY2_WITH_TIMEOUT(vocalia.spoken().contains(QStringLiteral("BOB SAYS, LAST WORDS")),
                                  qPrintable(vocalia.log()), 20000);
        m_session.screenshot(QStringLiteral("desktopchat-%1-spoken.png").arg(tag));
        const double audible = vocalia.stopRecording();

        const QStringList spoken = vocalia.spoken();
        QVERIFY2(spoken.count(QStringLiteral("BOB SAYS, HELLO FROM BOB")) == 1, qPrintable(vocalia.log()));
        QVERIFY2(spoken.count(QStringLiteral("BOB SAYS, LAST WORDS")) == 1, qPrintable(vocalia.log()));
        for (const char *notHeard : {"OLD NEWS", "MY OWN LINE"})
            QVERIFY2(!anySpokenHolds(spoken, QString::fromLatin1(notHeard)), qPrintable(vocalia.log()));
        QVERIFY2(audible > 0.5, qPrintable(QString::number(audible)));
        QVERIFY(vocalia.stop());
        client.stop();
        bob.leave();
        carol.quit();
    }

private:
    // Starts the program and waits until it is signed in: in the channel
    // (bob, in it, sees the user even when the user is invisible to
    // others), or answering on XMPP with the conversation with bob open.
    void startClient(DesktopChatClient &client, Buddy &bob, const QString &nick)
    {
        if (DesktopChatClient::onIrc(client.kind())) {
            QVERIFY(client.startOnIrc(nick, m_irc.port(), Channel, m_session.environment()));
            QVERIFY2(bob.irc().waitForMember(Channel, nick), qPrintable(client.output()));
            return;
        }
        QVERIFY(client.startOnXmpp(nick, UserPassword, m_xmpp.port(), m_session.environment()));
        QVERIFY2(bob.xmpp().waitForOnline(client.fullJid()), qPrintable(client.output()));
        QVERIFY(client.openChat(bob.xmpp().jid()));
    }

    DesktopSession m_session;
    PulseServer m_pulse;
    IrcServer m_irc;
    XmppServer m_xmpp;
    WindowManager m_wm;
};

QTEST_GUILESS_MAIN(TestDesktopChatsEndToEnd)
#include "tst_desktopchatsendtoend.moc"
