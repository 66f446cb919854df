// Which copy of the program a start is, against the real thing: a lock file
// in a folder of the test's own, and the program's name on a private
// dbus-daemon (one that gives names, one that refuses the program's).
#include "platform/dbus/dbusprograminstance.h"
#include "platform/dbus/dbusremotecontrol.h"
#include "platform/storage/runtimelockinstance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using vocalia::DbusProgramInstance;
using vocalia::ProgramInstance;
using vocalia::RuntimeLockInstance;
using Outcome = vocalia::ProgramInstance::Outcome;

namespace {

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Takes every call and answers none: a program that hangs.
class SilentObject : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override { return true; }
};

// A session bus of the test's own; policy: extra rules inside <policy>.
class PrivateBus
{
public:
    explicit PrivateBus(const QString &policy = QString())
    {
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                                  "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                                  "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                  "<auth>EXTERNAL</auth><policy context=\"default\"><allow "
                                  "send_destination=\"*\"/><allow receive_sender=\"*\"/><allow "
                                  "own=\"*\"/>%2</policy></busconfig>\n")
                       .arg(m_dir.path(), policy)
                       .toUtf8());
        file.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        m_daemon.waitForStarted();
        const QDeadlineTimer deadline(20000);
        while (m_daemon.state() == QProcess::Running && !m_daemon.canReadLine() && !deadline.hasExpired())
            m_daemon.waitForReadyRead(100);
        m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        for (const QString &name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool running() const { return !m_address.isEmpty(); }
    // A connection of its own, as another process would have.
    QDBusConnection connect(const QString &name)
    {
        m_connections << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

// The claim of a start on another thread, so that this one can answer it.
ProgramInstance::Claim claimElsewhere(QDBusConnection bus)
{
    ProgramInstance::Claim claim;
    std::unique_ptr<QThread> thread(QThread::create([&claim, bus] {
        DbusProgramInstance later(bus, nullptr);
        claim = later.claim();
    }));
    thread->start();
    [[maybe_unused]] const bool ended = QTest::qWaitFor([&] { return thread->isFinished(); }, 60000);
    thread->wait();
    return claim;
}

// The program's commands as a stand-in: what was asked, in order.
class RecordedCommands : public vocalia::RemoteCommands
{
public:
    SpeakOutcome speak(const QString &text) override
    {
        asked << QStringLiteral("speak ") + text;
        return text.isEmpty() ? SpeakOutcome::Empty : SpeakOutcome::Queued;
    }
    void stop() override { asked << QStringLiteral("stop"); }
    void skip() override { asked << QStringLiteral("skip"); }
    void pause() override { asked << QStringLiteral("pause"); }
    void resume() override { asked << QStringLiteral("resume"); }
    void repeatLast() override { asked << QStringLiteral("repeat"); }
    bool speaking() const override { return isSpeaking; }
    bool paused() const override { return false; }

    QStringList asked;
    bool isSpeaking = false;
};

// What another process sees of the program's object.
class BusWatcher : public QObject
{
    Q_OBJECT
public:
    QList<QVariantList> told;

public Q_SLOTS:
    void spoken(const QString &source, const QString &sender, const QString &text)
    {
        told.append({QStringLiteral("MessageSpoken"), source, sender, text});
    }
    void changed(const QString &interface, const QVariantMap &changes, const QStringList &)
    {
        told.append({interface, changes});
    }
};

// A call from another connection of this thread, answered while waiting.
QDBusMessage callFrom(QDBusConnection bus, const QString &interface, const QString &method,
                      const QVariantList &arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromUtf16(vocalia::programbus::ServiceName),
                                                       QStringLiteral("/"), interface, method);
    call.setArguments(arguments);
    QDBusPendingCall pending = bus.asyncCall(call, 20000);
    [[maybe_unused]] const bool done = QTest::qWaitFor([&] { return pending.isFinished(); }, 30000);
    return pending.reply();
}

} // namespace

