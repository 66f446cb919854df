// The chat watch against real read-only texts that grow: a GTK text view
// (the imitation client's conversation) and a VTE terminal (xfce4-terminal
// following a file the test writes to, as irssi writes to its screen).

#include "platform/accessibility/atspichatwatch.h"
#include "support/childprocess.h"
#include "support/desktopsession.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vocalia;

namespace {

constexpr int StartMs = 60000;
constexpr int ArrivalMs = 30000;
const QString Client = QStringLiteral("vocalia-gtkclient");
const QString Terminal = QStringLiteral("xfce4-terminal");

} // namespace

class TestAtspiChatLogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void aTextViewTellsWholeLinesAdded();
    void aTerminalTellsLinesPrinted();

private:
    QList<ChatArrival> arrivalsFrom(const QString &program, const QString &ending);

    test::DesktopSession m_session;
    test::ClientProcess m_client;
    QTemporaryDir m_dir;
    QProcess m_terminal;
    std::unique_ptr<AtspiChatWatch> m_watch;
    QList<ChatArrival> m_arrivals;
};

void TestAtspiChatLogs::initTestCase()
{
    if (!m_session.startForTest())
        return;
    QVERIFY(m_session.turnAccessibilityOn());
    m_watch = std::make_unique<AtspiChatWatch>();
    m_watch->setArrivalHandler([this] { m_arrivals << m_watch->takeArrivals(); });
    m_watch->startWatching({Client, Terminal});
    QVERIFY(m_watch->watching());
}

void TestAtspiChatLogs::cleanupTestCase()
{
    m_watch.reset();
    m_client.stop();
    test::endChildProcess(m_terminal);
}

// The arrivals from program up to one whose text ends in ending.
QList<ChatArrival> TestAtspiChatLogs::arrivalsFrom(const QString &program, const QString &ending)
{
    const auto arrived = [&] {
        for (const ChatArrival &arrival : m_arrivals) {
            if (arrival.program == program && arrival.text.endsWith(ending))
                return true;
        }
        return false;
    };
    [&] { QTRY_VERIFY_WITH_TIMEOUT(arrived(), ArrivalMs); }();
    QList<ChatArrival> taken;
    while (!m_arrivals.isEmpty()) {
        taken << m_arrivals.takeFirst();
        if (taken.back().program == program && taken.back().text.endsWith(ending))
            break;
    }
    return taken;
}

void TestAtspiChatLogs::aTextViewTellsWholeLinesAdded()
{
#ifndef VOCALIA_GTK_CLIENT
    QSKIP("the GTK client is not built");
#else
    QVERIFY(m_client.start(QStringLiteral(VOCALIA_GTK_CLIENT), m_session.environment()));
    QVERIFY(m_client.command({"open", "Bob"}));
    QVERIFY(m_client.command({"text", "Bob", "Bob: shown before\n"}));
    QTRY_VERIFY_WITH_TIMEOUT(m_watch->sightedPrograms().contains(Client), StartMs);
    // A line without its end waits for it.
    QVERIFY(m_client.command({"text", "Bob", "Bob: shown before\nBob: hel"}));
    QVERIFY(m_client.command({"text", "Bob", "Bob: shown before\nBob: hello\nMe: hi\n"}));
    QList<ChatArrival> arrivals = arrivalsFrom(Client, QStringLiteral("Me: hi\n"));
    QCOMPARE(arrivals.size(), 1);
    QCOMPARE(arrivals.front().shape, ChatArrival::Shape::GrowingLog);
    QCOMPARE(arrivals.front().conversation, QStringLiteral("Bob - Instant Message"));
    QCOMPARE(arrivals.front().sender, QString());
    QCOMPARE(arrivals.front().text, QStringLiteral("Bob: hello\nMe: hi\n"));
    // Cleared and written again: only what is new.
    QVERIFY(m_client.command({"text", "Bob", "Bob: after clearing\n"}));
    arrivals = arrivalsFrom(Client, QStringLiteral("after clearing\n"));
    QCOMPARE(arrivals.size(), 1);
    QCOMPARE(arrivals.front().text, QStringLiteral("Bob: after clearing\n"));
    // A program that goes away is let go.
    m_client.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!m_watch->sightedPrograms().contains(Client), StartMs);
#endif
}

void TestAtspiChatLogs::aTerminalTellsLinesPrinted()
{
    if (QStandardPaths::findExecutable(Terminal).isEmpty())
        QSKIP("xfce4-terminal is not installed");
    QFile room(m_dir.filePath(QStringLiteral("room.log")));
    QVERIFY(room.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QVERIFY(room.write("<alice> before the watch\n") > 0);
    const int logsBefore = m_watch->shapesKnown(ChatArrival::Shape::GrowingLog);
    test::endWithThisProcess(m_terminal);
    m_terminal.setProcessEnvironment(m_session.environment());
    m_terminal.start(Terminal,
                     {QStringLiteral("--disable-server"), QStringLiteral("--title=#room"),
                      QStringLiteral("-x"), QStringLiteral("tail"), QStringLiteral("-f"), room.fileName()});
    QVERIFY(m_terminal.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_watch->sightedPrograms().contains(Terminal), StartMs);
    // A terminal may show its screen on the bus only once it changes: a
    // line written until the watch knows the screen.
    QTRY_VERIFY_WITH_TIMEOUT(m_watch->shapesKnown(ChatArrival::Shape::GrowingLog) > logsBefore ||
                                 room.write("<alice> anyone here?\n") < 0,
                             StartMs);
    m_arrivals.clear();
    QVERIFY(room.write("<bob> hello from irc\n") > 0);
    QList<ChatArrival> arrivals = arrivalsFrom(Terminal, QStringLiteral("<bob> hello from irc\n"));
    QCOMPARE(arrivals.size(), 1);
    QCOMPARE(arrivals.front().shape, ChatArrival::Shape::GrowingLog);
    QCOMPARE(arrivals.front().text, QStringLiteral("<bob> hello from irc\n"));
    QVERIFY2(arrivals.front().conversation.contains(QStringLiteral("#room")),
             qPrintable(arrivals.front().conversation));
    QVERIFY(room.write("<carol> one\n<dave> two\n") > 0);
    arrivals = arrivalsFrom(Terminal, QStringLiteral("<dave> two\n"));
    QStringList lines;
    for (const ChatArrival &arrival : arrivals)
        lines << arrival.text;
    QCOMPARE(lines.join(QString()), QStringLiteral("<carol> one\n<dave> two\n"));
}

QTEST_MAIN(TestAtspiChatLogs)
#include "tst_atspichatlogs.moc"
