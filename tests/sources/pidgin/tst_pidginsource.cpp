// Pidgin: its descriptor, its lines as it writes them and the user's names
// as it is set up.
#include "sources/pidgin/pidginlines.h"
#include "sources/pidgin/pidginsource.h"

#include <QtTest>

using namespace vocalia;

Q_DECLARE_METATYPE(vocalia::LineKind)

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class TestPidginSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Its conversations are views of one window whose lines it parses; the
    // stored voices are under "P".
    void descriptor()
    {
        const SourceDescriptor &s = PidginSource;
        QCOMPARE(s.caption, u"Pidgin");
        QCOMPARE(s.letter, u"P");
        QCOMPARE(s.reading, Reading::ConversationViews);
        QCOMPARE(s.buddies, BuddyListFill::AsTheySpeak);
        QCOMPARE(s.picture, 12);
        QCOMPARE(s.senderPicture, 14);
        QVERIFY(s.views);
        QCOMPARE(s.views->windowClass, s.readerKind);
        QCOMPARE(s.views->windowClass, u"Pidgin");
        QVERIFY(s.views->parseLine == &parsePidginLine);
        QVERIFY(s.views->announcesText);
        QVERIFY(!s.windows);
        QVERIFY(s.turnOnAdvice.contains(u"GTK_MODULES=gail:atk-bridge pidgin"));
    }

    void lines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<LineKind>("kind");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("text");
        using L = LineKind;
        QTest::newRow("message") << "(01:42:56) bob: hello" << L::Message << "bob"
                                 << "hello";
        QTest::newRow("AM/PM stamp") << "(01:42:56 PM) bob: hi" << L::Message << "bob"
                                     << "hi";
        QTest::newRow("stamp with a date") << "(12/15/2026 01:42:56 PM) bob: hi" << L::Message << "bob"
                                           << "hi";
        QTest::newRow("sender with blanks") << "(01:42:56) Bob Smith: hi there" << L::Message << "Bob Smith"
                                            << "hi there";
        QTest::newRow("colon in the sender") << "(01:42:56) bob:x: a: b" << L::Message << "bob:x"
                                             << "a: b";
        QTest::newRow("non-ASCII") << "(01:42:56) Zoë 李: ça va? 你好" << L::Message << "Zoë 李"
                                   << "ça va? 你好";
        QTest::newRow("markup shown as typed") << "(01:42:56) bob: <b>bold</b>" << L::Message << "bob"
                                               << "<b>bold</b>";
        QTest::newRow("empty message") << "(01:42:56) bob:" << L::Message << "bob"
                                       << "";
        QTest::newRow("action") << "(01:32:42) ***bob waves at you" << L::Action << "bob"
                                << "waves at you";
        QTest::newRow("notice") << "(01:32:42) bob: (notice) server going down" << L::Notice << "bob"
                                << "server going down";
        QTest::newRow("join") << "(01:32:42) bob [~bob@127.0.0.1] entered the room." << L::Arrival << "bob"
                              << "bob entered the room.";
        QTest::newRow("leave with reason")
            << "(01:32:42) bob left the room (quit: \"bye\")." << L::Departure << "bob"
            << "bob left the room.";
        QTest::newRow("a message saying it") << "(01:32:42) bob: I entered the room." << L::Message << "bob"
                                             << "I entered the room.";
        QTest::newRow("topic") << "(01:32:42) The topic for #test is: plans" << L::Other << ""
                               << "";
        QTest::newRow("topic change") << "(01:32:42) bob has changed the topic to: x" << L::Other << ""
                                      << "";
        QTest::newRow("nick change") << "(01:32:42) bob is now known as bobby" << L::Other << ""
                                     << "";
        QTest::newRow("no time stamp") << "and a second line" << L::Continuation << ""
                                       << "and a second line";
        QTest::newRow("CR at the end") << "(01:42:56) bob: hello\r" << L::Message << "bob"
                                       << "hello";
    }
    void lines()
    {
        QFETCH(QString, line);
        const ChatLine parsed = parsePidginLine(line);
        QTEST(parsed.kind, "kind");
        QTEST(parsed.sender, "sender");
        QTEST(parsed.text, "text");
    }

    void historyLinesAreDated_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("history");
        QTest::newRow("today") << "(01:42:56 PM) bob: hi" << false;
        QTest::newRow("another day") << "(12/15/2026 01:42:56 PM) bob: hi" << true;
        QTest::newRow("ISO date") << "(2026-12-15 13:42:56) bob: hi" << true;
    }
    void historyLinesAreDated()
    {
        QFETCH(QString, line);
        const ChatLine parsed = parsePidginLine(line);
        QCOMPARE(parsed.kind, LineKind::Message);
        QTEST(parsed.history, "history");
    }

    void ownNamesFromItsSetUp()
    {
        QTemporaryDir dir;
        const QString accounts = dir.filePath(QStringLiteral("accounts.xml"));
        writeFile(accounts, "<?xml version='1.0' encoding='UTF-8' ?>\n<account version='1.0'>\n"
                            " <account><protocol>prpl-irc</protocol><name>alice@127.0.0.1</name>\n"
                            "  <settings><setting name='username' type='string'>nobody</setting></settings>\n"
                            " </account>\n"
                            " <account><protocol>prpl-jabber</protocol><name>zoë@example.org/Home</name>"
                            "<alias>Zoë Z</alias></account>\n"
                            "</account>\n");
        QCOMPARE(pidginOwnNames(accounts),
                 QStringList({"alice", "alice@127.0.0.1", "zoë", "zoë@example.org", "Zoë Z"}));

        // Missing, broken or binary files give nothing.
        QVERIFY(pidginOwnNames(dir.filePath(QStringLiteral("none.xml"))).isEmpty());
        writeFile(accounts, QByteArray("<account><account><name>ok</name>\0\xff\xfe<<<", 30));
        QVERIFY(pidginOwnNames(accounts).size() <= 1);
    }
};

QTEST_GUILESS_MAIN(TestPidginSource)
#include "tst_pidginsource.moc"
