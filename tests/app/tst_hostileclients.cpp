// Vocalia on a desktop where one messaging client is hostile to its reader
// (100,000 accessible objects in a window, a 50 MB conversation, objects
// whose parents and children loop, objects that vanish as they are asked
// for, a pane that claims two thousand million children, 10,000 text
// changes a second) beside an ordinary one: the ordinary
// client's lines are still spoken, the keys still answered, and the
// program's and its accessibility helper's memory stay bounded.
#include "support/desktopsession.h"
#include "support/pulseserver.h"
#include "support/vocaliarun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <functional>
#include <unistd.h>

using vocalia::PulseServer;
using vocalia::test::ClientProcess;
using vocalia::test::DesktopSession;
using vocalia::test::VocaliaRun;

namespace {

using Commands = QList<QStringList>;

// A process's peak resident memory in megabytes (VmHWM), -1 when unknown.
// The bound on the peak memory of the program and of its helper. The
// address sanitizer keeps freed blocks aside (256 MB of them) and an eighth
// more for its shadow, which is no measure of the program's own.
#if defined(__SANITIZE_ADDRESS__)
constexpr double MostMegabytes = 300 * 1.125 + 256;
#else
constexpr double MostMegabytes = 300;
#endif

double peakMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// The processor time a process has used, in seconds; -1 when unknown.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // After "pid (comm) ": state is field 3, utime and stime fields 14, 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

// The accessibility helper the program started: its child of that name.
qint64 helperOf(qint64 pid)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (comm) state ppid ..."; comm may hold blanks, not ")".
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (line.contains("(vocalia-accessi") && rest.value(1).toLongLong() == pid)
            return entry.toLongLong();
    }
    return 0;
}

constexpr int KeyRounds = 5;

// Milliseconds until done() holds, looked at every few milliseconds so that
// the figure is close; -1 when it did not within timeoutMs.
qint64 msUntil(const std::function<bool()> &done, qint64 timeoutMs = 30000)
{
    QElapsedTimer since;
    since.start();
    while (!done()) {
        if (since.hasExpired(timeoutMs))
            return -1;
        QThread::msleep(2);
    }
    return since.elapsed();
}

QString joined(const QList<qint64> &values)
{
    QStringList texts;
    for (const qint64 v : values)
        texts << QString::number(v);
    return texts.join(QStringLiteral(", "));
}

} // namespace

class TestHostileClients : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!m_session.startForTest())
            return;
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorString()));
    }

    void hostileDesktop()
    {
        ClientProcess hostile, aol;
        startClients(hostile, aol);
        if (QTest::currentTestFailed())
            return;
        QElapsedTimer run;
        run.start();
        VocaliaRun vocalia(m_session.environment(), m_pulse);
        const QString started = vocalia.start(QStringLiteral("AOL IM"));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        // Spoken only once a pass has seen Bob's window before, and with it
        // every other window of the walk: the hung programs' time-outs make
        // that walk slow, and slower still on a loaded machine (over a minute
        // seen while another build ran beside it).
        QVERIFY(aol.command({"say", "Bob", "Bob", "first through"}));
        QTRY_VERIFY2_WITH_TIMEOUT(vocalia.spoken().contains(QStringLiteral("FIRST THROUGH")),
                                  qPrintable(vocalia.log()), 180000);

        // Lines in the windows whose conversation can be found are spoken
        // there too; the wide window's and the liar's lie beyond what a
        // search looks at.
        const QList<QStringList> lines{{"Loop", "past the loop"},
                                       {"Vanish", "past the vanishing"},
                                       {"Flood", "under the flood"},
                                       {"Big", "after the history"}};
        for (const QStringList &line : lines)
            QVERIFY(hostile.command({"say", line.at(0), line.at(0), line.at(1)}));
        QVERIFY(hostile.command({"say", "Wide", "Wide", "beyond the wide pane"}));
        for (const QStringList &line : lines)
            QTRY_VERIFY2_WITH_TIMEOUT(vocalia.spoken().contains(line.at(1).toUpper()),
                                      qPrintable(line.at(1) + "\n" + vocalia.log()), 60000);

        KeyFigures keys;
        pressKeys(vocalia, aol, keys);
        if (QTest::currentTestFailed())
            return;
        // The hostile client never broke the reading.
        QVERIFY2(!vocalia.log().contains(QStringLiteral("accessibility helper")), qPrintable(vocalia.log()));
        QVERIFY(hostile.command({"flooded", "Flood"}));
        const QString flooded = hostile.lastAnswer().section(' ', 1);
        // The flood ran all along: a few seconds' worth at the least.
        QVERIFY2(flooded.toLongLong() > 20000, qPrintable(hostile.lastAnswer()));
        // The panes too large to search through are looked through again
        // only now and then, not at every pass: at most one search (800
        // objects) every five seconds each.
        const qint64 mostAsked = 800 * (2 + run.elapsed() / 5000);
        QList<qint64> asked;
        for (const QString &name : {QStringLiteral("Wide"), QStringLiteral("Liar")}) {
            QVERIFY(hostile.command({"asked", name}));
            asked << hostile.lastAnswer().section(' ', 1).toLongLong();
            QVERIFY2(asked.last() > 0 && asked.last() <= mostAsked,
                     qPrintable(name + ": " + hostile.lastAnswer()));
        }

        // With a 50 MB conversation in sight, the program holds no more than
        // a few copies of what it reads of it (four million characters at
        // most) beside its own 100 MB or so; the helper the same.
        const double program = peakMegabytes(vocalia.pid());
        const qint64 helper = helperOf(vocalia.pid());
        QVERIFY(helper > 0);
        const double helperMb = peakMegabytes(helper);
        QVERIFY2(program > 0 && program < MostMegabytes, qPrintable(QString::number(program)));
        QVERIFY2(helperMb > 0 && helperMb < MostMegabytes, qPrintable(QString::number(helperMb)));
        const double busy = cpuSeconds(vocalia.pid()) + cpuSeconds(helper);
        qInfo("From xdotool's start: F5 to its text spoken %s ms, Stop to quiet %s ms (the recording's lag "
              "included); xdotool's own runs %s ms; the line %.1f s; peak memory %.0f MB (program), %.0f MB "
              "(helper); %s status changes; children asked for %s; run %.1f s, %.1f s of processor time "
              "(program and helper)",
              qPrintable(joined(keys.f5Ms)), qPrintable(joined(keys.stopMs)),
              qPrintable(joined(keys.xdotoolMs)), keys.lineSeconds, program, helperMb, qPrintable(flooded),
              qPrintable(joined(asked)), run.elapsed() / 1000.0, busy);
        QVERIFY(vocalia.running());
        QVERIFY(vocalia.stop());
    }

    void cleanupTestCase() { m_pulse.stop(); }

