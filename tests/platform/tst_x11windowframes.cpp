// The window system with the clients' frames on the accessibility bus (as
// on a Wayland session), the bus scripted: with no X server at all, the
// frames are all the windows there are; beside the imitation AOL client on
// an X server of the test's own, a program with an X11 window is found
// through it alone and one without comes after the X11 windows.
#include "platform/scriptedaccessibledesktop.h"
#include "platform/x11/x11windowsystem.h"
#include "sources/sourcelist.h"
#include "support/desktopsession.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;
using Id = AccessibleDesktop::Id;

namespace {

// A display no X server answers on.
const QByteArray NoDisplay = ":65000";

QStringList walk(const WindowSystem &windows, const QString &from)
{
    QStringList titles;
    for (WindowHandle w = windows.findWindow(from); w != NoWindow; w = windows.nextWindow(w))
        titles << windows.windowTitle(w, 255);
    return titles;
}

} // namespace

class TestX11WindowFrames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // On an X11 session the bus is never asked for frames.
    void x11AloneAsksForNoFrames()
    {
        auto owned = std::make_unique<ScriptedAccessibleDesktop>();
        ScriptedAccessibleDesktop &bus = *owned;
        bus.programs.push_back(ScriptedAccessibleDesktop::program(4000001, "konversation", {"#test"}, 1));
        X11WindowSystem windows(clientWindows(), NoDisplay, std::move(owned));
        QVERIFY(!windows.connected());
        QCOMPARE(windows.findWindow("konversation"), NoWindow);
        QCOMPARE(bus.framesAsked, 0);
    }

    // With no X server, the frames are the windows: found by their
    // program's name, the active first, read through the window its process
    // and title find (views, controls, a title as a window's text); the
    // classes their controls are looked for in are their programs' names.
    // A window gone answers nothing.
    void framesWithoutAnXServer()
    {
        auto owned = std::make_unique<ScriptedAccessibleDesktop>();
        ScriptedAccessibleDesktop &bus = *owned;
        bus.programs.push_back(
            ScriptedAccessibleDesktop::program(4000001, "Konversation", {"#a — Konversation", "#b"}, 10));
        bus.programs[0].frames[1].active = true;
        bus.programs.push_back(
            ScriptedAccessibleDesktop::program(4000002, "_oscar_buddylistwin", {"Buddies"}, 20));
        bus.programs[1].frames.push_back(
            ScriptedAccessibleDesktop::program(0, "", {"Sign On"}, 21).frames[0]);
        bus.programs[1].frames[1].dialog = true;
        bus.views[10] = {{"#a", 100}, {"bob", 101}};
        bus.texts[100] = "[12:00] <bob> hi";
        bus.controls[{20, "_Oscar_TabGroup"}] = 200;
        bus.controls[{21, "#32770"}] = 210;
        X11WindowSystem windows(clientWindows(), NoDisplay, std::move(owned));
        windows.findFramesToo();
        QVERIFY(!windows.connected());

        QCOMPARE(walk(windows, "KONVERSATION"),
                 QStringList({"#b", "#a — Konversation", "Buddies", "Sign On"}));
        QVERIFY(bus.askedNames.contains("konversation") && bus.askedNames.contains("_Oscar_BuddyListWin"));
        QVERIFY(!bus.askedNames.contains("#32770"));
        QCOMPARE(walk(windows, "#32770"), QStringList({"Sign On"}));
        QCOMPARE(windows.findWindow("Pidgin"), NoWindow);

        const WindowHandle channel = windows.nextWindow(windows.findWindow("konversation"));
        QCOMPARE(windows.windowTitle(channel, 2), QStringLiteral("#a"));
        QVERIFY(windows.hasClass(channel, "konversation"));
        QVERIFY(!windows.hasClass(channel, "Pidgin"));
        const QList<ConversationView> views = windows.conversationViews(channel);
        QCOMPARE(views.size(), 2);
        QCOMPARE(views[0].name, QStringLiteral("#a"));
        QCOMPARE(windows.textSince(views[0].control, QString(), -1).text, QStringLiteral("[12:00] <bob> hi"));
        QCOMPARE(windows.textLength(channel), int(QStringLiteral("#a — Konversation").size()));

        const WindowHandle buddies = windows.findWindow("_Oscar_BuddyListWin");
        QVERIFY(windows.findChildWindow(buddies, "_Oscar_TabGroup", std::nullopt) != NoWindow);
        // Konversation's windows keep no such control; nor keeps the list views.
        QCOMPARE(windows.findChildWindow(channel, "_Oscar_TabGroup", std::nullopt), NoWindow);
        QVERIFY(windows.conversationViews(buddies).isEmpty());
        const WindowHandle signOn = windows.findWindow("#32770");
        QVERIFY(windows.findChildWindow(signOn, "#32770", std::nullopt) != NoWindow);
        // Only windows whose class keeps what was looked for were looked up.
        QCOMPARE(bus.windowRootsAsked, 3);

        // The channel's window closes: its handle finds nothing.
        bus.programs[0].frames.erase(bus.programs[0].frames.begin());
        QCOMPARE(walk(windows, "konversation"), QStringList({"#b", "Buddies", "Sign On"}));
        QCOMPARE(windows.windowTitle(channel, 255), QString());
        QVERIFY(!windows.hasClass(channel, "konversation"));
        QVERIFY(windows.conversationViews(channel).isEmpty());
        QCOMPARE(windows.nextWindow(channel), NoWindow);
    }

    // Beside X11 windows: the program that has one is found through it, its
    // frames left out; one without comes after all X11 windows, which keep
    // their stacking order.
    void framesAfterTheX11Windows()
    {
        DesktopSession session;
        if (!session.startForTest())
            return;
        ClientProcess aol;
        QVERIFY(aol.start(QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-aolclient"), session.environment()));
        QVERIFY(aol.command({"open", "Bob"}));
        auto owned = std::make_unique<ScriptedAccessibleDesktop>();
        ScriptedAccessibleDesktop &bus = *owned;
        const auto aolPid = static_cast<std::uint32_t>(aol.pid());
        bus.programs.push_back(ScriptedAccessibleDesktop::program(aolPid, "konversation", {"Not this"}, 1));
        bus.programs.push_back(ScriptedAccessibleDesktop::program(4000003, "Konversation", {"#test"}, 2));
        X11WindowSystem plain(clientWindows());
        X11WindowSystem windows(clientWindows(), QByteArray(), std::move(owned));
        windows.findFramesToo();
        QVERIFY(windows.connected());
        QStringList x11;
        QTRY_VERIFY((x11 = walk(plain, "AIM_IMessage")).contains("Bob - Instant Message"));
        QCOMPARE(walk(windows, "AIM_IMessage"), x11 << "#test");
        QCOMPARE(walk(windows, "konversation"), QStringList({"#test"}));
        aol.stop();
    }
};

QTEST_GUILESS_MAIN(TestX11WindowFrames)
#include "tst_x11windowframes.moc"
