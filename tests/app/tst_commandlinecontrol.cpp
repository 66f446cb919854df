// The running program controlled from other processes of its session, on a
// desktop and a bus of the test's own: gdbus and "vocalia --say" are heard,
// --stop silences, --pause holds and --resume says the held text again,
// MessageSpoken and PropertiesChanged are told, empty and huge texts and a
// flood of calls have clear outcomes, and the object describes itself in
// valid XML. Without a running copy the commands end with status 1 and say
// so. One start of the program serves all the cases that need it.
#include "support/desktopsession.h"
#include "support/pulseserver.h"
#include "support/vocaliarun.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

using vocalia::PulseServer;
using vocalia::test::DesktopSession;
using vocalia::test::VocaliaRun;

namespace {

const QString Service = QStringLiteral("invalid.vocalia.Vocalia");
const QString Control = QStringLiteral("invalid.vocalia.Vocalia.Control");

// How a command run to its end went.
struct Ran
{
    bool ended = false;
    int status = -1;
    QString out;
    QString err;
};

// A text that takes about a minute to say: only Stop or Pause makes it
// quiet within the waits below.
QString longText(const QString &first)
{
    QString text = first;
    for (int i = 0; i < 25; ++i)
        text += QStringLiteral(" the quick brown fox jumps over the lazy dog");
    return text;
}

} // namespace

// What the program's object tells on the bus.
class BusListener : public QObject
{
    Q_OBJECT
public:
    QList<QStringList> spoken;
    QList<QVariantMap> changes;

public Q_SLOTS:
    void messageSpoken(const QString &source, const QString &sender, const QString &text)
    {
        spoken.append({source, sender, text});
    }
    void propertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
    {
        if (interface == Control)
            changes.append(changed);
    }
};

class TestCommandLineControl : public QObject
{
    Q_OBJECT
private:
    DesktopSession m_session;
    PulseServer m_pulse;
    std::unique_ptr<VocaliaRun> m_vocalia;
    std::unique_ptr<QDBusConnection> m_bus;
    BusListener m_listener;

