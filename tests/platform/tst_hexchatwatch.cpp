// The HexChat watch against Debian's hexchat: on a desktop and session bus
// of the test's own, signed in to the test's IRC server on 127.0.0.1 and
// joined to two channels, with bob talking to it over IRC and its user
// typing through HexChat's D-Bus interface. One HexChat for the whole test,
// in order: it comes after the watch started, it is talked to, it hangs, it
// quits and comes back.
#include "platform/dbus/hexchatwatch.h"
#include "support/desktopsession.h"
#include "support/hexchatremote.h"
#include "support/ircserver.h"
#include "support/realchatclients.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QtTest>

#include <csignal>
#include <memory>

using namespace vocalia;
using namespace vocalia::test;

namespace {

const QString Nick = QStringLiteral("carol");
const QString Channel = QStringLiteral("#test");
const QString Other = QStringLiteral("#other");

// What the test compares of an arrival.
struct Heard
{
    QString conversation;
    QString sender;
    QString text;
    bool own = false;
    bool operator==(const Heard &) const = default;
};

char *toString(const Heard &heard)
{
    return qstrdup(qPrintable(QStringLiteral("%1 <%2> %3%4")
                                  .arg(heard.conversation, heard.sender, heard.text,
                                       heard.own ? QStringLiteral(" (own)") : QString())));
}

// The arrivals as heard; every one shaped as a remote line of HexChat's,
// and in the order they came.
QList<Heard> heard(const QList<ChatArrival> &arrivals)
{
    QList<Heard> all;
    qint64 last = 0;
    for (const ChatArrival &arrival : arrivals) {
        if (arrival.shape != ChatArrival::Shape::RemoteLines || arrival.program != u"HexChat" ||
            arrival.receivedMs < last)
            all.append({QStringLiteral("(misshapen)"), arrival.sender, arrival.text, arrival.own});
        else
            all.append({arrival.conversation, arrival.sender, arrival.text, arrival.own});
        last = arrival.receivedMs;
    }
    return all;
}

// Takes what the watch hands over until one arrival has the marker as its
// text (HexChat prints in order, so all before it are in too); bob answers
// the server meanwhile.
QList<ChatArrival> takeUntil(HexChatWatch &watch, IrcBot &bob, const QString &marker)
{
    QList<ChatArrival> taken;
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        taken += watch.takeArrivals();
        if (!taken.isEmpty() && taken.last().text == marker)
            break;
        bob.keepAlive();
        QTest::qWait(50);
    }
    return taken;
}

} // namespace

class TestHexChatWatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (DesktopSession::missingTools() || IrcServer::missing() ||
            RealChatClient::missing(RealChatClient::Kind::HexChat))
            QSKIP("needs Xvfb, dbus-daemon, ngircd and hexchat");
        if (!m_session.startForTest())
            return;
        const QString irc = m_irc.start();
        QVERIFY2(irc.isEmpty(), qPrintable(irc));
        QVERIFY(m_bob.connectAs(m_irc.port(), QStringLiteral("bob")));
        QVERIFY(m_bob.join(Channel));
        QVERIFY(m_bob.join(Other));
        // On the session bus of the desktop, as the program's would be.
        m_watch = std::make_unique<HexChatWatch>();
    }

    // Started before HexChat runs, the watch follows it once it is on the
    // bus; a watch told of other programs only leaves it alone.
    void followsHexChatWhenItComes()
    {
        HexChatWatch others;
        others.startWatching({QStringLiteral("Polari"), QStringLiteral("Chromium")});
        QSignalSpy followed(m_watch.get(), &HexChatWatch::followingChanged);
        m_watch->startWatching({QStringLiteral("Polari"), QStringLiteral("hexchat")});
        QVERIFY(!m_watch->following());
        QVERIFY(startHexChat());
        QTRY_VERIFY_WITH_TIMEOUT(m_watch->following(), 60000);
        QCOMPARE(followed.size(), 1);
        QVERIFY(!m_watch->clientPath().isEmpty());
        m_bob.say(Channel, QStringLiteral("first words"));
        QCOMPARE(heard(takeUntil(*m_watch, m_bob, QStringLiteral("first words"))),
                 QList<Heard>({{Channel, QStringLiteral("bob"), QStringLiteral("first words")}}));
        QVERIFY(!others.following());
        QVERIFY(others.takeArrivals().isEmpty());
    }

    // A watch that starts later is told nothing of what HexChat showed
    // before; one whose list no longer names HexChat is told nothing.
    void tellsOnlyWhatArrivesAfterFollowingBegan()
    {
        m_bob.say(Channel, QStringLiteral("before the late watch"));
        QCOMPARE(takeUntil(*m_watch, m_bob, QStringLiteral("before the late watch")).size(), 1);
        HexChatWatch late;
        late.startWatching({QStringLiteral("HexChat")});
        QTRY_VERIFY_WITH_TIMEOUT(late.following(), 30000);
        m_bob.say(Channel, QStringLiteral("after the late watch"));
        QCOMPARE(heard(takeUntil(late, m_bob, QStringLiteral("after the late watch"))),
                 QList<Heard>({{Channel, QStringLiteral("bob"), QStringLiteral("after the late watch")}}));
        QCOMPARE(takeUntil(*m_watch, m_bob, QStringLiteral("after the late watch")).size(), 1);
        // Taken off the list, HexChat is followed no more.
        late.startWatching({QStringLiteral("Polari")});
        QVERIFY(!late.following());
        m_bob.say(Channel, QStringLiteral("after the list changed"));
        QCOMPARE(takeUntil(*m_watch, m_bob, QStringLiteral("after the list changed")).size(), 1);
        QVERIFY(late.takeArrivals().isEmpty());
    }

    // Lines and actions in both channels and in private, each told once,
    // in its conversation, without its format codes; the handler is called
    // from the event loop.
    void tellsChannelLinesActionsAndPrivateMessagesOnce()
    {
        int calls = 0;
        m_watch->setArrivalHandler([&calls] { ++calls; });
        auto unset = qScopeGuard([this] { m_watch->setArrivalHandler({}); });
        m_bob.say(Channel, QStringLiteral("\x02hello\x02 \x03"
                                          "04,12channel\x03"));
        m_bob.act(Channel, QStringLiteral("waves"));
        m_bob.say(Other, QStringLiteral("over here"));
        m_bob.say(Channel, QStringLiteral("back here"));
        m_bob.say(Nick, QStringLiteral("psst private"));
        m_bob.act(Nick, QStringLiteral("whispers"));
        m_bob.say(Channel, QStringLiteral("last of them"));
        const QString bob = QStringLiteral("bob");
        QCOMPARE(heard(takeUntil(*m_watch, m_bob, QStringLiteral("last of them"))),
                 QList<Heard>({{Channel, bob, QStringLiteral("hello channel")},
                               {Channel, bob, QStringLiteral("bob waves")},
                               {Other, bob, QStringLiteral("over here")},
                               {Channel, bob, QStringLiteral("back here")},
                               {bob, bob, QStringLiteral("psst private")},
                               {bob, bob, QStringLiteral("bob whispers")},
                               {Channel, bob, QStringLiteral("last of them")}}));
        QVERIFY(calls > 0);
    }

    // The user's own line and action, typed in HexChat, are told as the
    // user's own.
    void ownLinesAreToldAsOwn()
    {
        HexChatRemote user;
        QVERIFY(user.connect(m_session.busAddress()));
        QVERIFY(user.command(Channel, QStringLiteral("say my own line")));
        QVERIFY(user.command(Other, QStringLiteral("me nods")));
        QVERIFY2(m_bob.waitFor(QStringLiteral("my own line")), "the own line never reached the server");
        m_bob.say(Channel, QStringLiteral("after yours"));
        QCOMPARE(heard(takeUntil(*m_watch, m_bob, QStringLiteral("after yours"))),
                 QList<Heard>({{Channel, Nick, QStringLiteral("my own line"), true},
                               {Other, Nick, QStringLiteral("carol nods"), true},
                               {Channel, QStringLiteral("bob"), QStringLiteral("after yours")}}));
    }

    // Print signals from anyone but HexChat, on the watch's path, to all or
    // to the watch alone, are not told.
    void takesSignalsOnlyFromHexChat()
    {
        const QString name = QStringLiteral("forger");
        auto disconnect = qScopeGuard([&name] { QDBusConnection::disconnectFromBus(name); });
        QDBusConnection forger = QDBusConnection::connectToBus(m_session.busAddress(), name);
        QVERIFY(forger.isConnected());
        const QString path = m_watch->clientPath();
        const QString plugin = QStringLiteral("org.hexchat.plugin");
        const QString watchName = m_watch->uniqueName();
        for (uint hook = 0; hook <= 16; ++hook) {
            for (uint context = 0; context <= 4; ++context) {
                QDBusMessage toAll = QDBusMessage::createSignal(path, plugin, QStringLiteral("PrintSignal"));
                toAll << QStringList{QStringLiteral("mallory"), QStringLiteral("forged")} << hook << context;
                QVERIFY(forger.send(toAll));
                QDBusMessage toWatch = QDBusMessage::createTargetedSignal(watchName, path, plugin,
                                                                          QStringLiteral("PrintSignal"));
                toWatch << QStringList{QStringLiteral("mallory"), QStringLiteral("aimed")} << hook << context;
                QVERIFY(forger.send(toWatch));
            }
        }
        // The bus has passed them on once it answers the forger after them.
        const QDBusMessage ping = forger.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
        QCOMPARE(ping.type(), QDBusMessage::ReplyMessage);
        m_bob.say(Channel, QStringLiteral("the real one"));
        QCOMPARE(heard(takeUntil(*m_watch, m_bob, QStringLiteral("the real one"))),
                 QList<Heard>({{Channel, QStringLiteral("bob"), QStringLiteral("the real one")}}));
    }

    // With HexChat hung, starting to follow it waits on nothing: the call
    // that connects is answered once HexChat wakes, and the watch follows.
    void neverWaitsOnAHungHexChat()
    {
        const auto pid = static_cast<pid_t>(m_hexchat.pid());
        QVERIFY(pid > 0);
        m_watch->stopWatching();
        QVERIFY(!m_watch->following());
        ::kill(pid, SIGSTOP);
        auto resume = qScopeGuard([pid] { ::kill(pid, SIGCONT); });
        QElapsedTimer started;
        started.start();
        m_watch->startWatching({QStringLiteral("HexChat")});
        bool loopTurned = false;
        QTimer::singleShot(0, this, [&loopTurned] { loopTurned = true; });
        QTRY_VERIFY(loopTurned);
        // A watch that waited on HexChat would have been held for its call's
        // whole time-out before the loop turned.
        QVERIFY2(started.elapsed() < HexChatWatch::CallTimeoutMs,
                 qPrintable(QString::number(started.elapsed())));
        QVERIFY(!m_watch->following());
        resume.dismiss();
        ::kill(pid, SIGCONT);
        QTRY_VERIFY_WITH_TIMEOUT(m_watch->following(), 60000);
        m_bob.say(Channel, QStringLiteral("after the pause"));
        const QList<ChatArrival> arrivals = takeUntil(*m_watch, m_bob, QStringLiteral("after the pause"));
        QVERIFY(!arrivals.isEmpty());
        QCOMPARE(heard(arrivals).count({Channel, QStringLiteral("bob"), QStringLiteral("after the pause")}),
                 1);
    }

    // HexChat quits: the watch lets it go; it comes back (its scrollback
    // shown again, not told) and is followed again.
    void goesOnWhenHexChatComesBack()
    {
        m_hexchat.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!m_watch->following(), 30000);
        QVERIFY(m_watch->clientPath().isEmpty());
        // Gone from the server too, so that it comes back under its name.
        const QDeadlineTimer deadline(30000);
        while (m_bob.waitForMember(Channel, Nick, 1000))
            QVERIFY2(!deadline.hasExpired(), "HexChat never left the channel");
        QVERIFY(startHexChat());
        QTRY_VERIFY_WITH_TIMEOUT(m_watch->following(), 60000);
        QVERIFY2(m_bob.waitForMember(Channel, Nick), "HexChat never joined the channel again");
        m_bob.say(Channel, QStringLiteral("welcome back"));
        QCOMPARE(heard(takeUntil(*m_watch, m_bob, QStringLiteral("welcome back"))),
                 QList<Heard>({{Channel, QStringLiteral("bob"), QStringLiteral("welcome back")}}));
    }

    void cleanupTestCase()
    {
        m_watch.reset();
        m_hexchat.stop();
        m_bob.quit();
    }

private:
    // Starts HexChat and waits until it is in both channels.
    bool startHexChat()
    {
        if (!m_hexchat.start(Nick, m_irc.port(), {Channel, Other}, m_session.environment()))
            return false;
        return m_bob.waitForMember(Channel, Nick) && m_bob.waitForMember(Other, Nick);
    }

    DesktopSession m_session;
    IrcServer m_irc;
    RealChatClient m_hexchat{RealChatClient::Kind::HexChat};
    IrcBot m_bob;
    std::unique_ptr<HexChatWatch> m_watch;
};

QTEST_GUILESS_MAIN(TestHexChatWatch)
#include "tst_hexchatwatch.moc"