class TestProgramInstance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("needs dbus-daemon");
    }

    // One holder at a time; the next takes over once the holder has gone.
    void lockIsHeldByOneAtATime()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QLatin1String(RuntimeLockInstance::FileName));
        auto first = std::make_unique<RuntimeLockInstance>(folder.path());
        const ProgramInstance::Claim claimed = first->claim();
        QCOMPARE(claimed.outcome, Outcome::Sole);
        QVERIFY2(claimed.detail.isEmpty(), qPrintable(claimed.detail));
        QCOMPARE(readFile(file), QString::number(::getpid()) + QLatin1Char('\n'));

        RuntimeLockInstance second(folder.path());
        const ProgramInstance::Claim refused = second.claim();
        QCOMPARE(refused.outcome, Outcome::Unreachable);
        QVERIFY2(refused.detail.contains(QStringLiteral("process %1 holds %2").arg(::getpid()).arg(file)),
                 qPrintable(refused.detail));

        first.reset();
        // The file is still there, left as a killed holder leaves it.
        QVERIFY(QFile::exists(file));
        QCOMPARE(RuntimeLockInstance(folder.path()).claim().outcome, Outcome::Sole);
    }

    // The lock's folder: the runtime folder only when nobody else can write
    // to it; otherwise a private folder in the user's cache folder.
    void lockFolder_data()
    {
        QTest::addColumn<bool>("runtimeSet");
        QTest::addColumn<int>("runtimeMode");
        QTest::addColumn<bool>("inRuntime");
        QTest::newRow("private runtime folder") << true << 0700 << true;
        QTest::newRow("runtime folder others may write to") << true << 0777 << false;
        QTest::newRow("runtime folder its group may write to") << true << 0770 << false;
        QTest::newRow("no runtime folder") << false << 0 << false;
    }
    void lockFolder()
    {
        QFETCH(bool, runtimeSet);
        QFETCH(int, runtimeMode);
        QFETCH(bool, inRuntime);
        QTemporaryDir runtime, cache;
        QVERIFY(::chmod(QFile::encodeName(runtime.path()).constData(), static_cast<mode_t>(runtimeMode)) ==
                    0 ||
                !runtimeSet);
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR"), oldCache = qgetenv("XDG_CACHE_HOME");
        if (runtimeSet)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        else
            qunsetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        QString why;
        const QString folder = RuntimeLockInstance::defaultFolder(&why);
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        qputenv("XDG_CACHE_HOME", oldCache);

        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(folder, inRuntime ? runtime.path() : cache.filePath(QStringLiteral("Vocalia!")));
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        if (!inRuntime)
            QCOMPARE(info.st_mode & 0777, 0700u);
    }

    // A later start asks the owner of the name to come forward and is done;
    // once the owner has gone, the next start owns the name.
    void laterStartHandsOverToTheOwner()
    {
        PrivateBus bus;
        QVERIFY(bus.running());
        auto first = std::make_unique<DbusProgramInstance>(bus.connect(QStringLiteral("first")), nullptr);
        QSignalSpy activated(first.get(), &ProgramInstance::activationRequested);
        QCOMPARE(first->claim().outcome, Outcome::Sole);

        const ProgramInstance::Claim later = claimElsewhere(bus.connect(QStringLiteral("later")));
        QCOMPARE(later.outcome, Outcome::HandedOver);
        QCOMPARE(activated.count(), 1);

        // This process keeps its connection: only letting go frees the name.
        first.reset();
        DbusProgramInstance next(bus.connect(QStringLiteral("next")), nullptr);
        QCOMPARE(next.claim().outcome, Outcome::Sole);
    }

    // An owner that takes the call and never answers: unreachable, after a
    // while, and no hang.
    void ownerThatDoesNotAnswerIsUnreachable()
    {
        PrivateBus bus;
        QVERIFY(bus.running());
        QDBusConnection hung = bus.connect(QStringLiteral("hung"));
        SilentObject silent;
        QVERIFY(hung.registerVirtualObject(QStringLiteral("/"), &silent));
        QVERIFY(hung.registerService(QString::fromUtf16(vocalia::programbus::ServiceName)));

        DbusProgramInstance later(bus.connect(QStringLiteral("later")), nullptr);
        const ProgramInstance::Claim claim = later.claim();
        QCOMPARE(claim.outcome, Outcome::Unreachable);
        QVERIFY2(claim.detail.startsWith(QStringLiteral("it does not answer on the session bus")),
                 qPrintable(claim.detail));
    }

    // The commands beside Activate: each call reaches the program's
    // commands, an empty text is refused with its own error, the changes
    // and the texts spoken are told to the bus.
    void commandsReachTheProgram()
    {
        PrivateBus bus;
        QVERIFY(bus.running());
        DbusProgramInstance owner(bus.connect(QStringLiteral("owner")), nullptr);
        QCOMPARE(owner.claim().outcome, Outcome::Sole);
        RecordedCommands commands;
        owner.offerCommands(commands);
        QDBusConnection caller = bus.connect(QStringLiteral("caller"));
        const QString control = QString::fromUtf16(vocalia::programbus::ControlInterface);
        BusWatcher watcher;
        QVERIFY(caller.connect(QString(), QStringLiteral("/"), control, QStringLiteral("MessageSpoken"),
                               &watcher, SLOT(spoken(QString, QString, QString))));
        QVERIFY(caller.connect(
            QString(), QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"), &watcher, SLOT(changed(QString, QVariantMap, QStringList))));

        for (const char *method : {"Stop", "Skip", "Pause", "Resume", "RepeatLast"})
            QCOMPARE(callFrom(caller, control, QLatin1String(method)).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(callFrom(caller, control, QStringLiteral("Speak"), {QStringLiteral("hi there")}).type(),
                 QDBusMessage::ReplyMessage);
        const QDBusMessage empty = callFrom(caller, control, QStringLiteral("Speak"), {QString()});
        QCOMPARE(empty.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(empty.errorName(), QString::fromUtf16(vocalia::programbus::NothingToSay));
        QCOMPARE(commands.asked,
                 QStringList({"stop", "skip", "pause", "resume", "repeat", "speak hi there", "speak "}));
        // Activate stays where it was.
        QSignalSpy activated(&owner, &ProgramInstance::activationRequested);
        QCOMPARE(
            callFrom(caller, QString::fromUtf16(vocalia::programbus::Interface), QStringLiteral("Activate"))
                .type(),
            QDBusMessage::ReplyMessage);
        QCOMPARE(activated.count(), 1);

        commands.isSpeaking = true;
        const QDBusMessage speaking = callFrom(caller, QStringLiteral("org.freedesktop.DBus.Properties"),
                                               QStringLiteral("Get"), {control, QStringLiteral("Speaking")});
        QCOMPARE(speaking.arguments().value(0).value<QDBusVariant>().variant(), QVariant(true));
        Q_EMIT commands.speakingChanged(true);
        Q_EMIT commands.messageSpoken(QStringLiteral("Pidgin"), QStringLiteral("bob"),
                                      QStringLiteral("hello"));
        QTRY_COMPARE(watcher.told.size(), 2);
        QCOMPARE(watcher.told.at(0),
                 (QVariantList{control, QVariantMap{{QStringLiteral("Speaking"), true}}}));
        QCOMPARE(watcher.told.at(1), (QVariantList{"MessageSpoken", "Pidgin", "bob", "hello"}));
    }

    // A bus that will not give the program its name: the lock decides.
    void busRefusingTheNameLeavesItToTheLock()
    {
        PrivateBus bus(QStringLiteral("<deny own=\"invalid.vocalia.Vocalia\"/>"));
        QVERIFY(bus.running());
        QTemporaryDir folder;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^vocalia: the session bus does not give the "
                                                               "program its name: .+")));
        DbusProgramInstance first(bus.connect(QStringLiteral("first")),
                                  std::make_unique<RuntimeLockInstance>(folder.path()));
        QCOMPARE(first.claim().outcome, Outcome::Sole);
        QCOMPARE(RuntimeLockInstance(folder.path()).claim().outcome, Outcome::Unreachable);
    }
};

QTEST_GUILESS_MAIN(TestProgramInstance)
#include "tst_programinstance.moc"
