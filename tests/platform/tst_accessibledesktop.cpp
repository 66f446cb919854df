// The accessible desktop read both ways, in this process and through the
// accessibility helper, against the same real clients on an X server and
// accessibility bus of the test's own: each case runs once per reader, and
// both must give the same answers.
#include "platform/accessibility/atspiaccessibility.h"
#include "platform/accessibility/helperaccessibility.h"
#include "support/desktopsession.h"

#include <QSet>
#include <QtTest>

#include <functional>
#include <memory>

#include <unistd.h>

using namespace vocalia;
using vocalia::test::ClientProcess;
using vocalia::test::DesktopSession;
using Id = AccessibleDesktop::Id;

enum class Reader { InProcess, ThroughHelper };
Q_DECLARE_METATYPE(Reader)

namespace {

const QString AolClient = QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-aolclient");
const QString MsnClient = QStringLiteral(VOCALIA_CLIENT_DIR "/vocalia-msnclient");
constexpr qint64 MostCharacters = 1024 * 1024;

std::unique_ptr<AccessibleDesktop> makeReader(Reader reader)
{
    if (reader == Reader::InProcess)
        return std::make_unique<AtspiAccessibility>(400);
    return std::make_unique<HelperAccessibility>(400);
}

// Every row of a case, once for each reader.
void addForEachReader(const char *row, const std::function<void(QTestData &)> &columns = {})
{
    for (const auto &[reader, name] : {std::pair{Reader::InProcess, "in process"},
                                       std::pair{Reader::ThroughHelper, "through the helper"}}) {
        QTestData &data = QTest::addRow("%s, %s", row, name) << reader;
        if (columns)
            columns(data);
    }
}

} // namespace

