// The Linux window system against real programs on an X server of the
// test's own, read through X11 and the accessibility bus: the windows, the
// controls in them, their text and the changes they announce.
#include "platform/accessibility/atspiaccessibility.h"
#include "platform/x11clients.h"

#include <QtTest>

#include <csignal>

#include <unistd.h>

using namespace vocalia;
using namespace vocalia::test;

namespace {

const QString Notice =
    QStringLiteral("Never give out your password or credit card number in an instant message conversation.");

} // namespace

class TestX11WindowSystem : public QObject, public X11Clients
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startClients(); }

    // A failed hung-client check must not leave the client stopped.
    void cleanup() { ::kill(static_cast<pid_t>(m_msn.pid()), SIGCONT); }

    void cleanupTestCase() { stopClients(); }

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
};

QTEST_GUILESS_MAIN(TestX11WindowSystem)
#include "tst_x11windowsystem.moc"
