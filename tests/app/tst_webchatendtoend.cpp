// Vocalia reading a web chat as a user runs it: The Lounge (an IRC web
// client) signed in to a real IRC server on 127.0.0.1, shown in Debian's
// chromium and firefox-esr on a desktop of the test's own, people of the
// test's own talking in its channels, and what Vocalia spoke checked in its
// spoken-text log and in the recorded audio.
#include "support/childprocess.h"
#include "support/desktopsession.h"
#include "support/ircserver.h"
#include "support/notificationdaemon.h"
#include "support/pulseserver.h"
#include "support/vocaliarun.h"
#include "support/webbrowser.h"
#include "support/webchat.h"

#include <QProcess>
#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

Q_DECLARE_METATYPE(vocalia::test::WebBrowser::Kind)

namespace {

const QString Channel = QStringLiteral("#test");
const QString OtherChannel = QStringLiteral("#other");

// How many of the texts spoken hold fragment (in capitals, as spoken() has
// them): a notification's text may come with more around it.
qsizetype spokenCount(const VocaliaRun &vocalia, const QString &fragment)
{
    return vocalia.spoken().filter(fragment.toUpper()).size();
}

} // namespace

class TestWebChatEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (DesktopSession::missingTools() || IrcServer::missing() || NotificationDaemon::missing())
            QSKIP("needs Xvfb, dbus-daemon, ngircd and notification-daemon");
        const QString notInstalled = WebChat::missing();
        if (!notInstalled.isEmpty())
            QSKIP(qPrintable(notInstalled));
        QVERIFY(m_session.startForTest());
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorString()));
        const QString irc = m_irc.start();
        QVERIFY2(irc.isEmpty(), qPrintable(irc));
        // Page notifications go where a desktop's go.
        const QString daemon = m_daemon.start(m_session.environment());
        QVERIFY2(daemon.isEmpty(), qPrintable(daemon));
        // A window manager, as on a user's desktop: windows get activated,
        // take the keys typed into them and can be minimised.
        m_wm.setProcessEnvironment(m_session.environment());
        endWithThisProcess(m_wm);
        m_wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY(m_wm.waitForStarted());
        QVERIFY(waitUntil(
            [this] {
                QProcess wmctrl;
                wmctrl.setProcessEnvironment(m_session.environment());
                wmctrl.start(QStringLiteral("wmctrl"), {QStringLiteral("-m")});
                return wmctrl.waitForFinished(10000) && wmctrl.readAllStandardOutput().contains("Openbox");
            },
            30000));
        // Two people in both channels: one who talks, one who answers.
        for (IrcBot *bot : {&m_bob, &m_carol}) {
            QVERIFY(bot->connectAs(m_irc.port(),
                                   bot == &m_bob ? QStringLiteral("bob") : QStringLiteral("carol")));
            QVERIFY(bot->join(Channel));
            QVERIFY(bot->join(OtherChannel));
        }
    }

    void cleanupTestCase()
    {
        m_bob.quit();
        m_carol.quit();
        endChildProcess(m_wm);
    }

    void browser_data()
    {
        QTest::addColumn<WebBrowser::Kind>("kind");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<bool>("minimised"); // whether the case of a minimised window is run
        // Chromium shows nothing on the accessibility bus while minimised:
        // its page's notification is the way a message comes then.
        QTest::newRow("chromium") << WebBrowser::Kind::Chromium << "alice" << true;
        QTest::newRow("firefox") << WebBrowser::Kind::Firefox << "ann" << false;
    }

    // What the channel held before the page was read is not spoken; a
    // message and the answer to it are, once each and aloud; the user's own
    // line is not spoken. Minimised, the page's notification speaks the
    // message, once, also when the window shows it again. Switching
    // channels in the page speaks nothing again, nor the lines of the
    // channel switched to.
    void browser()
    {
        QFETCH(WebBrowser::Kind, kind);
        QFETCH(QString, nick);
        QFETCH(bool, minimised);
        if (WebBrowser::missing(kind))
            QSKIP("the browser or xdotool is not installed");
        WebChat chat;
        const QString chatStarted = chat.start(nick, m_irc.port(), {Channel, OtherChannel});
        QVERIFY2(chatStarted.isEmpty(), qPrintable(chatStarted));
        QVERIFY2(m_bob.waitForMember(OtherChannel, nick), qPrintable(chat.log()));
        m_bob.say(Channel, QStringLiteral("this is old news"));
        m_bob.say(OtherChannel, QStringLiteral("words in the other room"));

        VocaliaRun vocalia(m_session.environment(), m_pulse);
        const QString started =
            vocalia.start(QStringLiteral("Any chat program"),
                          {{QStringLiteral("ChatApps"), WebBrowser::applicationName(kind)},
                           {QStringLiteral("MyNames"), nick}});
        QVERIFY2(started.isEmpty(), qPrintable(started));
        WebBrowser browser(kind);
        const QString shown = browser.start(chat.pageUrl(), chat.origin(), m_session);
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
        vocalia.startRecording();
        const QString tag = QString::fromLatin1(QTest::currentDataTag());

        readingBegins(vocalia);
        if (QTest::currentTestFailed())
            return;
        speaksTheConversation(vocalia, browser);
        m_session.screenshot(QStringLiteral("webchat-%1-spoken.png").arg(tag));
        if (QTest::currentTestFailed())
            return;
        if (minimised) {
            speaksTheNotificationOnce(vocalia, browser, nick);
            if (QTest::currentTestFailed())
                return;
        }
        switchingChannelsSpeaksNothing(vocalia, browser);
        const double audible = vocalia.stopRecording();
        QVERIFY2(audible > 1 && audible < 120, qPrintable(QString::number(audible)));
        for (const char *notHeard : {"THIS IS OLD NEWS", "WORDS IN THE OTHER ROOM", "MY OWN WORDS"})
            QVERIFY2(spokenCount(vocalia, QString::fromLatin1(notHeard)) == 0, qPrintable(vocalia.log()));
        QVERIFY2(vocalia.stop(), qPrintable(vocalia.log()));
    }