class TestAccessibleDesktop : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!m_session.startForTest())
            return;
        QVERIFY(m_aol.start(AolClient, m_session.environment()));
        QVERIFY(m_msn.start(MsnClient, m_session.environment()));
    }

    void cleanupTestCase()
    {
        m_aol.stop();
        m_msn.stop();
    }

    void conversation_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<bool>("msn");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("controlClass");
        QTest::addColumn<QString>("controlTitle");
        addForEachReader("aol", [](QTestData &d) {
            d << false << "Amy"
              << "WndAte32Class"
              << "AteWindow";
        });
        addForEachReader("msn A", [](QTestData &d) {
            d << true << "Abe"
              << "RichEdit20A"
              << "";
        });
        addForEachReader("msn W", [](QTestData &d) {
            d << true << "Ada"
              << "RichEdit20W"
              << "";
        });
    }

    // A conversation's window and view are found by the reader's classes,
    // the same view keeps its number, and its text is read whole, then only
    // what was added (a RichEdit view, with its CR LF line ends, whole again).
    void conversation()
    {
        QFETCH(Reader, reader);
        QFETCH(bool, msn);
        QFETCH(QString, name);
        QFETCH(QString, controlClass);
        QFETCH(QString, controlTitle);
        ClientProcess &client = msn ? m_msn : m_aol;
        const QString title = name + (msn ? " - Conversation" : " - Instant Message");
        QVERIFY2(client.command({"open", name}) || client.lastAnswer().contains("open"),
                 qPrintable(client.lastAnswer()));
        QVERIFY(client.command({"text", name, "first line\nsecond line"}));
        const std::unique_ptr<AccessibleDesktop> desktop = makeReader(reader);
        QVERIFY(desktop->available());
        Id root = 0;
        QTRY_VERIFY((root = desktop->windowRoot(static_cast<std::uint32_t>(client.pid()), title,
                                                msn ? "IMWindowClass" : "AIM_IMessage")) != 0);
        QCOMPARE(desktop->name(root), title);
        const Id view = desktop->findControl(root, controlClass, controlTitle);
        QVERIFY(view != 0);
        QCOMPARE(desktop->findControl(root, controlClass, controlTitle), view);
        // A title the view does not carry finds nothing.
        QCOMPARE(desktop->findControl(root, controlClass, QStringLiteral("Elsewhere")), Id(0));

        const QString lineEnd = msn ? "\r\n" : "\n";
        const QString firstText = "first line" + lineEnd + "second line";
        QTRY_COMPARE(desktop->text(view), std::optional(firstText));
        const TextSince first = desktop->textSince(view, QString(), -1, MostCharacters);
        QCOMPARE(first.text, firstText);
        QVERIFY(!first.grown);
        QVERIFY(first.end >= 0);

        QVERIFY(client.command({"append", name, "\nthird line"}));
        const QString added = lineEnd + "third line";
        TextSince next;
        QTRY_VERIFY(
            (next = desktop->textSince(view, first.text, first.end, MostCharacters)).text.endsWith(added));
        QCOMPARE(next.grown, !msn);
        QCOMPARE(next.text, msn ? firstText + added : added);
        QCOMPARE(desktop->text(view), std::optional(firstText + added));
        QVERIFY(client.command({"close", name}));
    }

    void buddyList_data()
    {
        QTest::addColumn<Reader>("reader");
        addForEachReader("buddy list");
    }

    // The buddy list's tree, found inside the tab group and from the dialog
    // pane, gives its group headings and buddies in their order.
    void buddyList()
    {
        QFETCH(Reader, reader);
        const QStringList items = {"Buddies (2/5)", "Bob", "Ann", "Family (1/3)", "Mum"};
        QVERIFY(m_aol.command(QStringList{"buddylist", "me4"} + items));
        const std::unique_ptr<AccessibleDesktop> desktop = makeReader(reader);
        Id root = 0;
        QTRY_VERIFY((root = desktop->windowRoot(static_cast<std::uint32_t>(m_aol.pid()),
                                                "me4's Buddy List Window", "_Oscar_BuddyListWin")) != 0);
        // The dialog pane is the window searched in itself.
        QCOMPARE(desktop->findControl(root, "#32770", std::nullopt), root);
        const Id tabs = desktop->findControl(root, "_Oscar_TabGroup", std::nullopt);
        QVERIFY(tabs != 0);
        const Id tree = desktop->findControl(tabs, "_Oscar_Tree", std::nullopt);
        QVERIFY(tree != 0);
        QTRY_COMPARE(desktop->listItems(tree), std::optional(items));
        QCOMPARE(desktop->findControl(root, "_Oscar_Tree", std::nullopt), tree);
        // A class no window here has is found nowhere.
        QCOMPARE(desktop->findControl(root, "NoSuchClass", std::nullopt), Id(0));
    }

    void siblings_data()
    {
        QTest::addColumn<Reader>("reader");
        addForEachReader("siblings");
    }

    // The controls after the conversation view (the typing line, the send
    // button) come one by one, each once, and the walk ends.
    void siblings()
    {
        QFETCH(Reader, reader);
        const std::unique_ptr<AccessibleDesktop> desktop = makeReader(reader);
        Id root = 0, view = 0;
        openAolView(*desktop, "Sid", root, view);
        if (QTest::currentTestFailed())
            return;
        QList<Id> walk{view};
        for (Id c = desktop->nextSibling(view); c != 0 && walk.size() < 50; c = desktop->nextSibling(c))
            walk << c;
        QVERIFY2(walk.size() < 50, "the walk does not end");
        QCOMPARE(QSet<Id>(walk.begin(), walk.end()).size(), walk.size());
        QVERIFY(walk.size() >= 3);
        QVERIFY(m_aol.command({"close", "Sid"}));
    }

    void numbersNotGivenOut_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<Id>("offset"); // added to a number the reader gave out
        addForEachReader("high half", [](QTestData &d) { d << (Id(1) << 40); });
        addForEachReader("far on", [](QTestData &d) { d << Id(1000000); });
    }

    // A number the reader never gave out, however like one it gave out in
    // its low half, finds nothing.
    void numbersNotGivenOut()
    {
        QFETCH(Reader, reader);
        QFETCH(Id, offset);
        const std::unique_ptr<AccessibleDesktop> desktop = makeReader(reader);
        Id root = 0, view = 0;
        openAolView(*desktop, "Nat", root, view);
        if (QTest::currentTestFailed())
            return;
        for (const Id given : {root, view}) {
            const Id forged = given + offset;
            QCOMPARE(desktop->name(forged), QString());
            QCOMPARE(desktop->text(forged), std::nullopt);
            QCOMPARE(desktop->textSince(forged, QString(), -1, MostCharacters).end, qint64(-1));
            QCOMPARE(desktop->listItems(forged), std::nullopt);
            QCOMPARE(desktop->nextSibling(forged), Id(0));
            QCOMPARE(desktop->findControl(forged, "WndAte32Class", QStringLiteral("AteWindow")), Id(0));
            QVERIFY(desktop->conversationViews(forged).empty());
        }
        // The numbers given out still find their controls.
        QCOMPARE(desktop->name(root), QStringLiteral("Nat - Instant Message"));
        QCOMPARE(desktop->text(view), std::optional(QStringLiteral("a text")));
        QVERIFY(m_aol.command({"close", "Nat"}));
    }

    void programs_data()
    {
        QTest::addColumn<Reader>("reader");
        addForEachReader("programs");
    }

    // A client is on the bus under a name of its own; no process, and this
    // one (which may be waiting for the reader), has no windows to read.
    void programs()
    {
        QFETCH(Reader, reader);
        const std::unique_ptr<AccessibleDesktop> desktop = makeReader(reader);
        std::string aolName;
        QTRY_VERIFY(!(aolName = desktop->busNameOf(static_cast<std::uint32_t>(m_aol.pid()))).empty());
        const std::string msnName = desktop->busNameOf(static_cast<std::uint32_t>(m_msn.pid()));
        QVERIFY(!msnName.empty());
        QVERIFY(aolName != msnName);
        QVERIFY(desktop->busNameOf(0).empty());
        QCOMPARE(desktop->windowRoot(0, "Bob - Instant Message", "AIM_IMessage"), Id(0));
        QCOMPARE(desktop->windowRoot(static_cast<std::uint32_t>(::getpid()), QString(), "AIM_IMessage"),
                 Id(0));
    }

    void frames_data()
    {
        QTest::addColumn<Reader>("reader");
        addForEachReader("frames");
    }

    // The programs asked for by their names (letter case ignored) list
    // their shown windows: each named as its window is titled, its object's
    // path the same while it lives, its controls found from it; a window
    // closed is no longer listed, and a program not asked for not at all.
    void frames()
    {
        QFETCH(Reader, reader);
        const std::unique_ptr<AccessibleDesktop> desktop = makeReader(reader);
        QVERIFY(m_aol.command({"open", "Fay"}) || m_aol.lastAnswer().contains("open"));
        QVERIFY(m_aol.command({"text", "Fay", "a text"}));
        const auto aolPid = static_cast<std::uint32_t>(m_aol.pid());
        const auto fay = [&desktop]() -> std::optional<AccessibleDesktop::ProgramFrames> {
            for (AccessibleDesktop::ProgramFrames &program : desktop->frames({"AOLCLIENT", "nosuch"})) {
                for (const AccessibleDesktop::Frame &frame : program.frames) {
                    if (frame.name == "Fay - Instant Message")
                        return program;
                }
            }
            return std::nullopt;
        };
        std::optional<AccessibleDesktop::ProgramFrames> program;
        QTRY_VERIFY((program = fay()).has_value());
        QCOMPARE(program->pid, aolPid);
        QCOMPARE(program->name, QStringLiteral("aolclient"));
        QCOMPARE(program->busName, desktop->busNameOf(aolPid));
        QVERIFY(program->answered);
        const auto it = std::find_if(program->frames.begin(), program->frames.end(),
                                     [](const auto &frame) { return frame.name == "Fay - Instant Message"; });
        QVERIFY(it->window != 0 && !it->path.isEmpty() && !it->nameCut && !it->dialog);
        QCOMPARE(desktop->name(it->window), it->name);
        const Id view = desktop->findControl(it->window, "WndAte32Class", QStringLiteral("AteWindow"));
        QCOMPARE(desktop->text(view), std::optional(QStringLiteral("a text")));
        QSet<QByteArray> paths;
        for (const AccessibleDesktop::Frame &frame : program->frames)
            paths.insert(frame.path);
        QCOMPARE(paths.size(), qsizetype(program->frames.size()));
        const std::optional<AccessibleDesktop::ProgramFrames> again = fay();
        QVERIFY(again.has_value());
        QVERIFY(std::any_of(again->frames.begin(), again->frames.end(),
                            [&it](const auto &frame) { return frame.path == it->path; }));

        QVERIFY(desktop->frames({"msnclient-not", "nosuch"}).empty());
        QVERIFY(desktop->frames({}).empty());
        QVERIFY(m_aol.command({"close", "Fay"}));
        QTRY_VERIFY(!fay().has_value());
    }

private:
    // Opens the aol client's conversation with name, holding "a text", and
    // finds its window and view.
    void openAolView(AccessibleDesktop &desktop, const QString &name, Id &root, Id &view)
    {
        QVERIFY2(m_aol.command({"open", name}) || m_aol.lastAnswer().contains("open"),
                 qPrintable(m_aol.lastAnswer()));
        QVERIFY(m_aol.command({"text", name, "a text"}));
        QTRY_VERIFY((root = desktop.windowRoot(static_cast<std::uint32_t>(m_aol.pid()),
                                               name + " - Instant Message", "AIM_IMessage")) != 0);
        view = desktop.findControl(root, "WndAte32Class", QStringLiteral("AteWindow"));
        QVERIFY(view != 0);
        QTRY_COMPARE(desktop.text(view), std::optional(QStringLiteral("a text")));
    }

    DesktopSession m_session;
    ClientProcess m_aol;
    ClientProcess m_msn;
};

QTEST_GUILESS_MAIN(TestAccessibleDesktop)
#include "tst_accessibledesktop.moc"
