// One copy of the real program at a time, on a desktop of the test's own: a
// later start brings the running copy forward and ends, having written
// nothing, and only the running copy reads the clipboard; a running copy
// that does not answer is reported. Without a session bus a lock in the
// runtime folder refuses a later start with a message, and the lock a
// killed copy left is taken over.
#include "support/clipboardowner.h"
#include "support/desktopsession.h"
#include "support/pulseserver.h"
#include "support/vocaliarun.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

using vocalia::PulseServer;
using vocalia::test::ClipboardOwner;
using vocalia::test::DesktopSession;
using vocalia::test::readTextFile;
using vocalia::test::VocaliaRun;

namespace {

// How a later start ended.
struct LaterStart
{
    bool ended = false;
    int status = -1;
    // Its settings and data folders were made (with a settings file, the
    // dictionaries' copy).
    bool wroteFiles = true;
};

const QString AskedToComeForward = QStringLiteral("NOTE: Brought to the front for another start.");

} // namespace

class TestOneCopy : public QObject
{
    Q_OBJECT
private:
    DesktopSession m_session;
    PulseServer m_pulse;

    // The program started again by the same user, in a home of its own,
    // its log written to transcript.
    LaterStart startAgain(const QString &transcript, const QProcessEnvironment &extra = {})
    {
        QTemporaryDir home;
        QProcessEnvironment env = m_session.environment();
        env.insert(QStringLiteral("PULSE_SERVER"), QString::fromLocal8Bit(m_pulse.serverString()));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("VOCALIA_TRANSCRIPT"), transcript);
        env.insert(QStringLiteral("VOCALIA_HEADLESS"), QStringLiteral("1"));
        env.insert(extra);
        QProcess later;
        later.setProcessEnvironment(env);
        later.setProcessChannelMode(QProcess::ForwardedChannels);
        later.start(QStringLiteral(VOCALIA_BIN_DIR "/vocalia"), {});
        LaterStart result;
        result.ended = later.waitForFinished(60000);
        if (!result.ended) {
            later.kill();
            later.waitForFinished();
        }
        result.status = later.exitCode();
        result.wroteFiles = QFileInfo::exists(home.filePath(QStringLiteral("config"))) ||
                            QFileInfo::exists(home.filePath(QStringLiteral("data")));
        return result;
    }
    // Neither the session bus nor an accessibility bus it would name.
    static QProcessEnvironment noSessionBus(const QString &folder)
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + folder + QStringLiteral("/no-bus"));
        env.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + folder + QStringLiteral("/no-a11y-bus"));
        return env;
    }
    static QStringList messages(const QString &log)
    {
        return log.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^MESSAGE: ")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_session.startForTest())
            return;
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorString()));
    }
    void cleanupTestCase() { m_pulse.stop(); }

    // The menu entry clicked twice: the later start ends at once, quietly,
    // and only the running copy reads what is copied, once. Both log to the
    // same file, as they would in a user's terminal.
    void laterStartHandsOverToTheRunningCopy()
    {
        VocaliaRun first(m_session.environment(), m_pulse);
        const QString started = first.start(QStringLiteral("ClipBoard"));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        const QString transcript = QDir(first.homePath()).filePath(QStringLiteral("spoken.log"));

        const LaterStart later = startAgain(transcript);
        QVERIFY(later.ended);
        QCOMPARE(later.status, 0);
        QVERIFY(!later.wroteFiles);
        QTRY_VERIFY_WITH_TIMEOUT(first.log().contains(AskedToComeForward), 20000);

        ClipboardOwner owner(m_session);
        QVERIFY(owner.start(QStringLiteral("one reader hears this")));
        QTRY_VERIFY_WITH_TIMEOUT(first.spoken().contains(QStringLiteral("ONE READER HEARS THIS")), 30000);
        QVERIFY(first.stop());
        const QString log = first.log();
        QCOMPARE(first.spoken().count(QStringLiteral("ONE READER HEARS THIS")), 1);
        QCOMPARE(log.count(QStringLiteral("NOTE: Vocalia is running.")), 1);
        QVERIFY2(messages(log).isEmpty(), qPrintable(log));
    }

    // A running copy that is hung (stopped here): the later start says it
    // cannot be reached, ends with status 1 and starts no second reader.
    void runningCopyThatDoesNotAnswerIsReported()
    {
        VocaliaRun first(m_session.environment(), m_pulse);
        const QString started = first.start(QStringLiteral("ClipBoard"));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        QTemporaryDir logs;
        const QString transcript = logs.filePath(QStringLiteral("later.log"));
        ::kill(static_cast<pid_t>(first.pid()), SIGSTOP);
        const LaterStart later = startAgain(transcript);
        ::kill(static_cast<pid_t>(first.pid()), SIGCONT);

        QVERIFY(later.ended);
        QCOMPARE(later.status, 1);
        QVERIFY(!later.wroteFiles);
        const QString log = readTextFile(transcript);
        QCOMPARE(messages(log).size(), 1);
        QVERIFY2(messages(log).first().startsWith(QStringLiteral(
                     "MESSAGE: Vocalia is already running, but the running copy cannot be reached: it does "
                     "not answer on the session bus")),
                 qPrintable(log));
        QVERIFY(!log.contains(QStringLiteral("SPEAK:")));
        QVERIFY(first.stop());
    }

    // No session bus: the lock file in the runtime folder names the running
    // copy, a later start is refused with a message, and once the running
    // copy has been killed outright the next start takes the lock over.
    void withoutASessionBusALockDecides()
    {
        QTemporaryDir logs;
        const QProcessEnvironment noBus = noSessionBus(logs.path());
        const QString lockFile = QDir(m_session.environment().value(QStringLiteral("XDG_RUNTIME_DIR")))
                                     .filePath(QStringLiteral("invalid.vocalia.Vocalia.lock"));
        auto first = std::make_unique<VocaliaRun>(m_session.environment(), m_pulse);
        QString started = first->start(QStringLiteral("ClipBoard"), {}, noBus);
        QVERIFY2(started.isEmpty(), qPrintable(started));
        QCOMPARE(readTextFile(lockFile).trimmed(), QString::number(first->pid()));

        const QString transcript = logs.filePath(QStringLiteral("later.log"));
        const LaterStart later = startAgain(transcript, noBus);
        QVERIFY(later.ended);
        QCOMPARE(later.status, 1);
        QVERIFY(!later.wroteFiles);
        const QStringList said = messages(readTextFile(transcript));
        QCOMPARE(said.size(), 1);
        QVERIFY2(
            said.first().startsWith(QStringLiteral("MESSAGE: Vocalia is already running, but the running "
                                                   "copy cannot be reached: without a session bus")),
            qPrintable(said.first()));
        QVERIFY2(said.first().contains(QStringLiteral("process %1 holds %2").arg(first->pid()).arg(lockFile)),
                 qPrintable(said.first()));

        ::kill(static_cast<pid_t>(first->pid()), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(!first->running(), 20000);
        first.reset();
        QVERIFY(QFileInfo::exists(lockFile));
        VocaliaRun next(m_session.environment(), m_pulse);
        started = next.start(QStringLiteral("ClipBoard"), {}, noBus);
        QVERIFY2(started.isEmpty(), qPrintable(started));
        QCOMPARE(readTextFile(lockFile).trimmed(), QString::number(next.pid()));
        QVERIFY(next.stop());
    }
};

QTEST_GUILESS_MAIN(TestOneCopy)
#include "tst_onecopy.moc"
