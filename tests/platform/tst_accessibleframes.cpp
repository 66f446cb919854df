// The programs' windows as their accessible frames list them, against a
// scripted accessibility bus: their order, classes and titles, the numbers
// they keep, programs that do not answer or leave, and frames and programs
// that are odd.
#include "platform/accessibility/accessibleframes.h"
#include "platform/scriptedaccessibledesktop.h"

#include <QtTest>

using namespace vocalia;
using vocalia::test::ScriptedAccessibleDesktop;
using Number = AccessibleFrames::Number;

namespace {

bool noX11Windows(std::uint32_t)
{
    return false;
}

} // namespace

class TestAccessibleFrames : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<ScriptedAccessibleDesktop> m_desktop;
    QStringList m_said;
    std::unique_ptr<AccessibleFrames> m_frames;

    QStringList titles() const
    {
        QStringList titles;
        for (const Number n : m_frames->listed())
            titles << m_frames->window(n)->title;
        return titles;
    }

private Q_SLOTS:
    void init()
    {
        m_frames.reset();
        m_desktop = std::make_unique<ScriptedAccessibleDesktop>();
        m_said.clear();
        m_frames = std::make_unique<AccessibleFrames>(
            *m_desktop, QStringList{"konversation", "Pidgin", "#32770", "Pidgin", "AIM_IMessage"});
        m_frames->sayTo([this](const QString &text) { m_said << text; });
    }

    // The bus is asked for the clients' programs alone, each once, never
    // for the dialog class; the active window comes first, then the
    // programs' windows in their order; a class is a program's name with
    // letter case ignored, and the dialog class is any dialog.
    void orderClassAndTitle()
    {
        m_desktop->programs.push_back(
            ScriptedAccessibleDesktop::program(10, "Pidgin", {"Buddy List", "#test"}, 1));
        m_desktop->programs.push_back(
            ScriptedAccessibleDesktop::program(20, "Konversation", {"#test — Konversation"}, 5));
        m_desktop->programs[1].frames[0].active = true;
        m_desktop->programs[0].frames[1].dialog = true;
        m_desktop->programs.push_back(ScriptedAccessibleDesktop::program(30, "Firefox", {"Pidgin - Web"}, 9));
        m_frames->list(noX11Windows);
        QCOMPARE(m_desktop->askedNames, QStringList({"konversation", "Pidgin", "AIM_IMessage"}));
        QCOMPARE(titles(), QStringList({"#test — Konversation", "Buddy List", "#test"}));
        const AccessibleFrames::Window &konversation = *m_frames->window(m_frames->listed().at(0));
        QCOMPARE(konversation.pid, 20u);
        QCOMPARE(konversation.busName, std::string(":1.20"));
        QVERIFY(AccessibleFrames::isOfClass(konversation, "konversation"));
        QVERIFY(AccessibleFrames::isOfClass(konversation, "KONVERSATION"));
        QVERIFY(!AccessibleFrames::isOfClass(konversation, "Pidgin"));
        QVERIFY(!AccessibleFrames::isOfClass(konversation, "#32770"));
        QVERIFY(!AccessibleFrames::isOfClass(konversation, ""));
        QVERIFY(AccessibleFrames::isOfClass(*m_frames->window(m_frames->listed().at(2)), "#32770"));
        QVERIFY(m_said.isEmpty());
    }

    // A window keeps its number while its frame lives, whatever the bus
    // numbers it meanwhile (a helper started again) and however its name
    // and state change; one that closes takes
    // its number along, and a new one never gets a number given before.
    void numbersStayWhileTheFrameLives()
    {
        m_desktop->programs.push_back(
            ScriptedAccessibleDesktop::program(10, "Pidgin", {"Buddy List", "#test"}, 1));
        const std::vector<Number> first = m_frames->list(noX11Windows);
        QCOMPARE(first.size(), std::size_t(2));
        m_desktop->programs[0].frames[0].window = 77; // a helper started again
        m_desktop->programs[0].frames[0].active = true;
        m_desktop->programs[0].frames[1].name = "#test (3)";
        const std::vector<Number> again = m_frames->list(noX11Windows);
        QCOMPARE(again, first);
        QVERIFY(m_frames->window(first[0])->active);
        QCOMPARE(m_frames->window(first[1])->title, QStringLiteral("#test (3)"));

        // "Buddy List" closes and another window opens at its place.
        m_desktop->programs[0].frames.erase(m_desktop->programs[0].frames.begin());
        AccessibleDesktop::Frame opened;
        opened.window = 90;
        opened.path = "/org/a11y/atspi/accessible/90";
        opened.name = "bob";
        m_desktop->programs[0].frames.push_back(opened);
        const std::vector<Number> later = m_frames->list(noX11Windows);
        QCOMPARE(later.size(), std::size_t(2));
        QCOMPARE(later[0], first[1]);
        QVERIFY(later[1] != first[0] && later[1] != first[1]);
        QCOMPARE(m_frames->window(first[0]), nullptr);
        QCOMPARE(m_frames->window(0), nullptr);
    }

    // A program with an X11 window is found through it: its frames are not
    // listed, and go once it has one.
    void programsWithX11WindowsLeftOut()
    {
        m_desktop->programs.push_back(ScriptedAccessibleDesktop::program(10, "Pidgin", {"Buddy List"}, 1));
        m_desktop->programs.push_back(ScriptedAccessibleDesktop::program(20, "konversation", {"#test"}, 2));
        QCOMPARE(titles(), QStringList());
        m_frames->list(noX11Windows);
        QCOMPARE(titles(), QStringList({"Buddy List", "#test"}));
        m_frames->list([](std::uint32_t pid) { return pid == 10; });
        QCOMPARE(titles(), QStringList({"#test"}));
    }

    // A program that does not answer keeps the windows it had (what was
    // read of them is not forgotten) until it answers again; one that left
    // the bus loses them; the others' windows stay as they are.
    void unansweringAndVanishingPrograms()
    {
        m_desktop->programs.push_back(
            ScriptedAccessibleDesktop::program(10, "Pidgin", {"Buddy List", "#test"}, 1));
        m_desktop->programs.push_back(ScriptedAccessibleDesktop::program(20, "konversation", {"#chat"}, 3));
        const std::vector<Number> first = m_frames->list(noX11Windows);
        m_desktop->programs[0].answered = false;
        m_desktop->programs[0].frames.clear();
        QCOMPARE(m_frames->list(noX11Windows), first);
        QCOMPARE(titles(), QStringList({"Buddy List", "#test"}) << "#chat");
        m_desktop->programs[0] = ScriptedAccessibleDesktop::program(10, "Pidgin", {"#test"}, 2);
        m_frames->list(noX11Windows);
        QCOMPARE(titles(), QStringList({"#test", "#chat"}));
        QCOMPARE(m_frames->listed().front(), first[1]);
        // Pidgin leaves the bus in the middle of a listing.
        m_desktop->programs.erase(m_desktop->programs.begin());
        m_frames->list(noX11Windows);
        QCOMPARE(titles(), QStringList({"#chat"}));
        QCOMPARE(m_frames->listed().front(), first[2]);
        QCOMPARE(m_frames->window(first[1]), nullptr);
    }

    void oddInput_data()
    {
        QTest::addColumn<QStringList>("names"); // the frames' names
        QTest::addColumn<bool>("cut");          // the last name was cut by the bus side
        QTest::addColumn<bool>("twin");         // a second program of the same name
        QTest::addColumn<QString>("said");      // what the log is told, once
        QTest::newRow("no name") << QStringList{"", "#test"} << false << false
                                 << "A window of Pidgin (process 10) has no name";
        QTest::newRow("huge name") << QStringList{QString(int(AccessibleDesktop::MostFrameName), u'x')}
                                   << true << false << "has a name of more than 4096 characters";
        QTest::newRow("same name twice") << QStringList{"#test"} << false << true
                                         << "Two programs named Pidgin are on the accessibility bus "
                                            "(processes 10 and 11); the windows of both are read.";
    }

    // Odd frames and programs are listed all the same (nothing lost), with
    // a clear word in the log, once however often they are listed.
    void oddInput()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, cut);
        QFETCH(bool, twin);
        QFETCH(QString, said);
        m_desktop->programs.push_back(ScriptedAccessibleDesktop::program(10, "Pidgin", names, 1));
        m_desktop->programs[0].frames.back().nameCut = cut;
        if (twin)
            m_desktop->programs.push_back(ScriptedAccessibleDesktop::program(11, "pidgin", names, 50));
        for (int pass = 0; pass < 3; ++pass)
            m_frames->list(noX11Windows);
        QCOMPARE(titles(), twin ? names + names : names);
        QCOMPARE(m_said.size(), 1);
        QVERIFY2(m_said.front().contains(said), qPrintable(m_said.front()));
        if (twin)
            QVERIFY(m_frames->listed().at(0) != m_frames->listed().at(1));
    }
};

QTEST_GUILESS_MAIN(TestAccessibleFrames)
#include "tst_accessibleframes.moc"
