// The Linux window system reading clients that change as it reads: a GTK
// client, and one that keeps changing its widgets.
#include "platform/x11clients.h"

#include <QTimer>
#include <QtTest>

#include <fstream>

#include <unistd.h>

using namespace vocalia;
using namespace vocalia::test;

namespace {

qint64 residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    qint64 pages = 0;
    qint64 resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

} // namespace

class TestX11ChangingClients : public QObject, public X11Clients
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startClients(); }
    void cleanupTestCase() { stopClients(); }

    // A GTK client: its tree table inside a notebook and its text view are
    // found by the same classes as the Qt client's, with the same answers.
    void gtkClient()
    {
#ifndef VOCALIA_GTK_CLIENT
        QSKIP("built without GTK");
#else
        ClientProcess gtk;
        QVERIFY(gtk.start(QStringLiteral(VOCALIA_GTK_CLIENT), m_session.environment()));
        QVERIFY(gtk.command({"buddylist", "gtkme", "Buddies (2/5)", "Bob", "Ann", "Family (1/3)", "Mum"}));
        WindowHandle list = NoWindow;
        for (WindowHandle w = m_windows->findWindow("_Oscar_BuddyListWin"); w != NoWindow;
             w = m_windows->nextWindow(w)) {
            if (m_windows->windowTitle(w, 255) == QLatin1String("gtkme's Buddy List Window"))
                list = w;
        }
        QVERIFY(list != NoWindow);
        WindowHandle tree = NoWindow;
        QTRY_VERIFY((tree = m_windows->findChildWindow(m_windows->findChildWindow(list, "_Oscar_TabGroup"),
                                                       "_Oscar_Tree")) != NoWindow);
        QStringList items;
        const int count = m_windows->listCount(tree);
        for (int i = 0; i < count; ++i)
            items << m_windows->listItemText(tree, i, m_windows->listItemLength(tree, i) + 1);
        QCOMPARE(items, QStringList({"Buddies (2/5)", "Bob", "Ann", "Family (1/3)", "Mum"}));

        const QString text = QStringLiteral("<HTML><BODY><B>Gus</B>: first line\nsecond line</BODY></HTML>");
        QVERIFY(gtk.command({"open", "Gus"}));
        QVERIFY(gtk.command({"text", "Gus", text}));
        const WindowHandle window = windowTitled("Gus");
        QVERIFY(window != NoWindow);
        QTRY_COMPARE(readConversation(window, "WndAte32Class", "AteWindow"), text);
        m_session.screenshot(QStringLiteral("backend-gtk-client.png"));
        QVERIFY(gtk.command({"close", "Gus"}));
        QTRY_COMPARE(m_windows->windowTitle(window, 255), QString());
        QCOMPARE(readConversation(window, "WndAte32Class", "AteWindow"), QString());
#endif
    }

    void readsWhileAClientKeepsChanging_data()
    {
        QTest::addColumn<bool>("pollMeanwhile");
        QTest::addColumn<QString>("gtkName");
        QTest::addColumn<QString>("qtName");
        QTest::newRow("passes meanwhile") << true << "Hal"
                                          << "Ida";
        QTest::newRow("no pass meanwhile") << false << "Hank"
                                           << "Ivo";
    }

    // A GTK client changes its widgets thousands of times while reader
    // passes run from a timer, as the program's poll runs them (or while
    // the program waits, on another source): every read still gives the
    // conversation, and what the client announces does not pile up in this
    // process.
    void readsWhileAClientKeepsChanging()
    {
#ifndef VOCALIA_GTK_CLIENT
        QSKIP("built without GTK");
#else
        QFETCH(bool, pollMeanwhile);
        QFETCH(QString, gtkName);
        QFETCH(QString, qtName);
        ClientProcess gtk;
        QVERIFY(gtk.start(QStringLiteral(VOCALIA_GTK_CLIENT), m_session.environment()));
        const QString text = QStringLiteral("<HTML><BODY><B>Hal</B>: still readable</BODY></HTML>");
        QVERIFY(gtk.command({"open", gtkName}));
        QVERIFY(gtk.command({"text", gtkName, text}));
        // The new client's window may have the number a window of the
        // client before had: what is known of that one is kept a moment.
        WindowHandle window = NoWindow;
        QTRY_VERIFY((window = windowTitled(gtkName)) != NoWindow);
        QTRY_COMPARE(readConversation(window, "WndAte32Class", "AteWindow"), text);
        // A Qt client's window is read in the same passes: Qt programs are
        // asked over the accessibility bus itself, where the GTK client's
        // announcements arrive.
        QVERIFY(m_aol.command({"open", qtName}));
        QVERIFY(m_aol.command({"say", qtName, qtName, "also readable"}));
        const WindowHandle qtWindow = windowTitled(qtName);
        QVERIFY(qtWindow != NoWindow);
        QString qtText;
        QTRY_VERIFY(
            (qtText = readConversation(qtWindow, "WndAte32Class", "AteWindow")).contains("also readable"));

        int passes = 0;
        QStringList wrong;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            ++passes;
            for (const auto &[w, expected] : {std::pair(window, text), std::pair(qtWindow, qtText)}) {
                const QString read = readConversation(w, "WndAte32Class", "AteWindow");
                if (read != expected)
                    wrong << read.left(80);
            }
        });
        poll.start();
        QTRY_VERIFY(passes >= 10);
        if (!pollMeanwhile)
            poll.stop();
        const qint64 before = residentBytes();
        QVERIFY(gtk.command({"churn", gtkName, "20000"}));
        QTRY_VERIFY_WITH_TIMEOUT(gtk.command({"churned", gtkName}), 120000);
        // A few passes more, over what was announced last.
        poll.start();
        const int passesWhileChanging = passes;
        QTRY_VERIFY(passes >= passesWhileChanging + 10);
        poll.stop();
        const qint64 growth = residentBytes() - before;
        qInfo("%d passes, resident memory grew by %lld KB", passes, growth / 1024);
        QVERIFY2(wrong.isEmpty(),
                 qPrintable(QStringLiteral("%1 of %2 passes read something else, first: \"%3\"")
                                .arg(wrong.size())
                                .arg(passes)
                                .arg(wrong.value(0))));
#ifndef __SANITIZE_ADDRESS__
        // AddressSanitizer keeps freed memory in quarantine (up to 256 MB):
        // the resident size says nothing about leaks there.
        QVERIFY2(growth < 24 * 1024 * 1024, qPrintable(QStringLiteral("grew by %1 KB").arg(growth / 1024)));
#endif
        QVERIFY(gtk.command({"close", gtkName}));
        QVERIFY(m_aol.command({"close", qtName}));
#endif
    }
};

QTEST_GUILESS_MAIN(TestX11ChangingClients)
#include "tst_x11changingclients.moc"
