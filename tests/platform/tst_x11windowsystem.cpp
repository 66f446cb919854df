// The Linux window system against real programs on an X server of the
// test's own, read through X11 and the accessibility bus.
#include "base/transcript.h"
#include "platform/accessibility/atspiaccessibility.h"
#include "platform/dbus/dbusmessengercontacts.h"
#include "platform/x11/x11windowsystem.h"
#include "sources/sourcelist.h"
#include "support/desktopsession.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <fstream>
#include <memory>

#include <unistd.h>

using namespace vocalia;
using vocalia::test::ClientProcess;
using vocalia::test::DesktopSession;

namespace {

const QString AolClient = QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-aolclient");
const QString MsnClient = QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-msnclient");
const QString Notice =
    QStringLiteral("Never give out your password or credit card number in an instant message conversation.");

qint64 residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    qint64 pages = 0;
    qint64 resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

} // namespace

class TestX11WindowSystem : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!m_session.startForTest())
            return;
        QVERIFY(m_aol.start(AolClient, m_session.environment()));
        QVERIFY(m_msn.start(MsnClient, m_session.environment()));
        m_x11 = std::make_unique<X11WindowSystem>(clientWindows(), QByteArray(), 400);
        m_windows = m_x11.get();
        QVERIFY(m_x11->connected());
    }

    // A failed hung-client check must not leave the client stopped.
    void cleanup() { ::kill(static_cast<pid_t>(m_msn.pid()), SIGCONT); }

    void cleanupTestCase()
    {
        m_aol.stop();
        m_msn.stop();
    }

    // Windows are walked from the top down; a raised window comes first.
    void stackingOrderClassAndTitle()
    {
        QVERIFY(m_aol.command({"open", "Bob"}));
        QVERIFY(m_aol.command({"open", "Ann"}));
        QVERIFY(m_aol.command({"open", "Lounge", "chat"}));
        QVERIFY(m_msn.command({"open", "Carl"}));
        QTRY_COMPARE(topTitles(), QStringList({"Carl - Conversation", "Lounge - Chat Room",
                                               "Ann - Instant Message", "Bob - Instant Message"}));
        QCOMPARE(m_windows->windowTitle(m_windows->findWindow("AIM_IMessage"), 255),
                 QStringLiteral("Ann - Instant Message"));
        QCOMPARE(m_windows->windowTitle(m_windows->findWindow("AIM_ChatWnd"), 255),
                 QStringLiteral("Lounge - Chat Room"));
        QCOMPARE(m_windows->windowTitle(m_windows->findWindow("IMWindowClass"), 255),
                 QStringLiteral("Carl - Conversation"));
        QCOMPARE(m_windows->findWindow("NoSuchClass"), NoWindow);
        QCOMPARE(m_windows->windowTitle(m_windows->findWindow("AIM_IMessage"), 3), QStringLiteral("Ann"));

        QVERIFY(m_aol.command({"raise", "Bob"}));
        QTRY_COMPARE(topTitles().value(0), QStringLiteral("Bob - Instant Message"));
        QCOMPARE(m_windows->windowTitle(m_windows->findWindow("AIM_IMessage"), 255),
                 QStringLiteral("Bob - Instant Message"));
        m_session.screenshot(QStringLiteral("backend-windows.png"));
    }

    void conversationText_data()
    {
        QTest::addColumn<bool>("msn");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("controlClass");
        QTest::addColumn<QString>("controlTitle");
        QTest::addColumn<QString>("expected");
        QTest::newRow("aol message") << false << "Bob"
                                     << "WndAte32Class"
                                     << "AteWindow"
                                     << "<HTML><BODY BGCOLOR=\"#ffffff\"><FONT FACE=\"Arial\" SIZE=2>"
                                        "<B><FONT COLOR=\"#ff0000\">Bob</FONT></B>: hi there"
                                        "</FONT></BODY></HTML>";
        QTest::newRow("aol chat")
            << false << "Lounge"
            << "WndAte32Class"
            << "AteWindow"
            << "<HTML><BODY BGCOLOR=\"#ffffff\"><B><FONT COLOR=\"#ff0000\">Bob</FONT></B>: "
               "hi there</BODY></HTML>";
        QTest::newRow("msn richedit A") << true << "Carl"
                                        << "RichEdit20A"
                                        << "" << Notice + "\r\n\r\n\r\nBob says:\r\nhi there\r\n";
        QTest::newRow("msn richedit W") << true << "Carl"
                                        << "RichEdit20W"
                                        << "" << Notice + "\r\n\r\n\r\nBob says:\r\nhi there\r\n";
    }

    // The conversation control found by the reader's class and title gives
    // the client's whole text, line ends as the control class has them.
    void conversationText()
    {
        QFETCH(bool, msn);
        QFETCH(QString, name);
        QFETCH(QString, controlClass);
        QFETCH(QString, controlTitle);
        QFETCH(QString, expected);
        ClientProcess &client = msn ? m_msn : m_aol;
        QVERIFY(client.command({"clear", name}));
        QVERIFY(client.command({"say", name, "Bob", "hi there"}));
        const WindowHandle window = windowTitled(name);
        QVERIFY(window != NoWindow);
        QString text;
        QTRY_COMPARE((text = readConversation(window, controlClass, controlTitle)), expected);
        // A title the control does not carry finds nothing.
        QCOMPARE(m_windows->findChildWindow(window, controlClass, QStringLiteral("Elsewhere")), NoWindow);
    }

    // The reader goes on to the next control when the first is empty.
    void siblingsAfterTheConversation()
    {
        QVERIFY(m_aol.command({"clear", "Ann"}));
        QVERIFY(m_aol.command({"text", "Ann", ""}));
        const WindowHandle window = windowTitled("Ann");
        const WindowHandle log =
            m_windows->findChildWindow(window, "WndAte32Class", QStringLiteral("AteWindow"));
        QVERIFY(log != NoWindow);
        QCOMPARE(m_windows->textLength(log), 0);
        int siblings = 0;
        for (WindowHandle c = m_windows->nextWindow(log); c != NoWindow && siblings < 20;
             c = m_windows->nextWindow(c))
            ++siblings;
        QVERIFY(siblings >= 2); // the typing line and the send button
    }

    void siblingWalkEnds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("insertAfter"); // siblings walked before a line is inserted; -1: every step
        QTest::newRow("line inserted before the walk") << "Ivy" << 0;
        QTest::newRow("line inserted during the walk") << "Ira" << 1;
        QTest::newRow("lines inserted at every step") << "Ike" << -1;
    }

    // Lines inserted above an empty conversation once it was found: the
    // walk over its siblings still ends and gives no control twice.
    void siblingWalkEnds()
    {
        QFETCH(QString, name);
        QFETCH(int, insertAfter);
        QVERIFY(m_aol.command({"open", name}));
        QVERIFY(m_aol.command({"text", name, ""}));
        WindowHandle window = NoWindow;
        QTRY_VERIFY((window = windowTitled(name)) != NoWindow);
        WindowHandle log = NoWindow;
        QTRY_VERIFY((log = m_windows->findChildWindow(window, "WndAte32Class",
                                                      QStringLiteral("AteWindow"))) != NoWindow);
        QCOMPARE(m_windows->textLength(log), 0);
        QList<WindowHandle> walk{log};
        auto insertNow = [&] { return insertAfter < 0 || walk.size() - 1 == insertAfter; };
        if (insertNow())
            QVERIFY(m_aol.command({"insert", name, "inserted"}));
        for (WindowHandle c = m_windows->nextWindow(log); c != NoWindow && walk.size() < 50;
             c = m_windows->nextWindow(c)) {
            walk << c;
            if (insertNow())
                QVERIFY(m_aol.command({"insert", name, "inserted"}));
        }
        QVERIFY2(walk.size() < 50, "the walk does not end");
        QCOMPARE(QSet<WindowHandle>(walk.begin(), walk.end()).size(), walk.size());
        QVERIFY(walk.size() >= 3); // the typing line and the send button after it
        QVERIFY(m_aol.command({"close", name}));
    }

    void onlyTheClientsConversationView_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("read");
        QTest::newRow("conversation above the typing line") << "" << true;
        QTest::newRow("typing line above the conversation") << "typingfirst" << true;
        QTest::newRow("another program's window titled alike") << "browser" << false;
    }

    // Only a client's own windows hold its conversation, and in them the
    // read-only conversation view, not the line being typed into, whichever
    // comes first.
    void onlyTheClientsConversationView()
    {
        QFETCH(QString, kind);
        QFETCH(bool, read);
        const QString name = QStringLiteral("Joy") + kind;
        QVERIFY(m_aol.command({"open", name, kind}));
        QVERIFY(m_aol.command({"say", name, "Joy", "the conversation"}));
        QVERIFY(m_aol.command({"type", name, "being typed"}));
        WindowHandle window = NoWindow;
        const QString title = name + " - Instant Message";
        QTRY_VERIFY((window = windowTitledExactly(title)) != NoWindow);
        if (read) {
            QTRY_VERIFY(readConversation(window, "WndAte32Class", "AteWindow").contains("the conversation"));
        } else {
            // The same window's text is there to be read by whoever would.
            QTRY_COMPARE(m_windows->windowTitle(window, 255), title);
            QCOMPARE(m_windows->findChildWindow(window, "WndAte32Class", QStringLiteral("AteWindow")),
                     NoWindow);
            QCOMPARE(m_windows->findChildWindow(window, "RichEdit20A", QString()), NoWindow);
            QCOMPARE(m_windows->findChildWindow(window, "#32770"), NoWindow);
        }
        QVERIFY(m_aol.command({"close", name}));
    }

    // The buddy list: the tree inside the tab group, group headings and
    // buddies in their order.
    void buddyListItems()
    {
        QVERIFY(m_aol.command({"buddylist", "me2", "Buddies (2/5)", "Bob", "Ann", "Family (1/3)", "Mum"}));
        const WindowHandle list = m_windows->findWindow("_Oscar_BuddyListWin");
        QVERIFY(list != NoWindow);
        QCOMPARE(m_windows->windowTitle(list, 255), QStringLiteral("me2's Buddy List Window"));
        WindowHandle tree = NoWindow;
        QTRY_VERIFY((tree = m_windows->findChildWindow(m_windows->findChildWindow(list, "_Oscar_TabGroup"),
                                                       "_Oscar_Tree")) != NoWindow);
        QCOMPARE(m_windows->listCount(tree), 5);
        QStringList items;
        for (int i = 0; i < 5; ++i) {
            const int length = m_windows->listItemLength(tree, i);
            items << m_windows->listItemText(tree, i, length + 1);
        }
        QCOMPARE(items, QStringList({"Buddies (2/5)", "Bob", "Ann", "Family (1/3)", "Mum"}));
        QCOMPARE(m_windows->listItemLength(tree, 5), -1);
        QCOMPARE(m_windows->listItemText(tree, 1, 3), QStringLiteral("Bo"));
        // The dialog-pane path reaches the same tree.
        QVERIFY(m_windows->findChildWindow(m_windows->findChildWindow(list, "#32770"), "_Oscar_Tree") !=
                NoWindow);
    }

    // A window that closes: its handles find nothing, nothing blocks.
    void closedWindow()
    {
        QVERIFY(m_aol.command({"open", "Dora"}));
        QVERIFY(m_aol.command({"say", "Dora", "Dora", "bye"}));
        const WindowHandle window = windowTitled("Dora");
        WindowHandle log = NoWindow;
        QTRY_VERIFY((log = m_windows->findChildWindow(window, "WndAte32Class",
                                                      QStringLiteral("AteWindow"))) != NoWindow);
        QVERIFY(m_aol.command({"close", "Dora"}));
        QTRY_COMPARE(m_windows->windowTitle(window, 255), QString());
        QCOMPARE(m_windows->nextWindow(window), NoWindow);
        QCOMPARE(m_windows->findChildWindow(window, "WndAte32Class", QStringLiteral("AteWindow")), NoWindow);
        QCOMPARE(m_windows->textLength(log), 0);
        QCOMPARE(m_windows->text(log, 100), QString());
    }

    // With room for only a few controls the backend's table starts afresh
    // again and again, in the middle of walks too; every answer stays right.
    void fewControlsKept()
    {
        X11WindowSystem small(clientWindows(), QByteArray(), 400, 3);
        QVERIFY(m_aol.command({"open", "Kim"}));
        QVERIFY(m_aol.command({"say", "Kim", "Kim", "a short memory"}));
        const WindowHandle window = windowTitled("Kim");
        QVERIFY(window != NoWindow);
        for (int round = 0; round < 4; ++round) {
            const WindowHandle log =
                small.findChildWindow(window, "WndAte32Class", QStringLiteral("AteWindow"));
            QVERIFY(log != NoWindow);
            const int length = small.textLength(log);
            QVERIFY(small.text(log, length + 1).contains(QStringLiteral("a short memory")));
            int siblings = 0;
            for (WindowHandle c = small.nextWindow(log); c != NoWindow && siblings < 20;
                 c = small.nextWindow(c))
                ++siblings;
            QVERIFY(siblings >= 2);
        }
        QVERIFY(m_aol.command({"close", "Kim"}));
    }

    // Several megabytes of title or text are read as far as asked.
    void hugeTitleAndText()
    {
        const QString big = (QString(79, QLatin1Char('x')) + QLatin1Char('\n')).repeated(40000);
        QVERIFY(m_aol.command({"open", "Eve"}));
        QVERIFY(m_aol.command({"text", "Eve", big + "</FONT></BODY></HTML>"}));
        QVERIFY(m_aol.command({"title", "Eve", "Eve - Instant Message " + big}));
        WindowHandle window = NoWindow;
        QTRY_VERIFY((window = windowTitled("Eve")) != NoWindow);
        QCOMPARE(m_windows->windowTitle(window, 255).size(), 255);
        QString text;
        QTRY_COMPARE((text = readConversation(window, "WndAte32Class", "AteWindow")).size(), big.size() + 21);
        QVERIFY(text.endsWith("</FONT></BODY></HTML>"));
        QVERIFY(m_aol.command({"close", "Eve"}));
    }

    // A text read again after it grew gives only what was added, also behind
    // a long history and characters beyond 16 bits; one replaced is read
    // whole.
    void textSinceTheLastRead()
    {
        const QString history =
            (QString(78, QLatin1Char('y')) + QStringLiteral("\U0001F600\n")).repeated(5000) +
            QStringLiteral("end");
        QVERIFY(m_aol.command({"open", "Fay"}));
        QVERIFY(m_aol.command({"text", "Fay", history}));
        WindowHandle control = NoWindow;
        QTRY_VERIFY((control = m_windows->findChildWindow(windowTitled("Fay"), "WndAte32Class",
                                                          "AteWindow")) != NoWindow);
        TextSince first;
        QTRY_COMPARE((first = m_windows->textSince(control, QString(), -1)).text, history);
        QVERIFY(!first.grown);
        QVERIFY(m_aol.command({"append", "Fay", "\n\U0001F44D new line"}));
        TextSince next;
        QTRY_VERIFY((next = m_windows->textSince(control, first.text, first.end)).text.contains("new line"));
        QVERIFY(next.grown);
        QCOMPARE(first.text + next.text, readConversation(windowTitled("Fay"), "WndAte32Class", "AteWindow"));
        // Nothing new: nothing read.
        const TextSince still = m_windows->textSince(control, first.text + next.text, next.end);
        QVERIFY(still.grown);
        QCOMPARE(still.text, QString());
        QCOMPARE(still.end, next.end);
        // Replaced by something shorter, then by something as long.
        QVERIFY(m_aol.command({"text", "Fay", "something else"}));
        TextSince replaced;
        QTRY_COMPARE((replaced = m_windows->textSince(control, first.text + next.text, next.end)).text,
                     QStringLiteral("something else"));
        QVERIFY(!replaced.grown);
        QVERIFY(m_aol.command({"text", "Fay", "something more"}));
        TextSince sameLength;
        QTRY_COMPARE((sameLength = m_windows->textSince(control, replaced.text, replaced.end)).text,
                     QStringLiteral("something more"));
        QVERIFY(!sameLength.grown);
        QVERIFY(m_aol.command({"close", "Fay"}));
    }

    // A text that starts with a zero width no-break space, longer than the
    // first range the reader asks for, and a range that starts with one: read
    // whole, that character included.
    void textWithZeroWidthNoBreakSpaces()
    {
        const QString text = QStringLiteral("\uFEFF") + QString(32 * 1024 - 1, QLatin1Char('z')) +
                             QStringLiteral("\uFEFFafter the first range");
        QVERIFY(m_aol.command({"open", "Gus"}));
        QVERIFY(m_aol.command({"text", "Gus", text}));
        WindowHandle control = NoWindow;
        QTRY_VERIFY((control = m_windows->findChildWindow(windowTitled("Gus"), "WndAte32Class",
                                                          "AteWindow")) != NoWindow);
        QTRY_COMPARE(m_windows->textSince(control, QString(), -1).text, text);
        QVERIFY(m_aol.command({"close", "Gus"}));
    }

    // A client that stops answering: the call that runs out holds it back,
    // the next reads do not wait for it, and it is read again once it
    // answers.
    void hungClient()
    {
        QVERIFY(m_msn.command({"say", "Carl", "Carl", "still here"}));
        const WindowHandle window = windowTitled("Carl");
        QTRY_VERIFY(readConversation(window, "RichEdit20A", "").contains("still here"));
        ::kill(static_cast<pid_t>(m_msn.pid()), SIGSTOP);
        QCOMPARE(readConversation(window, "RichEdit20A", ""), QString());
        QCOMPARE(readConversation(window, "RichEdit20A", ""), QString());
        // The other client is read as before.
        QVERIFY(readConversation(windowTitled("Bob"), "WndAte32Class", "AteWindow").contains("hi there"));
        ::kill(static_cast<pid_t>(m_msn.pid()), SIGCONT);
        QTRY_VERIFY_WITH_TIMEOUT(readConversation(window, "RichEdit20A", "").contains("still here"),
                                 (AtspiAccessibility::QuietSeconds + 10) * 1000);
    }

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

    // A client showing a new line announces it on the accessibility bus:
    // the watch of its window class hears it at once, a watch of another
    // class does not. Both watches hear the same announcements in the same
    // turn, so once one has heard, the other has had its chance.
    void announcedChanges()
    {
        X11WindowSystem aolWatcher(clientWindows(), QByteArray(), 400);
        int aolHeard = 0;
        int msnHeard = 0;
        QVERIFY(aolWatcher.watchChanges(QStringLiteral("AIM_IMessage"), [&] { ++aolHeard; }));
        QVERIFY(m_x11->watchChanges(QStringLiteral("IMWindowClass"), [&] { ++msnHeard; }));
        QVERIFY(m_aol.command({"open", "Jo"}));
        QVERIFY(m_msn.command({"open", "Kim"}));
        QTRY_VERIFY_WITH_TIMEOUT(aolHeard > 0 && msnHeard > 0, 20000);

        aolHeard = 0;
        msnHeard = 0;
        QVERIFY(m_aol.command({"say", "Jo", "Jo", "are you there"}));
        QTRY_VERIFY_WITH_TIMEOUT(aolHeard > 0, 20000);
        QCoreApplication::processEvents();
        QCOMPARE(msnHeard, 0);
        QVERIFY(m_msn.command({"say", "Kim", "Kim", "over here"}));
        QTRY_VERIFY_WITH_TIMEOUT(msnHeard > 0, 20000);

        // No watch, nothing heard.
        QVERIFY(!m_x11->watchChanges(QString(), nullptr));
        QVERIFY(!aolWatcher.watchChanges(QString(), nullptr));
        msnHeard = 0;
        QVERIFY(m_msn.command({"say", "Kim", "Kim", "anyone?"}));
        QVERIFY(m_aol.command({"close", "Jo"}));
        QVERIFY(m_msn.command({"close", "Kim"}));
        QCoreApplication::processEvents();
        QCOMPARE(msnHeard, 0);
    }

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