private:
    // How long the keys took, each round.
    struct KeyFigures
    {
        QList<qint64> f5Ms, stopMs, xdotoolMs;
        double lineSeconds = 0;
    };

    // The hostile client's windows, one for each way it is hostile, and the
    // AOL imitation client with Bob's window.
    void startClients(ClientProcess &hostile, ClientProcess &aol)
    {
        // The client is this test's own fixture, not the program: what its
        // GTK and GLib still hold when it ends is not a leak of the program's.
        QProcessEnvironment environment = m_session.environment();
        if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
            environment.insert(QStringLiteral("ASAN_OPTIONS"),
                               environment.value(QStringLiteral("ASAN_OPTIONS")) +
                                   QStringLiteral(":detect_leaks=0"));
        QVERIFY(hostile.start(QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-hostileclient"), environment));
        for (const QStringList &c : Commands{{"open", "Wide", "wide", "100000"},
                                             {"open", "Loop", "loop"},
                                             {"open", "Vanish", "vanish"},
                                             {"open", "Liar", "liar"},
                                             {"open", "Big", "plain"},
                                             {"big", "Big", "50"},
                                             {"say", "Big", "Big", "the last of the old lines"},
                                             {"open", "Flood", "flood", "10000"}})
            QVERIFY2(hostile.command(c), qPrintable(c.join(' ') + ": " + hostile.lastAnswer()));
        QVERIFY(aol.start(QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-aolclient"), m_session.environment()));
        QVERIFY(aol.command({"buddylist", "me2", "Buddies (1/1)", "Bob"}));
        QVERIFY(aol.command({"open", "Bob"}));
        QVERIFY(aol.command({"say", "Bob", "Bob", "old news"}));
    }

    // F5 repeats the last text spoken (once it has been heard to its end),
    // Stop silences it; a few times, for the figures.
    void pressKeys(VocaliaRun &vocalia, ClientProcess &aol, KeyFigures &figures)
    {
        const QString line = QStringLiteral(
            "this is a long line from Bob that goes on and on so that there is time to stop it while "
            "it is being spoken, one word after another, until the end of a rather long sentence indeed");
        vocalia.startRecording();
        QVERIFY(aol.command({"say", "Bob", "Bob", line}));
        QTRY_VERIFY_WITH_TIMEOUT(vocalia.heardSoFar() > 1.0, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(vocalia.quietAtEnd() > 2.0, 60000);
        const double once = figures.lineSeconds = vocalia.heardSoFar();
        // Long enough for a Stop to be told from the line's own end.
        QVERIFY2(once > 4, qPrintable(QString::number(once)));
        for (int round = 0; round < KeyRounds; ++round) {
            const double heard = vocalia.heardSoFar();
            // Timed from xdotool's start: the key goes out at the end of
            // its run (xdotoolMs), so the answer came between the two.
            QElapsedTimer key;
            key.start();
            QVERIFY2(vocalia.pressKey(QStringLiteral("F5")), "xdotool could not reach the main window");
            figures.xdotoolMs << key.elapsed();
            QVERIFY2(msUntil([&] { return vocalia.spoken().count(line.toUpper()) == round + 2; }) >= 0,
                     qPrintable(vocalia.log()));
            figures.f5Ms << key.elapsed();
            QTRY_VERIFY_WITH_TIMEOUT(vocalia.heardSoFar() > heard + 0.5, 30000);
            key.start();
            QVERIFY2(vocalia.pressKey(QStringLiteral("ctrl+p")), "xdotool could not reach the main window");
            figures.xdotoolMs << key.elapsed();
            // What is left of the line lasts longer than this wait: only
            // Stop makes it quiet. The quiet began that long before it was
            // seen.
            double quiet = 0;
            const auto quieted = [&] { return (quiet = vocalia.quietAtEnd()) > 1.0; };
            QVERIFY2(msUntil(quieted, qint64(once * 500)) >= 0, "still speaking after Stop");
            figures.stopMs << key.elapsed() - qint64(quiet * 1000);
        }
        const double all = vocalia.stopRecording();
        // Each round stopped a good way before the line's end.
        QVERIFY2(all < once * (1 + KeyRounds) * 0.6,
                 qPrintable(QStringLiteral("%1 s once, %2 s in all").arg(once).arg(all)));
    }

    DesktopSession m_session;
    PulseServer m_pulse;
};

QTEST_GUILESS_MAIN(TestHostileClients)
#include "tst_hostileclients.moc"
