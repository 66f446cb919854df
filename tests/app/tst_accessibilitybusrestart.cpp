// The accessibility bus going away and coming back while Vocalia runs, as
// it does when a session's accessibility service is restarted: Vocalia
// finds the new bus by itself and reads a client on it, both the
// conversation's text and the client's announcements that start a pass.
// (A client that was running stays on the old bus: Qt's bridge, like GTK's,
// does not move to a new one, so nobody can read it until it starts again.)
#include "platform/x11/x11windowsystem.h"
#include "sources/sourcelist.h"
#include "support/desktopsession.h"
#include "support/pulseserver.h"
#include "support/vocaliarun.h"

#include <QtTest>

#include <optional>

using vocalia::NoWindow;
using vocalia::PulseServer;
using vocalia::WindowHandle;
using vocalia::X11WindowSystem;
using vocalia::test::ClientProcess;
using vocalia::test::DesktopSession;
using vocalia::test::VocaliaRun;

class TestAccessibilityBusRestart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!m_session.startForTest())
            return;
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorString()));
    }

    void readingResumes()
    {
        std::optional<ClientProcess> im;
        // The first client shows a line before Vocalia starts, which is
        // not read; the one started after the restart opens empty (a window
        // that opens with a line in it is read as a new message).
        const auto startClient = [&](const QString &firstLine) {
            im.emplace();
            QVERIFY(
                im->start(QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-aolclient"), m_session.environment()));
            QList<QStringList> commands{{QStringLiteral("buddylist"), QStringLiteral("me2"),
                                         QStringLiteral("Buddies (1/1)"), QStringLiteral("Bob")},
                                        {QStringLiteral("open"), QStringLiteral("Bob")}};
            if (!firstLine.isEmpty())
                commands.append(
                    {QStringLiteral("say"), QStringLiteral("Bob"), QStringLiteral("Bob"), firstLine});
            for (const QStringList &c : commands)
                QVERIFY2(im->command(c), qPrintable(c.join(u' ') + QStringLiteral(": ") + im->lastAnswer()));
        };
        startClient(QStringLiteral("an old line"));
        QVERIFY(m_session.turnAccessibilityOn());

        // The poll's tick comes only every ten minutes: what is read comes
        // from the client's announcements.
        VocaliaRun vocalia(m_session.environment(), m_pulse);
        const QString started =
            vocalia.start(QStringLiteral("AOL IM"), {{QStringLiteral("MTimer"), "600000"}});
        QVERIFY2(started.isEmpty(), qPrintable(started));
        // A numbered line a while until one is heard: the first
        // announcement may only start the pass that sees the window first.
        // Gives the lines said.
        const auto sayUntilHeard = [&](const QString &words) {
            for (int n = 1; n <= 12; ++n) {
                const QString line = QStringLiteral("%1 %2").arg(words).arg(n);
                if (!im->command({QStringLiteral("say"), QStringLiteral("Bob"), QStringLiteral("Bob"), line}))
                    return 0;
                const QDeadlineTimer wait(10000);
                while (!wait.hasExpired()) {
                    QTest::qWait(100);
                    if (vocalia.spoken().contains(line.toUpper()))
                        return n;
                }
            }
            return 0;
        };
        const int before = sayUntilHeard(QStringLiteral("before the restart"));
        QVERIFY2(before > 0, qPrintable(vocalia.log()));

        QVERIFY2(m_session.stopAccessibilityBus(), "the accessibility bus was not running");
        // Started again as a screen reader starts it, and the client with it.
        QVERIFY(m_session.turnAccessibilityOn());
        im->stop();
        startClient(QString());
        // The client is on the new bus once its conversation is found there
        // (asked from here, afresh each time).
        QTRY_VERIFY_WITH_TIMEOUT(clientShowsConversation(), 60000);
        // Vocalia said where reading stood.
        QTRY_VERIFY2_WITH_TIMEOUT(vocalia.log().contains(QStringLiteral("The accessibility bus went away")),
                                  qPrintable(vocalia.log()), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(vocalia.log().contains(QStringLiteral("The accessibility bus is back")),
                                 60000);
        const int after = sayUntilHeard(QStringLiteral("after the restart"));
        QVERIFY2(after > 0, qPrintable(vocalia.log()));
        QVERIFY(vocalia.running());
        // Nothing is read twice, nothing old at all.
        const QStringList spoken = vocalia.spoken();
        QVERIFY2(!spoken.contains(QStringLiteral("AN OLD LINE")), qPrintable(vocalia.log()));
        for (const auto &[words, said] :
             {std::pair{"BEFORE THE RESTART", before}, {"AFTER THE RESTART", after}}) {
            for (int n = 1; n <= said; ++n) {
                QVERIFY2(spoken.count(QStringLiteral("%1 %2").arg(QLatin1String(words)).arg(n)) <= 1,
                         qPrintable(vocalia.log()));
            }
        }
        im->stop();
        QVERIFY(vocalia.stop());
    }

private:
    static bool clientShowsConversation()
    {
        X11WindowSystem windows(vocalia::clientWindows());
        for (WindowHandle w = windows.findWindow(QStringLiteral("AIM_IMessage")); w != NoWindow;
             w = windows.nextWindow(w)) {
            const WindowHandle c =
                windows.findChildWindow(w, QStringLiteral("WndAte32Class"), QStringLiteral("AteWindow"));
            if (c != NoWindow)
                return true;
        }
        return false;
    }

    DesktopSession m_session;
    PulseServer m_pulse;
};

QTEST_GUILESS_MAIN(TestAccessibilityBusRestart)
#include "tst_accessibilitybusrestart.moc"