private:
    QStringList topTitles() const
    {
        QStringList titles;
        for (WindowHandle top = firstWindow(); top != NoWindow; top = m_windows->nextWindow(top))
            titles << m_windows->windowTitle(top, 255);
        return titles;
    }
    WindowHandle firstWindow() const
    {
        for (const char *cls : {"IMWindowClass", "AIM_ChatWnd", "AIM_IMessage", "_Oscar_BuddyListWin"}) {
            // The topmost of all is the one no other window of these is above.
            const WindowHandle w = m_windows->findWindow(QString::fromLatin1(cls));
            if (w == NoWindow)
                continue;
            bool below = false;
            for (const char *other :
                 {"IMWindowClass", "AIM_ChatWnd", "AIM_IMessage", "_Oscar_BuddyListWin"}) {
                for (WindowHandle o = m_windows->findWindow(QString::fromLatin1(other)); o != NoWindow;
                     o = m_windows->nextWindow(o)) {
                    if (o == w && QString::fromLatin1(other) != QString::fromLatin1(cls))
                        below = true;
                }
            }
            if (!below)
                return w;
        }
        return NoWindow;
    }
    WindowHandle windowTitled(const QString &name) const
    {
        for (const char *cls : {"AIM_IMessage", "AIM_ChatWnd", "IMWindowClass"}) {
            for (WindowHandle w = m_windows->findWindow(QString::fromLatin1(cls)); w != NoWindow;
                 w = m_windows->nextWindow(w)) {
                if (m_windows->windowTitle(w, 255).startsWith(name + " - "))
                    return w;
            }
        }
        return NoWindow;
    }
    // Any window with that title, whatever its class.
    WindowHandle windowTitledExactly(const QString &title) const
    {
        for (const char *cls : {"AIM_IMessage", "AIM_ChatWnd", "IMWindowClass", "WebBrowser"}) {
            for (WindowHandle w = m_windows->findWindow(QString::fromLatin1(cls)); w != NoWindow;
                 w = m_windows->nextWindow(w)) {
                if (m_windows->windowTitle(w, 255) == title)
                    return w;
            }
        }
        return NoWindow;
    }
    QString readConversation(WindowHandle window, const QString &controlClass, const QString &title) const
    {
        WindowHandle c = m_windows->findChildWindow(window, controlClass, title);
        for (int i = 0; c != NoWindow && i < 20; ++i, c = m_windows->nextWindow(c)) {
            const int length = m_windows->textLength(c);
            if (length > 0)
                return m_windows->text(c, length + 1);
        }
        return QString();
    }

    DesktopSession m_session;
    ClientProcess m_aol;
    ClientProcess m_msn;
    std::unique_ptr<X11WindowSystem> m_x11;
    const WindowSystem *m_windows = nullptr;
};

QTEST_GUILESS_MAIN(TestX11WindowSystem)
#include "tst_x11windowsystem.moc"