private:
    // Waits for condition; the people in the channels answer the server
    // meanwhile, which drops a connection that stays quiet.
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            m_bob.keepAlive();
            m_carol.keepAlive();
            QTest::qWait(100);
        }
        return true;
    }

    // Bob says a numbered line now and then until one is spoken: the page
    // has then been seen (what it showed first is never spoken, which may
    // hold the first of these).
    void readingBegins(VocaliaRun &vocalia)
    {
        for (int round = 1;; ++round) {
            m_bob.say(Channel, QStringLiteral("is anyone reading %1").arg(round));
            if (waitUntil([&] { return spokenCount(vocalia, QStringLiteral("is anyone reading")) > 0; },
                          3000))
                break;
            QVERIFY2(round < 20, qPrintable(vocalia.log()));
        }
    }

    // A message and its answer, each once and aloud; the user's own line,
    // then one more message: spoken once, and nothing before it again.
    void speaksTheConversation(VocaliaRun &vocalia, WebBrowser &browser)
    {
        const double heardBefore = vocalia.heardSoFar();
        m_bob.say(Channel, QStringLiteral("hello from bob"));
        QVERIFY2(waitUntil([&] { return spokenCount(vocalia, QStringLiteral("hello from bob")) > 0; }, 30000),
                 qPrintable(vocalia.log()));
        m_carol.say(Channel, QStringLiteral("carol answers you"));
        QVERIFY2(
            waitUntil([&] { return spokenCount(vocalia, QStringLiteral("carol answers you")) > 0; }, 30000),
            qPrintable(vocalia.log()));
        QVERIFY2(waitUntil([&] { return vocalia.heardSoFar() > heardBefore + 0.5; }, 30000),
                 qPrintable(QString::number(vocalia.heardSoFar())));

        QVERIFY(browser.type(QStringLiteral("my own words")));
        QVERIFY(browser.pressKeys(QStringLiteral("Return")));
        QVERIFY2(m_bob.waitFor(QStringLiteral("my own words")),
                 "the page's own line never reached the server");
        m_bob.say(Channel, QStringLiteral("last words for now"));
        QVERIFY2(
            waitUntil([&] { return spokenCount(vocalia, QStringLiteral("last words for now")) > 0; }, 30000),
            qPrintable(vocalia.log()));
        for (const char *once : {"HELLO FROM BOB", "CAROL ANSWERS YOU", "LAST WORDS FOR NOW"})
            QVERIFY2(spokenCount(vocalia, QString::fromLatin1(once)) == 1, qPrintable(vocalia.log()));
    }

    // Minimised, the page tells the message through its notification (one
    // naming the user), spoken once; shown again, the window's row of it is
    // not spoken too. The page posts notifications only once it has seen
    // that it lost the focus, which it may see after a message or two: a
    // message is said again, numbered, until a notification tells it.
    void speaksTheNotificationOnce(VocaliaRun &vocalia, WebBrowser &browser, const QString &nick)
    {
        QProcess monitor;
        monitor.setProcessEnvironment(m_session.environment());
        endWithThisProcess(monitor);
        monitor.start(QStringLiteral("dbus-monitor"),
                      {QStringLiteral("interface='org.freedesktop.Notifications',"
                                      "member='Notify'")});
        QVERIFY(monitor.waitForStarted());
        QByteArray posted;
        QVERIFY(browser.minimise());
        QString mention;
        for (int round = 1; mention.isEmpty(); ++round) {
            QVERIFY2(round <= 5, "the minimised page posted no notification");
            const QString said = QStringLiteral("%1 look at this %2").arg(nick).arg(round);
            m_bob.say(Channel, said);
            if (waitUntil(
                    [&] {
                        posted += monitor.readAllStandardOutput();
                        return posted.contains(said.toUtf8());
                    },
                    5000))
                mention = said;
        }
        QVERIFY2(waitUntil([&] { return spokenCount(vocalia, mention) > 0; }, 30000),
                 qPrintable(vocalia.log()));
        QVERIFY(browser.activate());
        m_bob.say(Channel, QStringLiteral("welcome back"));
        QVERIFY2(waitUntil([&] { return spokenCount(vocalia, QStringLiteral("welcome back")) > 0; }, 30000),
                 qPrintable(vocalia.log()));
        QVERIFY2(spokenCount(vocalia, mention) == 1, qPrintable(vocalia.log()));
        endChildProcess(monitor);
    }

    // A channel switch there and back in the page (Alt+Down, Alt+Up: the
    // next channel in its list, and back) draws both channels' rows anew:
    // nothing is spoken for them, and the next message is spoken once.
    void switchingChannelsSpeaksNothing(VocaliaRun &vocalia, WebBrowser &browser)
    {
        const qsizetype before = vocalia.spoken().size();
        for (const auto &[keys, channel] :
             {std::pair{"alt+Down", OtherChannel}, std::pair{"alt+Up", Channel}}) {
            QVERIFY(browser.pressKeys(QString::fromLatin1(keys)));
            QVERIFY2(waitUntil([&] { return browser.title().startsWith(channel + u' '); }, 20000),
                     qPrintable(browser.title()));
        }
        m_bob.say(Channel, QStringLiteral("after the switch"));
        QVERIFY2(
            waitUntil([&] { return spokenCount(vocalia, QStringLiteral("after the switch")) > 0; }, 30000),
            qPrintable(vocalia.log()));
        const QStringList since = vocalia.spoken().mid(before);
        qInfo("spoken since the switch: %s", qUtf8Printable(since.join(QStringLiteral(" | "))));
        QVERIFY2(since == QStringList{QStringLiteral("AFTER THE SWITCH")}, qPrintable(since.join(u'|')));
    }

    DesktopSession m_session;
    PulseServer m_pulse;
    IrcServer m_irc;
    NotificationDaemon m_daemon;
    QProcess m_wm;
    IrcBot m_bob;
    IrcBot m_carol;
};

QTEST_GUILESS_MAIN(TestWebChatEndToEnd)
#include "tst_webchatendtoend.moc"
