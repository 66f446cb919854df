// The helper process that reads the accessibility bus for the program, and
// the messenger's contact list on the session bus, against real programs on
// a desktop of the test's own.
#include "base/transcript.h"
#include "platform/accessibility/helperaccessibility.h"
#include "platform/dbus/dbusmessengercontacts.h"
#include "platform/x11clients.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace vocalia;
using namespace vocalia::test;

class TestX11HelperAndMessenger : public QObject, public X11Clients
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startClients(); }
    void cleanupTestCase() { stopClients(); }

    // The contact list offered on the session bus.
    void messengerContacts()
    {
        DbusMessengerContacts contacts;
        QVERIFY(!contacts.connectToClient());
        QCOMPARE(contacts.count(), 0);
        QVERIFY(m_msn.command({"contacts", "Carl", "Dana", "Émile"}));
        QVERIFY(m_msn.command({"signin"}));
        QVERIFY(contacts.connectToClient());
        QCOMPARE(contacts.count(), 3);
        QCOMPARE(contacts.friendlyName(0), std::optional<QString>("Carl"));
        QCOMPARE(contacts.friendlyName(2), std::optional<QString>("Émile"));
        QCOMPARE(contacts.friendlyName(3), std::nullopt);
        QVERIFY(m_msn.command({"signout"}));
        QVERIFY(!contacts.connectToClient());
        QCOMPARE(contacts.friendlyName(0), std::nullopt);
    }

    void messengerThatStopsAnswering_data()
    {
        QTest::addColumn<QString>("delay");
        QTest::addColumn<int>("mostAsked");
        // A call that gets no answer ends the listing.
        QTest::newRow("hangs after the count") << "never" << 1;
        // Names that come ever so slowly: no more than fit in the listing's
        // time are asked for.
        QTest::newRow("answers slowly") << "100" << messengerbus::ListingTimeoutMs / 100 + 1;
    }

    // The helper that reads for this program: one that ended is replaced
    // by the next call, one that stopped answering is ended after the
    // answer time and replaced too, and controls found by an earlier helper
    // find nothing. Each is said in the log.
    void helperEndedOrStuck_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("said");
        QTest::newRow("ended") << int(SIGKILL) << "accessibility helper ended unexpectedly";
        QTest::newRow("stuck") << int(SIGSTOP) << "accessibility helper did not answer within 1.5 seconds";
    }

    void helperEndedOrStuck()
    {
        QFETCH(int, signal);
        QFETCH(QString, said);
        QVERIFY2(m_aol.command({"open", "Hal"}) || m_aol.lastAnswer().contains("open"),
                 qPrintable(m_aol.lastAnswer()));
        QVERIFY(m_aol.command({"say", "Hal", "Hal", "read through the helper"}));
        HelperAccessibility accessibility(400, 4096, QString(), 1500);
        const auto conversation = [&] {
            return accessibility.findControl(accessibility.windowRoot(static_cast<std::uint32_t>(m_aol.pid()),
                                                                      QStringLiteral("Hal - Instant Message"),
                                                                      QStringLiteral("AIM_IMessage")),
                                             QStringLiteral("WndAte32Class"), QStringLiteral("AteWindow"));
        };
        HelperAccessibility::Id before = 0;
        QTRY_VERIFY((before = conversation()) != 0);
        const qint64 first = accessibility.helperProcess();
        QVERIFY(first > 0);

        QTemporaryDir dir;
        const QString log = dir.filePath("transcript.log");
        Transcript::instance().open(log);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(said));
        ::kill(static_cast<pid_t>(first), signal);
        QVERIFY(!accessibility.text(before));
        QCOMPARE(accessibility.helperProcess(), 0);
        // Ended for good, not left behind.
        QCOMPARE(::kill(static_cast<pid_t>(first), 0), -1);
        HelperAccessibility::Id after = 0;
        QTRY_VERIFY((after = conversation()) != 0);
        Transcript::instance().open(QString());
        QVERIFY(accessibility.helperProcess() > 0 && accessibility.helperProcess() != first);
        QVERIFY(after != before);
        QVERIFY(!accessibility.text(before));
        QVERIFY(accessibility.text(after).value_or(QString()).contains("read through the helper"));
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()).count(said), 1);
    }

    // Without its helper the program reads no window, says why once and
    // does not try again at every call.
    void helperMissing()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath("transcript.log");
        Transcript::instance().open(log);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot start its accessibility helper"));
        HelperAccessibility accessibility(400, 4096, dir.filePath("vocalia-accessibility"));
        QVERIFY(!accessibility.available());
        QCOMPARE(accessibility.windowRoot(static_cast<std::uint32_t>(m_aol.pid()),
                                          QStringLiteral("Bob - Instant Message"),
                                          QStringLiteral("AIM_IMessage")),
                 HelperAccessibility::Id(0));
        QVERIFY(accessibility.busNameOf(static_cast<std::uint32_t>(m_aol.pid())).empty());
        Transcript::instance().open(QString());
        QCOMPARE(accessibility.helperProcess(), 0);
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(file.readAll());
        QCOMPARE(written.count("cannot start its accessibility helper"), 1);
        QVERIFY2(written.contains(dir.filePath("vocalia-accessibility")), qPrintable(written));
    }

    // A messenger answers the count of its 200 contacts, then answers names
    // late or not at all: the listing gives up after its time instead of
    // waiting for every name, keeps the names it got, says once in the log
    // that the messenger does not answer, and lists all once it answers.
    void messengerThatStopsAnswering()
    {
        QFETCH(QString, delay);
        QFETCH(int, mostAsked);
        QStringList names;
        for (int i = 0; i < 200; ++i)
            names << QStringLiteral("Contact %1").arg(i);
        QVERIFY(m_msn.command(QStringList{"contacts"} + names));
        QVERIFY(m_msn.command({"signin"}));
        QVERIFY(m_msn.command({"namedelay", delay}));
        QVERIFY(m_msn.command({"namesasked"}));
        QTemporaryDir dir;
        const QString log = dir.filePath("transcript.log");
        Transcript::instance().open(log);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("MSN Messenger does not answer"));
        QTest::failOnWarning(QRegularExpression("MSN Messenger does not answer"));

        DbusMessengerContacts contacts;
        QVERIFY(contacts.connectToClient());
        QCOMPARE(contacts.count(), 200);
        QStringList got;
        for (int i = 0; i < 200; ++i) {
            if (const auto name = contacts.friendlyName(i))
                got << *name;
        }
        QVERIFY(m_msn.command({"namesasked"}));
        const int asked = m_msn.lastAnswer().mid(3).toInt();
        Transcript::instance().open(QString());
        QVERIFY2(asked <= mostAsked, qPrintable(QStringLiteral("%1 names asked for").arg(asked)));
        QVERIFY(got.size() < names.size());
        QCOMPARE(got, names.mid(0, got.size()));
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()).count("MSN Messenger does not answer"), 1);

        QVERIFY(m_msn.command({"namedelay", "0"}));
        QVERIFY(contacts.connectToClient());
        QCOMPARE(contacts.count(), 200);
        got.clear();
        for (int i = 0; i < 200; ++i)
            got << contacts.friendlyName(i).value_or(QString());
        QCOMPARE(got, names);
        QVERIFY(m_msn.command({"signout"}));
    }
};

QTEST_GUILESS_MAIN(TestX11HelperAndMessenger)
#include "tst_x11helperandmessenger.moc"