    Ran run(const QString &program, const QStringList &arguments, const QByteArray &input = QByteArray(),
            const QProcessEnvironment &env = QProcessEnvironment())
    {
        QProcess process;
        process.setProcessEnvironment(env.isEmpty() ? m_session.environment() : env);
        process.start(program, arguments);
        Ran ran;
        if (!process.waitForStarted())
            return ran;
        process.write(input);
        process.closeWriteChannel();
        ran.ended = process.waitForFinished(60000);
        if (!ran.ended) {
            process.kill();
            process.waitForFinished();
        }
        ran.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        ran.out = QString::fromUtf8(process.readAllStandardOutput());
        ran.err = QString::fromUtf8(process.readAllStandardError());
        return ran;
    }
    Ran vocalia(const QStringList &arguments, const QByteArray &input = QByteArray(),
                const QProcessEnvironment &env = QProcessEnvironment())
    {
        return run(QStringLiteral(VOCALIA_BIN_DIR "/vocalia"), arguments, input, env);
    }
    Ran gdbusCall(const QString &method, const QStringList &arguments = {})
    {
        return run(QStringLiteral("gdbus"),
                   QStringList{"call", "--session", "--dest", Service, "--object-path", "/", "--method",
                               Control + QLatin1Char('.') + method} +
                       arguments);
    }
    // A property of the running copy, asked on the bus.
    QVariant property(const QString &name)
    {
        QDBusMessage get = QDBusMessage::createMethodCall(Service, QStringLiteral("/"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << Control << name;
        const QDBusMessage reply = m_bus->call(get, QDBus::Block, 20000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return QVariant();
        return reply.arguments().constFirst().value<QDBusVariant>().variant();
    }
    bool changeTold(const QString &property, bool value) const
    {
        for (const QVariantMap &change : m_listener.changes) {
            if (change.contains(property) && change.value(property).toBool() == value)
                return true;
        }
        return false;
    }
    int timesSpoken(const QString &text) const { return m_vocalia->spoken().count(text.toUpper()); }

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_session.startForTest())
            return;
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorString()));
    }
    void cleanupTestCase()
    {
        if (m_vocalia)
            QVERIFY(m_vocalia->stop());
        m_pulse.stop();
    }

    // Before any copy runs: each command ends at once with status 1 and one
    // sentence, with or without a session bus; --help needs neither.
    void commandsWithoutARunningCopyFail()
    {
        for (const char *option : {"--stop", "--skip", "--pause", "--resume", "--repeat"}) {
            const Ran ran = vocalia({QLatin1String(option)});
            QVERIFY(ran.ended);
            QCOMPARE(ran.status, 1);
            QCOMPARE(ran.err, QStringLiteral("vocalia: Vocalia is not running.\n"));
        }
        const Ran say = vocalia({QStringLiteral("--say"), QStringLiteral("anyone there")});
        QCOMPARE(say.status, 1);
        QCOMPARE(say.err, QStringLiteral("vocalia: Vocalia is not running.\n"));

        QTemporaryDir nowhere;
        QProcessEnvironment noBus = m_session.environment();
        noBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                     QStringLiteral("unix:path=") + nowhere.filePath(QStringLiteral("no-bus")));
        const Ran unreachable = vocalia({QStringLiteral("--stop")}, {}, noBus);
        QCOMPARE(unreachable.status, 1);
        QCOMPARE(unreachable.err,
                 QStringLiteral("vocalia: Vocalia cannot be asked: the session bus cannot be reached.\n"));

        const Ran help = vocalia({QStringLiteral("--help")});
        QCOMPARE(help.status, 0);
        for (const char *option : {"--stop", "--skip", "--pause", "--resume", "--repeat", "--say"})
            QVERIFY2(help.out.contains(QLatin1String(option)), option);
        const Ran wrong = vocalia({QStringLiteral("--say")});
        QCOMPARE(wrong.status, 2);
        QVERIFY(wrong.err.startsWith(QStringLiteral("vocalia: --say needs")));
    }

    // The one start for the cases below.
    void programStarts()
    {
        m_vocalia = std::make_unique<VocaliaRun>(m_session.environment(), m_pulse);
        const QString started = m_vocalia->start(QStringLiteral("ClipBoard"));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        m_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_session.busAddress(), QStringLiteral("test")));
        QVERIFY(m_bus->isConnected());
        QVERIFY(m_bus->connect(Service, QStringLiteral("/"), Control, QStringLiteral("MessageSpoken"),
                               &m_listener, SLOT(messageSpoken(QString, QString, QString))));
        QVERIFY(m_bus->connect(Service, QStringLiteral("/"),
                               QStringLiteral("org.freedesktop.DBus.Properties"),
                               QStringLiteral("PropertiesChanged"), &m_listener,
                               SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
    }

    void introspectionListsTheCommands()
    {
        QVERIFY(m_vocalia);
        QDBusMessage introspect = QDBusMessage::createMethodCall(
            Service, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Introspectable"),
            QStringLiteral("Introspect"));
        const QDBusMessage reply = m_bus->call(introspect, QDBus::Block, 20000);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QXmlStreamReader xml(reply.arguments().constFirst().toString());
        QString interface;
        QStringList members;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QString name = xml.attributes().value(QStringLiteral("name")).toString();
            if (xml.name() == QLatin1String("interface")) {
                interface = name;
            } else if (interface == Control || interface == Service) {
                if (xml.name() == QLatin1String("property"))
                    members << QStringLiteral("%1 %2 %3")
                                   .arg(name, xml.attributes().value(QStringLiteral("type")).toString(),
                                        xml.attributes().value(QStringLiteral("access")).toString());
                else if (xml.name() == QLatin1String("arg"))
                    members << QStringLiteral("  %1 %2").arg(
                        name, xml.attributes().value(QStringLiteral("type")).toString());
                else if (xml.name() != QLatin1String("annotation"))
                    members << interface + QLatin1Char('.') + name;
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        const QStringList expected{
            "invalid.vocalia.Vocalia.Activate",
            "Speaking b read",
            "Paused b read",
            "invalid.vocalia.Vocalia.Control.MessageSpoken",
            "  source s",
            "  sender s",
            "  text s",
            "invalid.vocalia.Vocalia.Control.Speak",
            "  text s",
            "invalid.vocalia.Vocalia.Control.Stop",
            "invalid.vocalia.Vocalia.Control.Skip",
            "invalid.vocalia.Vocalia.Control.Pause",
            "invalid.vocalia.Vocalia.Control.Resume",
            "invalid.vocalia.Vocalia.Control.RepeatLast",
        };
        QCOMPARE(members.size(), expected.size());
        for (const QString &member : expected)
            QVERIFY2(members.contains(member),
                     qPrintable(member + QLatin1String(" in ") + members.join('|')));
    }

    // Heard from gdbus and from the command line, said by MessageSpoken.
    void textsFromOtherProgramsAreHeard()
    {
        QVERIFY(m_vocalia);
        const Ran call = gdbusCall(QStringLiteral("Speak"), {QStringLiteral("hello from gdbus")});
        QCOMPARE(call.status, 0);
        QTRY_VERIFY_WITH_TIMEOUT(timesSpoken(QStringLiteral("hello from gdbus")) == 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_listener.spoken.isEmpty(), 30000);
        const QStringList told = m_listener.spoken.constLast();
        QCOMPARE(told.at(2).toUpper(), QStringLiteral("HELLO FROM GDBUS"));
        QVERIFY(told.at(1).isEmpty());

        const Ran say =
            vocalia({QStringLiteral("--say"), QStringLiteral("said from"), QStringLiteral("a shell")});
        QCOMPARE(say.status, 0);
        QVERIFY(say.err.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(timesSpoken(QStringLiteral("said from a shell")) == 1, 30000);

        // Bytes that are not UTF-8 are left out, the rest is said.
        const Ran input = vocalia({QStringLiteral("--say"), QStringLiteral("-")}, "piped \xff\xfe text\n");
        QCOMPARE(input.status, 0);
        QTRY_VERIFY_WITH_TIMEOUT(timesSpoken(QStringLiteral("piped text")) == 1, 30000);
        QVERIFY(m_vocalia->log().contains(
            QStringLiteral("NOTE: A text handed in to be said held characters that are no text")));
    }

    void emptyAndHugeTextsHaveClearOutcomes()
    {
        QVERIFY(m_vocalia);
        const Ran empty = gdbusCall(QStringLiteral("Speak"), {QStringLiteral("")});
        QVERIFY(empty.status != 0);
        QVERIFY2(empty.err.contains(QStringLiteral("invalid.vocalia.Vocalia.Error.NothingToSay")),
                 qPrintable(empty.err));
        const Ran blank = vocalia({QStringLiteral("--say"), QStringLiteral("  ")});
        QCOMPARE(blank.status, 1);
        QCOMPARE(blank.err, QStringLiteral("vocalia: The running Vocalia did not take it: There is nothing "
                                           "to say: the text is empty.\n"));

        // Ten megabytes: cut, said from its start, and the program answers on.
        QByteArray huge;
        while (huge.size() < 10 * 1024 * 1024)
            huge += "a huge text ";
        huge.truncate(10 * 1024 * 1024);
        const Ran hugeSay = vocalia({QStringLiteral("--say"), QStringLiteral("-")}, huge);
        QCOMPARE(hugeSay.status, 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_vocalia->log().contains(
                                     QStringLiteral("NOTE: A text of 10485760 characters was handed in to be "
                                                    "said; only its first 100000 are said.")),
                                 30000);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_vocalia->log().contains(QStringLiteral("SPEAK: a huge text a huge text"), Qt::CaseInsensitive),
            60000);
        QCOMPARE(vocalia({QStringLiteral("--stop")}).status, 0);
        QTRY_COMPARE_WITH_TIMEOUT(property(QStringLiteral("Speaking")), QVariant(false), 30000);
    }

    // What --stop leaves is silence, and Speaking goes false on the bus.
    void stopSilences()
    {
        QVERIFY(m_vocalia);
        m_listener.changes.clear();
        m_vocalia->startRecording();
        QCOMPARE(vocalia({QStringLiteral("--say"), longText(QStringLiteral("stop me"))}).status, 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_vocalia->heardSoFar() > 0.5, 30000);
        QCOMPARE(property(QStringLiteral("Speaking")), QVariant(true));
        QVERIFY(changeTold(QStringLiteral("Speaking"), true));
        QCOMPARE(vocalia({QStringLiteral("--stop")}).status, 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_vocalia->quietAtEnd() > 3.0, 30000);
        QCOMPARE(property(QStringLiteral("Speaking")), QVariant(false));
        QTRY_VERIFY(changeTold(QStringLiteral("Speaking"), false));
        m_vocalia->stopRecording();
        QCOMPARE(timesSpoken(longText(QStringLiteral("stop me"))), 1);
    }

    // --pause holds the text (quiet, Paused), --resume says it again from
    // its start.
    void pauseHoldsAndResumeSaysAgain()
    {
        QVERIFY(m_vocalia);
        const QString text = longText(QStringLiteral("hold me"));
        m_vocalia->startRecording();
        QCOMPARE(vocalia({QStringLiteral("--say"), text}).status, 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_vocalia->heardSoFar() > 0.5, 30000);
        QCOMPARE(vocalia({QStringLiteral("--pause")}).status, 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_vocalia->quietAtEnd() > 2.0, 30000);
        QCOMPARE(property(QStringLiteral("Paused")), QVariant(true));
        QTRY_VERIFY(changeTold(QStringLiteral("Paused"), true));
        QCOMPARE(timesSpoken(text), 1);
        const double heard = m_vocalia->heardSoFar();
        QCOMPARE(vocalia({QStringLiteral("--resume")}).status, 0);
        QTRY_VERIFY_WITH_TIMEOUT(timesSpoken(text) == 2, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(m_vocalia->heardSoFar() > heard + 0.5, 30000);
        QCOMPARE(property(QStringLiteral("Paused")), QVariant(false));
        QCOMPARE(vocalia({QStringLiteral("--stop")}).status, 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_vocalia->quietAtEnd() > 2.0, 30000);
        m_vocalia->stopRecording();
    }

    // A thousand calls at once: every one answered, the first said, and
    // the program answers other calls meanwhile.
    void floodOfCallsIsAnsweredAndQueued()
    {
        QVERIFY(m_vocalia);
        constexpr int Count = 1000;
        int answered = 0;
        int failed = 0;
        for (int i = 0; i < Count; ++i) {
            QDBusMessage speak = QDBusMessage::createMethodCall(Service, QStringLiteral("/"), Control,
                                                                QStringLiteral("Speak"));
            speak << QStringLiteral("flood number %1").arg(i);
            auto *watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(speak, 60000), this);
            connect(watcher, &QDBusPendingCallWatcher::finished, this, [&](QDBusPendingCallWatcher *w) {
                ++(w->isError() ? failed : answered);
                w->deleteLater();
            });
        }
        QTRY_COMPARE_WITH_TIMEOUT(answered + failed, Count, 60000);
        QCOMPARE(failed, 0);
        QTRY_VERIFY_WITH_TIMEOUT(timesSpoken(QStringLiteral("flood number 0")) == 1, 30000);
        QCOMPARE(property(QStringLiteral("Speaking")).isValid(), true);
        QCOMPARE(vocalia({QStringLiteral("--stop")}).status, 0);
        QTRY_COMPARE_WITH_TIMEOUT(property(QStringLiteral("Speaking")), QVariant(false), 30000);
        // Stopped: the rest of the flood is not said afterwards.
        const int said = m_vocalia->spoken().filter(QStringLiteral("FLOOD NUMBER")).size();
        QVERIFY(said < Count);
        QCOMPARE(vocalia({QStringLiteral("--repeat")}).status, 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_vocalia->spoken().filter(QStringLiteral("FLOOD NUMBER")).size() == said + 1, 30000);
    }
};

QTEST_GUILESS_MAIN(TestCommandLineControl)
#include "tst_commandlinecontrol.moc"
