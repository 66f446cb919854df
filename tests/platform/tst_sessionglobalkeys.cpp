// Keys for the whole desktop through the session bus, on a dbus-daemon of
// the test's own: the GlobalShortcuts portal against a stand-in of the
// test's (one that answers, one that never answers, one that gives no key),
// Plasma's kglobalaccel as Debian ships it (kglobalaccel5, headless), and a
// desktop with neither, which is said with the stored keys kept.
#include "platform/dbus/kglobalaccelshortcuts.h"
#include "platform/dbus/portalshortcuts.h"
#include "platform/dbus/sessionglobalkeys.h"
#include "support/childprocess.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QKeySequence>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

namespace {

const QString PortalName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

struct Shortcut
{
    QString id;
    QVariantMap properties;
};

QDBusArgument &operator<<(QDBusArgument &argument, const Shortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, Shortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(Shortcut)

namespace {

// The portal as the test needs it: sessions, keys bound in them (each as
// the trigger asked), the Response signals, or none when told to be silent.
class PortalStandIn : public QDBusVirtualObject
{
public:
    bool answers = true;
    bool givesKeys = true;
    QHash<QString, QString> triggers; // shortcut id → preferred trigger, of the last binding
    QString session;
    int sessionsClosed = 0;

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &bus) override
    {
        const QString member = message.member();
        if (member == u"Get") {
            bus.send(message.createReply(QVariant::fromValue(QDBusVariant(1u))));
        } else if (member == u"Close") {
            ++sessionsClosed;
            bus.send(message.createReply());
        } else if (member == u"CreateSession" || member == u"BindShortcuts") {
            const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().constLast());
            QString sender = message.service().mid(1);
            sender.replace(u'.', u'_');
            const QString request =
                QStringLiteral("%1/request/%2/%3")
                    .arg(PortalPath, sender, options.value(QStringLiteral("handle_token")).toString());
            bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
            QVariantMap results;
            if (member == u"CreateSession") {
                session = QStringLiteral("%1/session/%2/%3")
                              .arg(PortalPath, sender,
                                   options.value(QStringLiteral("session_handle_token")).toString());
                results.insert(QStringLiteral("session_handle"), session);
            } else {
                const auto asked = qdbus_cast<QList<Shortcut>>(message.arguments().at(1));
                triggers.clear();
                for (const Shortcut &shortcut : asked)
                    triggers.insert(
                        shortcut.id,
                        shortcut.properties.value(QStringLiteral("preferred_trigger")).toString());
                results.insert(QStringLiteral("shortcuts"),
                               QVariant::fromValue(givesKeys ? asked : QList<Shortcut>{}));
            }
            if (answers) {
                QDBusMessage response = QDBusMessage::createSignal(
                    request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
                response << 0u << results;
                bus.send(response);
            }
        } else {
            return false;
        }
        return true;
    }

    void activate(const QDBusConnection &bus, const QString &inSession, const QString &id)
    {
        QDBusMessage activated =
            QDBusMessage::createSignal(PortalPath, ShortcutsInterface, QStringLiteral("Activated"));
        activated << QVariant::fromValue(QDBusObjectPath(inSession)) << id << qulonglong(1) << QVariantMap();
        bus.send(activated);
    }
};

} // namespace

class TestSessionGlobalKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        qDBusRegisterMetaType<Shortcut>();
        qDBusRegisterMetaType<QList<Shortcut>>();
        endWithThisProcess(m_daemon);
        m_daemon.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(m_daemon.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_daemon.canReadLine(), 20000);
        m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
        m_client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_address, QStringLiteral("client")));
        m_desktop = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_address, QStringLiteral("desktop")));
        QVERIFY(m_client->isConnected() && m_desktop->isConnected());
    }

    void cleanupTestCase()
    {
        endChildProcess(m_kglobalaccel);
        m_client.reset();
        m_desktop.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
        endChildProcess(m_daemon);
    }

    void portalTriggers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("letter") << "Ctrl+Alt+S"
                                << "CTRL+ALT+s";
        QTest::newRow("function key") << "Meta+F5"
                                      << "LOGO+F5";
        QTest::newRow("shifted named key") << "Shift+Esc"
                                           << "SHIFT+Escape";
        QTest::newRow("page key") << "Ctrl+PgDown"
                                  << "CTRL+Next";
    }
    void portalTriggers()
    {
        QFETCH(QString, key);
        QFETCH(QString, trigger);
        QCOMPARE(PortalShortcuts::portalTrigger(key), trigger);
    }

    // Nothing on the bus answers for keys: said once, the stored key kept.
    void noServiceIsSaidAndKeysAreKept()
    {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("does not let programs take keys")));
        SessionGlobalKeys keys(services());
        QTRY_COMPARE_WITH_TIMEOUT(keys.unavailable(), SessionGlobalKeys::noKeysNote(), 20000);
        QVERIFY(keys.unavailable().contains(u"vocalia --stop"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Ctrl\\+Alt\\+S .* is kept")));
        QStringList refusals;
        keys.setRefusalHandler([&](GlobalCommand, const QString &why) { refusals << why; });
        QCOMPARE(keys.grab(GlobalCommand::Stop, QStringLiteral("Ctrl+Alt+S")), std::nullopt);
        QVERIFY(refusals.isEmpty());
        QVERIFY(!keys.service());
    }

    void noKeyIsRefusedAtOnce()
    {
        SessionGlobalKeys keys(services());
        const std::optional<QString> refused =
            keys.grab(GlobalCommand::Stop, QStringLiteral("Ctrl+Alt+S, Ctrl+X"));
        QVERIFY(refused && refused->contains(u"is no key"));
    }

    void portalBindsTheKeysAndRunsThem()
    {
        PortalStandIn portal;
        const Served served(*m_desktop, portal);
        SessionGlobalKeys keys(services());
        QList<GlobalCommand> pressed;
        keys.setHandler([&](GlobalCommand command) { pressed << command; });
        // Asked before the portal has answered: kept, then bound.
        QCOMPARE(keys.grab(GlobalCommand::Stop, QStringLiteral("Ctrl+Alt+S")), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(keys.service() && keys.service()->name().contains(u"portal"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(portal.triggers.value(QStringLiteral("stop")), QStringLiteral("CTRL+ALT+s"),
                                  20000);
        QVERIFY(keys.unavailable().isEmpty());

        const QString first = portal.session;
        portal.activate(*m_desktop, first, QStringLiteral("stop"));
        QTRY_COMPARE_WITH_TIMEOUT(pressed, QList<GlobalCommand>{GlobalCommand::Stop}, 20000);

        // A change binds every key afresh in a new session; the old one's
        // activations no longer count.
        QCOMPARE(keys.grab(GlobalCommand::PauseReading, QStringLiteral("Meta+F5")), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(portal.triggers.value(QStringLiteral("pause-reading")),
                                  QStringLiteral("LOGO+F5"), 20000);
        QCOMPARE(portal.triggers.value(QStringLiteral("stop")), QStringLiteral("CTRL+ALT+s"));
        QCOMPARE(portal.sessionsClosed, 1);
        QVERIFY(portal.session != first);
        portal.activate(*m_desktop, first, QStringLiteral("stop"));
        portal.activate(*m_desktop, portal.session, QStringLiteral("pause-reading"));
        QTRY_COMPARE_WITH_TIMEOUT(pressed.size(), 2, 20000);
        QCOMPARE(pressed.last(), GlobalCommand::PauseReading);
    }

    void portalRefusals_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("said");
        QTest::newRow("never answers") << false << "did not answer";
        QTest::newRow("gives no key") << true << "did not give the key Ctrl+Alt+S";
    }
    // The refusal comes later, from the event loop, and nothing waits for it.
    void portalRefusals()
    {
        QFETCH(bool, answers);
        QFETCH(QString, said);
        PortalStandIn portal;
        portal.answers = answers;
        portal.givesKeys = false;
        const Served served(*m_desktop, portal);
        if (!answers)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("portal took no keys")));
        auto portalService = std::make_unique<PortalShortcuts>(*m_client);
        portalService->setResponseLimit(300);
        std::vector<std::unique_ptr<ShortcutService>> list;
        list.push_back(std::move(portalService));
        SessionGlobalKeys keys(std::move(list));
        QStringList refusals;
        keys.setRefusalHandler([&](GlobalCommand command, const QString &why) {
            QCOMPARE(command, GlobalCommand::Stop);
            refusals << why;
        });
        QCOMPARE(keys.grab(GlobalCommand::Stop, QStringLiteral("Ctrl+Alt+S")), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(refusals.size(), 1, 20000);
        QVERIFY2(refusals.first().contains(said), qPrintable(refusals.first()));
    }

    // Plasma's service, where no portal offers the keys.
    void kglobalaccelTakesTheKeys()
    {
        startKGlobalAccel();
        // A key another program holds.
        const QStringList other{QStringLiteral("other"), QStringLiteral("act"), QStringLiteral("Other"),
                                QStringLiteral("Act")};
        QDBusMessage take = kglobalaccelCall(QStringLiteral("doRegister"));
        take << other;
        QVERIFY(m_desktop->call(take).type() == QDBusMessage::ReplyMessage);
        QDBusMessage set = kglobalaccelCall(QStringLiteral("setShortcut"));
        set << other << QVariant::fromValue(QList<int>{keyCode("Ctrl+Alt+X")}) << 6u;
        const QDBusReply<QList<int>> setReply = m_desktop->call(set);
        QCOMPARE(setReply.value(), QList<int>{keyCode("Ctrl+Alt+X")});

        SessionGlobalKeys keys(services());
        QList<GlobalCommand> pressed;
        keys.setHandler([&](GlobalCommand command) { pressed << command; });
        QStringList refusals;
        keys.setRefusalHandler([&](GlobalCommand, const QString &why) { refusals << why; });
        QCOMPARE(keys.grab(GlobalCommand::Stop, QStringLiteral("Ctrl+Alt+S")), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(keys.service() && keys.service()->name() == u"org.kde.kglobalaccel", 20000);
        QTRY_COMPARE_WITH_TIMEOUT(boundKeys(QStringLiteral("stop")), QList<int>{keyCode("Ctrl+Alt+S")},
                                  20000);

        QDBusMessage invoke = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/component/vocalia"),
            QStringLiteral("org.kde.kglobalaccel.Component"), QStringLiteral("invokeShortcut"));
        invoke << QStringLiteral("stop");
        m_desktop->call(invoke);
        QTRY_COMPARE_WITH_TIMEOUT(pressed, QList<GlobalCommand>{GlobalCommand::Stop}, 20000);

        QCOMPARE(keys.grab(GlobalCommand::Repeat, QStringLiteral("Ctrl+Alt+X")), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(refusals.size(), 1, 20000);
        QVERIFY2(refusals.first().contains(u"already taken"), qPrintable(refusals.first()));
        QCOMPARE(boundKeys(QStringLiteral("stop")), QList<int>{keyCode("Ctrl+Alt+S")});
    }

private:
    // The stand-in on the desktop's connection while it lives.
    struct Served
    {
        Served(QDBusConnection &bus, PortalStandIn &portal) : bus(bus)
        {
            QVERIFY(bus.registerService(PortalName));
            QVERIFY(bus.registerVirtualObject(PortalPath, &portal, QDBusConnection::SubPath));
        }
        ~Served()
        {
            bus.unregisterObject(PortalPath);
            bus.unregisterService(PortalName);
        }
        QDBusConnection &bus;
    };

    std::vector<std::unique_ptr<ShortcutService>> services() const
    {
        std::vector<std::unique_ptr<ShortcutService>> list;
        list.push_back(std::make_unique<PortalShortcuts>(*m_client));
        list.push_back(std::make_unique<KGlobalAccelShortcuts>(*m_client));
        return list;
    }

    static int keyCode(const char *key)
    {
        return QKeySequence::fromString(QLatin1String(key), QKeySequence::PortableText)[0].toCombined();
    }

    static QDBusMessage kglobalaccelCall(const QString &method)
    {
        return QDBusMessage::createMethodCall(QStringLiteral("org.kde.kglobalaccel"),
                                              QStringLiteral("/kglobalaccel"),
                                              QStringLiteral("org.kde.KGlobalAccel"), method);
    }

    QList<int> boundKeys(const QString &action) const
    {
        QDBusMessage ask = kglobalaccelCall(QStringLiteral("shortcut"));
        ask << QStringList{QStringLiteral("vocalia"), action, QStringLiteral("Vocalia"), QString()};
        const QDBusReply<QList<int>> reply = m_desktop->call(ask);
        return reply.value();
    }

    void startKGlobalAccel()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("kglobalaccel5")).isEmpty())
            QFAIL("kglobalaccel5 is needed (package libkf5globalaccel-bin)");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_kglobalaccel.setProcessEnvironment(env);
        m_kglobalaccel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endWithThisProcess(m_kglobalaccel);
        m_kglobalaccel.start(QStringLiteral("kglobalaccel5"), {});
        QVERIFY(m_kglobalaccel.waitForStarted());
        QDBusMessage owner = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
        owner << QStringLiteral("org.kde.kglobalaccel");
        QTRY_VERIFY_WITH_TIMEOUT(QDBusReply<bool>(m_desktop->call(owner)).value(), 30000);
    }

    QProcess m_daemon;
    QProcess m_kglobalaccel;
    QTemporaryDir m_home;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_client;
    std::unique_ptr<QDBusConnection> m_desktop;
};

QTEST_GUILESS_MAIN(TestSessionGlobalKeys)
#include "tst_sessionglobalkeys.moc"
