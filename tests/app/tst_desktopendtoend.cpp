// Vocalia as a user runs it: the real program on a desktop of the test's own,
// switched to a source, an imitation client receiving messages, and what
// Vocalia spoke checked in its spoken-text log and in the recorded audio.
#include "support/desktopsession.h"
#include "support/pulseserver.h"
#include "support/vocaliarun.h"

#include <QtTest>

#include <csignal>

using vocalia::PulseServer;
using vocalia::test::ClientProcess;
using vocalia::test::DesktopSession;
using vocalia::test::VocaliaRun;

namespace {

using Commands = QList<QStringList>;

} // namespace

class TestDesktopEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!m_session.startForTest())
            return;
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorString()));
    }

    void source_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("client");
        QTest::addColumn<Commands>("before");  // the client as Vocalia starts
        QTest::addColumn<Commands>("arrives"); // while Vocalia runs
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("notExpected");

        const QString aol = QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-aolclient");
        const QString msn = QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-msnclient");
        QTest::newRow("aol im") << "AOL IM" << aol
                                << Commands{{"buddylist", "me2", "Buddies (1/3)", "Bob"},
                                            {"open", "Bob"},
                                            {"say", "Bob", "Bob", "this is old news"}}
                                << Commands{{"say", "Bob", "me2", "my own line"},
                                            {"say", "Bob", "Bob", "hello from the buddy window"}}
                                << "hello from the buddy window"
                                << "this is old news";
        QTest::newRow("aol chat") << "AOL IM - Chat" << aol
                                  << Commands{{"open", "Lounge", "chat"},
                                              {"say", "Lounge", "Ann", "an old chat line"}}
                                  << Commands{{"say", "Lounge", "Ann", "welcome to the lounge"}}
                                  << "welcome to the lounge"
                                  << "an old chat line";
        QTest::newRow("msn") << "MSN" << msn
                             << Commands{{"contacts", "Carl", "Dana"},
                                         {"signin"},
                                         {"open", "Carl"},
                                         {"say", "Carl", "Carl", "seen before start"}}
                             << Commands{{"say", "Carl", "Me", "mine"},
                                         {"say", "Carl", "Carl", "good evening from messenger"}}
                             << "good evening from messenger"
                             << "seen before start";
    }

    // The first sighting is remembered, not spoken; the next message is
    // spoken alone, and it is heard.
    void source()
    {
        QFETCH(QString, source);
        QFETCH(QString, client);
        QFETCH(Commands, before);
        QFETCH(Commands, arrives);
        QFETCH(QString, expected);
        QFETCH(QString, notExpected);
        expected = expected.toUpper();
        notExpected = notExpected.toUpper();

        ClientProcess im;
        QVERIFY(im.start(client, m_session.environment()));
        for (const QStringList &c : before)
            QVERIFY2(im.command(c), qPrintable(c.join(' ') + ": " + im.lastAnswer()));

        VocaliaRun vocalia(m_session.environment(), m_pulse);
        const QString started = vocalia.start(source);
        QVERIFY2(started.isEmpty(), qPrintable(started));
        const QString tag = QString(QTest::currentDataTag()).replace(' ', '-');
        m_session.screenshot("e2e-" + tag + "-started.png");
        // Give the reader a few passes over what was there before.
        QTest::qWait(1500);
        vocalia.startRecording();
        for (const QStringList &c : arrives)
            QVERIFY2(im.command(c), qPrintable(c.join(' ') + ": " + im.lastAnswer()));
        QTRY_VERIFY2_WITH_TIMEOUT(vocalia.spoken().contains(expected), qPrintable(vocalia.log()), 30000);
        m_session.screenshot("e2e-" + tag + "-spoken.png");
        QVERIFY2(!vocalia.spoken().contains(notExpected), qPrintable(vocalia.log()));
        QVERIFY(!vocalia.spoken().contains(QStringLiteral("MINE")));
        QVERIFY(!vocalia.spoken().contains(QStringLiteral("MY OWN LINE")));

        // The window closes; Vocalia goes on and still closes cleanly.
        im.stop();
        QTest::qWait(1000);
        QVERIFY(vocalia.running());
        const double audible = vocalia.stopRecording();
        QVERIFY2(audible > 0.5 && audible < 20, qPrintable(QString::number(audible)));
        QVERIFY(vocalia.stop());
    }

    // Bob's stored voice is the slowest speed: his line lasts far longer
    // than the same line from Ann, who has none. Once muted from the
    // keyboard (Ctrl+M, the buddy last heard), Bob is not heard; Ann still is.
    void storedVoiceAndMute()
    {
        ClientProcess im;
        QVERIFY(im.start(QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-aolclient"), m_session.environment()));
        for (const QStringList &c : Commands{{"buddylist", "me2", "Buddies (2/2)", "Bob", "Ann"},
                                             {"open", "Bob"},
                                             {"say", "Bob", "Bob", "old"},
                                             {"open", "Ann"},
                                             {"say", "Ann", "Ann", "old"}})
            QVERIFY2(im.command(c), qPrintable(c.join(' ') + ": " + im.lastAnswer()));
        VocaliaRun vocalia(m_session.environment(), m_pulse);
        const QString started =
            vocalia.start(QStringLiteral("AOL IM"),
                          {{QStringLiteral("BuddyVoice^A^Bob"), QStringLiteral("80/50/English (America)")}});
        QVERIFY2(started.isEmpty(), qPrintable(started));
        // The user has the window in front before anyone writes: its buddy
        // list takes the keyboard and picks its first row, which makes Save
        // and Mute usable. (A row made current by a message is no pick.)
        QVERIFY2(vocalia.pressKey(QStringLiteral("shift")), "xdotool could not reach the main window");
        QTest::qWait(1500);
        const QString line = QStringLiteral("the same words from each of them");
        const QString heard = line.toUpper();

        vocalia.startRecording();
        QVERIFY(im.command({"say", "Ann", "Ann", line}));
        QTRY_COMPARE_WITH_TIMEOUT(vocalia.spoken().count(heard), 1, 30000);
        QTest::qWait(6000);
        const double ann = vocalia.stopRecording();

        vocalia.startRecording();
        QVERIFY(im.command({"say", "Bob", "Bob", line}));
        QTRY_COMPARE_WITH_TIMEOUT(vocalia.spoken().count(heard), 2, 30000);
        QTest::qWait(8000);
        const double bob = vocalia.stopRecording();
        QVERIFY2(ann > 0.5 && bob > 2 * ann,
                 qPrintable(QStringLiteral("Ann %1 s, Bob %2 s").arg(ann).arg(bob)));

        // Bob, the buddy last heard, is the one chosen in the list.
        QVERIFY2(vocalia.pressKey(QStringLiteral("ctrl+m")), "xdotool could not reach the main window");
        QTest::qWait(1000);
        m_session.screenshot(QStringLiteral("e2e-bob-muted.png"));
        QVERIFY(im.command({"say", "Bob", "Bob", "bob is muted now"}));
        QVERIFY(im.command({"say", "Ann", "Ann", "ann is still heard"}));
        QTRY_VERIFY2_WITH_TIMEOUT(vocalia.spoken().contains(QStringLiteral("ANN IS STILL HEARD")),
                                  qPrintable(vocalia.log()), 30000);
        QTest::qWait(1500);
        QVERIFY2(!vocalia.spoken().contains(QStringLiteral("BOB IS MUTED NOW")), qPrintable(vocalia.log()));
        im.stop();
        QVERIFY(vocalia.stop());
    }

    // A client that stops answering in the middle of the reading: Vocalia
    // still answers its keys at once (F5 repeats the last text) and reads
    // the client again once it wakes up.
    void hungClient()
    {
        ClientProcess im;
        QVERIFY(im.start(QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-aolclient"), m_session.environment()));
        QVERIFY(im.command({"open", "Lounge", "chat"}));
        QVERIFY(im.command({"say", "Lounge", "Ann", "before the hang"}));
        VocaliaRun vocalia(m_session.environment(), m_pulse);
        const QString started = vocalia.start(QStringLiteral("AOL IM - Chat"));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        QTest::qWait(1000);
        const qsizetype spokenBefore = vocalia.spoken().size();
        ::kill(static_cast<pid_t>(im.pid()), SIGSTOP);
        QTest::qWait(1000);
        QVERIFY2(vocalia.pressKey(QStringLiteral("F5")), "xdotool could not reach the main window");
        QTRY_VERIFY_WITH_TIMEOUT(vocalia.spoken().size() > spokenBefore, 5000);
        ::kill(static_cast<pid_t>(im.pid()), SIGCONT);
        QVERIFY(im.command({"say", "Lounge", "Ann", "after the hang"}));
        QTRY_VERIFY2_WITH_TIMEOUT(vocalia.spoken().contains(QStringLiteral("AFTER THE HANG")),
                                  qPrintable(vocalia.log()), 30000);
        im.stop();
        QVERIFY(vocalia.stop());
    }

    // Text copied by another program is spoken once.
    void clipboard()
    {
        VocaliaRun vocalia(m_session.environment(), m_pulse);
        const QString started = vocalia.start(QStringLiteral("ClipBoard"));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        vocalia.startRecording();
        QProcess xclip;
        xclip.setProcessEnvironment(m_session.environment());
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-quiet")});
        QVERIFY(xclip.waitForStarted());
        xclip.write("copied from another program");
        xclip.closeWriteChannel();
        QTRY_VERIFY2_WITH_TIMEOUT(vocalia.spoken().contains(QStringLiteral("COPIED FROM ANOTHER PROGRAM")),
                                  qPrintable(vocalia.log()), 30000);
        m_session.screenshot(QStringLiteral("e2e-clipboard-spoken.png"));
        QTest::qWait(1500);
        QCOMPARE(vocalia.spoken().count(QStringLiteral("COPIED FROM ANOTHER PROGRAM")), 1);
        xclip.kill();
        xclip.waitForFinished();
        const double audible = vocalia.stopRecording();
        QVERIFY2(audible > 0.5 && audible < 20, qPrintable(QString::number(audible)));
        QVERIFY(vocalia.stop());
    }

    // No accessibility bus at all: the chat source, read on every tick, says
    // once what to turn on and the program goes on.
    void missingAccessibilityBus()
    {
        ClientProcess im;
        QVERIFY(im.start(QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-aolclient"), m_session.environment()));
        QVERIFY(im.command({"open", "Lounge", "chat"}));
        VocaliaRun vocalia(m_session.environment(), m_pulse);
        // Neither the session bus nor the accessibility bus it would name.
        QProcessEnvironment noBus;
        noBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                     QStringLiteral("unix:path=") + vocalia.homePath() + QStringLiteral("/no-bus"));
        noBus.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"),
                     QStringLiteral("unix:path=") + vocalia.homePath() + QStringLiteral("/no-a11y-bus"));
        const QString started = vocalia.start(QStringLiteral("AOL IM - Chat"), {}, noBus);
        QVERIFY2(started.isEmpty(), qPrintable(started));
        QVERIFY(im.command({"say", "Lounge", "Ann", "nobody hears this"}));
        QTest::qWait(3000);
        const QString log = vocalia.log();
        QCOMPARE(log.count(QStringLiteral("accessibility bus cannot be reached")), 1);
        QVERIFY(!vocalia.spoken().contains(QStringLiteral("NOBODY HEARS THIS")));
        QVERIFY(vocalia.running());
        QVERIFY(vocalia.stop());
    }

    void cleanupTestCase() { m_pulse.stop(); }

private:
    DesktopSession m_session;
    PulseServer m_pulse;
};

QTEST_GUILESS_MAIN(TestDesktopEndToEnd)
#include "tst_desktopendtoend.moc"
