// Konversation: its descriptor, its lines as it writes them and the user's
// names as it is set up.
#include "sources/konversation/konversationlines.h"
#include "sources/konversation/konversationsource.h"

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

class TestKonversationSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Its conversations are views of one window (of class "konversation",
    // as Qt names it) whose lines it parses; the stored voices are under "K".
    void descriptor()
    {
        const SourceDescriptor &s = KonversationSource;
        QCOMPARE(s.caption, u"Konversation");
        QCOMPARE(s.letter, u"K");
        QCOMPARE(s.reading, Reading::ConversationViews);
        QCOMPARE(s.buddies, BuddyListFill::AsTheySpeak);
        QCOMPARE(s.picture, 13);
        QCOMPARE(s.senderPicture, 15);
        QVERIFY(s.views);
        QCOMPARE(s.views->windowClass, s.readerKind);
        QCOMPARE(s.views->windowClass, u"konversation");
        QVERIFY(s.views->parseLine == &parseKonversationLine);
        QVERIFY(s.views->announcesText);
        QVERIFY(!s.windows);
        QVERIFY(s.turnOnAdvice.contains(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"));
    }

    void lines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<LineKind>("kind");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("text");
        using L = LineKind;
        QTest::newRow("message") << "[01:36] <bob> hello" << L::Message << "bob"
                                 << "hello";
        QTest::newRow("operator") << "[01:36] <@bob> hi" << L::Message << "bob"
                                  << "hi";
        QTest::newRow("brackets in the nick") << "[01:36] <[bob]> a > b" << L::Message << "[bob]"
                                              << "a > b";
        QTest::newRow("non-ASCII") << "[01:36] <Zoë> ça va" << L::Message << "Zoë"
                                   << "ça va";
        QTest::newRow("no time stamp") << "<bob> hello" << L::Message << "bob"
                                       << "hello";
        QTest::newRow("history") << "[Wednesday, 16 December 2026] [10:20:53 UTC]<bob> hello channel"
                                 << L::Message << "bob"
                                 << "hello channel";
        QTest::newRow("action") << "[01:36] \u00a0* bob waves" << L::Action << "bob"
                                << "waves";
        QTest::newRow("notice") << "[01:36] [Notice] -bob- a notice" << L::Notice << "bob"
                                << "a notice";
        QTest::newRow("channel notice") << "[01:36] [Notice] -bob to #test- hi all" << L::Notice << "bob"
                                        << "hi all";
        QTest::newRow("join") << "[01:36] --> bob (~bob@127.0.0.1) has joined this channel." << L::Arrival
                              << "bob"
                              << "bob has joined this channel.";
        QTest::newRow("quit") << "[01:36] <-- bob (~bob@127.0.0.1) has left this server (\"bye\")."
                              << L::Departure << "bob"
                              << "bob has left this server.";
        QTest::newRow("history join")
            << "[10:20:53 UTC]|Join| bob (~bob@127.0.0.1) has joined this channel." << L::Arrival << "bob"
            << "bob has joined this channel.";
        QTest::newRow("own join") << "[01:36] --> You (~carol@127.0.0.1) have joined the channel #test."
                                  << L::Other << ""
                                  << "";
        QTest::newRow("info") << "[01:36] [Info] Looking for server 127.0.0.1 (port 16667)..." << L::Other
                              << ""
                              << "";
        QTest::newRow("wrapped line") << "  and more of it" << L::Continuation << ""
                                      << "  and more of it";
    }
    void lines()
    {
        QFETCH(QString, line);
        const ChatLine parsed = parseKonversationLine(line);
        QTEST(parsed.kind, "kind");
        QTEST(parsed.sender, "sender");
        QTEST(parsed.text, "text");
    }

    void historyLinesAreDated_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("history");
        QTest::newRow("live") << "[01:36] <bob> hi" << false;
        QTest::newRow("history") << "[Wednesday, 16 December 2026] [10:20:53 UTC]<bob> hi" << true;
    }
    void historyLinesAreDated()
    {
        QFETCH(QString, line);
        const ChatLine parsed = parseKonversationLine(line);
        QCOMPARE(parsed.kind, LineKind::Message);
        QTEST(parsed.history, "history");
    }

    void ownNamesFromItsSetUp()
    {
        QTemporaryDir dir;
        const QString rc = dir.filePath(QStringLiteral("konversationrc"));
        writeFile(rc, "[General]\nNicknames=notme\n\n[Identity 0]\nName=Default\nNicknames=carol,carol_\n"
                      "[Identity 1]\nNicknames= Carla \n[Server 0]\nNicknames=nope\n");
        QCOMPARE(konversationOwnNames(rc), QStringList({"carol", "carol_", "Carla"}));

        // Missing or binary files give nothing, and are left alone.
        QVERIFY(konversationOwnNames(dir.filePath(QStringLiteral("none"))).isEmpty());
        writeFile(rc, QByteArray(1000, '\0'));
        QVERIFY(konversationOwnNames(rc).isEmpty());
        QCOMPARE(QFileInfo(rc).size(), 1000);
    }
};

QTEST_GUILESS_MAIN(TestKonversationSource)
#include "tst_konversationsource.moc"
