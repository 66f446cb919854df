// The chat watch against a real browser showing the test's own chat page:
// each list shape, rows that are not messages, a list drawn again, and a
// program running that cannot be read. One browser start per test program
// (built once for Chromium, once for Firefox).

#include "chatpageserver.h"
#include "platform/accessibility/atspichatwatch.h"
#include "platform/accessibility/desktopaccessibility.h"
#include "support/childprocess.h"
#include "support/desktopsession.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace vocalia;

namespace {

constexpr int BrowserStartMs = 120000;
constexpr int ArrivalMs = 30000;

} // namespace

class TestAtspiChatWatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void eachListShapeTellsItsRows_data();
    void eachListShapeTellsItsRows();
    void rowsThatAreNoMessagesAreNotTold();
    void aProgramStartedTooEarlyIsToldOnce();

private:
    // Waits for the next arrival; fails when none comes.
    ChatArrival nextArrival();

    test::DesktopSession m_session;
    QTemporaryDir m_profile;
    QProcess m_browser;
    QProcess m_unreadable;
    std::unique_ptr<test::ChatPageServer> m_server;
    std::unique_ptr<AtspiChatWatch> m_watch;
    QList<ChatArrival> m_arrivals;
};

void TestAtspiChatWatch::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral(VOCALIA_BROWSER)).isEmpty())
        QSKIP(VOCALIA_BROWSER " is not installed");
    if (!m_session.startForTest())
        return;
        // The browser reads the desktop's switch once, as it starts.
#ifdef VOCALIA_ENABLE_BY_PROGRAM
    QVERIFY(enableDesktopAccessibility());
#else
    QVERIFY(m_session.turnAccessibilityOn());
#endif
    m_server = std::make_unique<test::ChatPageServer>(QStringLiteral(VOCALIA_CHAT_PAGE));
    QVERIFY(m_server->listen());

    // Watching before the browser is there: it is followed when it joins.
    m_watch = std::make_unique<AtspiChatWatch>();
    m_watch->setArrivalHandler([this] { m_arrivals << m_watch->takeArrivals(); });
    m_watch->startWatching({QStringLiteral(VOCALIA_BROWSER_NAME).toUpper(), QStringLiteral("sleep")});
    QVERIFY(m_watch->watching());

    // Not on the accessibility bus at all, and named among the programs.
    test::endWithThisProcess(m_unreadable);
    m_unreadable.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    QVERIFY(m_unreadable.waitForStarted());

    QStringList arguments;
#ifdef VOCALIA_BROWSER_IS_CHROMIUM
    arguments << QStringLiteral("--user-data-dir=") + m_profile.path() << QStringLiteral("--no-first-run")
              << QStringLiteral("--no-default-browser-check") << QStringLiteral("--disable-gpu");
    if (geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox");
#else
    arguments << QStringLiteral("--no-remote") << QStringLiteral("--profile") << m_profile.path();
#endif
    arguments << m_server->url();
    m_browser.setProcessEnvironment(m_session.environment());
    test::endWithThisProcess(m_browser);
    m_browser.start(QStringLiteral(VOCALIA_BROWSER), arguments);
    QVERIFY(m_browser.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_server->pageRunning(), BrowserStartMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        m_watch->sightedPrograms().contains(QStringLiteral(VOCALIA_BROWSER_NAME), Qt::CaseInsensitive),
        BrowserStartMs);
    // The log, the feed, the timeline and the typing line.
    QTRY_VERIFY_WITH_TIMEOUT(m_watch->shapesKnown(ChatArrival::Shape::LiveList) >= 4, BrowserStartMs);
}

void TestAtspiChatWatch::cleanupTestCase()
{
    m_watch.reset();
    test::endChildProcess(m_browser);
    test::endChildProcess(m_unreadable);
}

ChatArrival TestAtspiChatWatch::nextArrival()
{
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!m_arrivals.isEmpty(), ArrivalMs); }();
    return m_arrivals.isEmpty() ? ChatArrival{} : m_arrivals.takeFirst();
}

void TestAtspiChatWatch::eachListShapeTellsItsRows_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("body");
    // A log of sections whose sender is a button.
    QTest::newRow("log") << "log"
                         << "bob"
                         << "Hello from bob";
    // A live list whose sender is a link.
    QTest::newRow("live list") << "feed"
                               << "carol"
                               << "Lunch at one?";
    // A live numbered list of rows in parts, as Matrix clients draw them.
    QTest::newRow("timeline") << "timeline"
                              << "dave"
                              << "שלום, and left to right";
}

void TestAtspiChatWatch::eachListShapeTellsItsRows()
{
    QFETCH(QString, list);
    QFETCH(QString, sender);
    QFETCH(QString, body);
    m_server->addRow(list, list + QStringLiteral("-new"), sender, body);
    const ChatArrival arrival = nextArrival();
    QCOMPARE(arrival.shape, ChatArrival::Shape::LiveList);
    QCOMPARE(arrival.program.toLower(), QStringLiteral(VOCALIA_BROWSER_NAME).toLower());
    QCOMPARE(arrival.conversation, QStringLiteral("Chat room"));
    QCOMPARE(arrival.sender, sender);
    QCOMPARE(arrival.text, body);
    QVERIFY(arrival.receivedMs > 0);
    // Told once, and the rows shown before it never.
    QVERIFY2(m_arrivals.isEmpty(), qPrintable(m_arrivals.value(0).text));
}

void TestAtspiChatWatch::rowsThatAreNoMessagesAreNotTold()
{
    m_server->queue({{"op", "marker"}, {"list", "log"}, {"text", "New messages"}});
    m_server->queue({{"op", "typing"}, {"text", "bob is typing…"}});
    m_server->queue({{"op", "rerender"}, {"list", "log"}});
    m_server->queue({{"op", "rerender"}, {"list", "timeline"}});
    // What comes after them shows that they were read and passed over.
    m_server->addRow(QStringLiteral("feed"), QStringLiteral("feed-last"), QStringLiteral("erin"),
                     QStringLiteral("The last word"));
    const ChatArrival arrival = nextArrival();
    QCOMPARE(arrival.sender, QStringLiteral("erin"));
    QCOMPARE(arrival.text, QStringLiteral("The last word"));
    QVERIFY2(m_arrivals.isEmpty(), qPrintable(m_arrivals.value(0).text));
}

void TestAtspiChatWatch::aProgramStartedTooEarlyIsToldOnce()
{
    QStringList told;
    QTRY_VERIFY_WITH_TIMEOUT((told << m_watch->takeProgramsToRestart()).contains(QStringLiteral("sleep")),
                             ArrivalMs);
    // The browser is on the bus: never among them.
    QCOMPARE(told, QStringList{QStringLiteral("sleep")});
    QCOMPARE(m_watch->takeProgramsToRestart(), QStringList());
}

QTEST_MAIN(TestAtspiChatWatch)
#include "tst_atspichatwatch.moc"
