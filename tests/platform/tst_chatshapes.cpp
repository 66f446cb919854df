// What the chat shapes say, over trees recorded from Chromium and Firefox
// showing the tests' chat page (data/*.json) and over rows built here:
// senders and bodies, markers and typing lines, the lines a growing log
// added, chat list rows.

#include "accessiblenodejson.h"
#include "platform/accessibility/chatshapes.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

using namespace vocalia;
using chatshapes::Row;

namespace {

AccessibleNode recorded(const QString &name)
{
    QFile file(QStringLiteral(VOCALIA_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return test::nodeFromJson(QJsonDocument::fromJson(file.readAll()).object());
}

// The object whose id attribute is id.
const AccessibleNode *withId(const AccessibleNode &node, const QString &id)
{
    if (node.attribute(QStringLiteral("id")) == id)
        return &node;
    for (const AccessibleNode &child : node.children) {
        if (const AccessibleNode *found = withId(child, id))
            return found;
    }
    return nullptr;
}

AccessibleNode leaf(const QString &role, const QString &text, QMap<QString, QString> attributes = {})
{
    AccessibleNode node;
    node.role = role;
    node.name = text;
    node.text = text;
    node.attributes = std::move(attributes);
    return node;
}

AccessibleNode row(const QString &text, QList<AccessibleNode> children = {})
{
    AccessibleNode node;
    node.role = QStringLiteral("section");
    node.text = text;
    node.children = std::move(children);
    return node;
}

const QString Embedded(QChar(0xFFFC));

} // namespace

Q_DECLARE_METATYPE(AccessibleNode)
Q_DECLARE_METATYPE(Row::Kind)

class TestChatShapes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordedRows_data();
    void recordedRows();
    void builtRows_data();
    void builtRows();
    void listsAndLogs_data();
    void listsAndLogs();
    void addedLines_data();
    void addedLines();
    void chatListRows_data();
    void chatListRows();
};

void TestChatShapes::recordedRows_data()
{
    QTest::addColumn<QString>("recording");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("body");
    // A log's section: the button, then the text after its character.
    QTest::newRow("chromium log") << "chromium-chatpage.json"
                                  << "demo-3"
                                  << "bob"
                                  << "Hello number 3";
    QTest::newRow("firefox log") << "firefox-chatpage.json"
                                 << "msg-1"
                                 << "alice"
                                 << "Earlier in the log";
    // A list item: the bullet, the link, a blank, the text.
    QTest::newRow("chromium live list") << "chromium-chatpage.json"
                                        << "demo-4"
                                        << "bob"
                                        << "Hello number 4";
    QTest::newRow("firefox live list") << "firefox-chatpage.json"
                                       << "feed-1"
                                       << "alice"
                                       << "Earlier in the feed";
    // A numbered item of two parts, the first marked as the sender's.
    QTest::newRow("chromium timeline") << "chromium-chatpage.json"
                                       << "demo-5"
                                       << "bob"
                                       << "Hello number 5";
    QTest::newRow("firefox timeline") << "firefox-chatpage.json"
                                      << "demo-2"
                                      << "bob"
                                      << "Hello number 2";
    // Chromium's rows of plain spans: text leaves written into the row's
    // own text ("2. bobHello number 2"), the first of them the sender.
    QTest::newRow("chromium spans") << "chromium-spanrows.json"
                                    << "demo-2"
                                    << "bob"
                                    << "Hello number 2";
}

void TestChatShapes::recordedRows()
{
    QFETCH(QString, recording);
    QFETCH(QString, id);
    const AccessibleNode tree = recorded(recording);
    const AccessibleNode *found = withId(tree, id);
    QVERIFY2(found, qPrintable(recording));
    const Row read = chatshapes::readRow(*found);
    QCOMPARE(read.kind, Row::Kind::Message);
    QTEST(read.sender, "sender");
    QTEST(read.body, "body");
}

void TestChatShapes::builtRows_data()
{
    QTest::addColumn<AccessibleNode>("row");
    QTest::addColumn<Row::Kind>("kind");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("body");
    const auto button = [](const QString &name) { return leaf(QStringLiteral("push button"), name); };
    QTest::newRow("marker") << row(QStringLiteral("New messages")) << Row::Kind::Marker << ""
                            << "";
    QTest::newRow("separator") <<
        [] {
            AccessibleNode divider = row(QStringLiteral("Friday"));
            divider.role = QStringLiteral("separator");
            return divider;
        }() << Row::Kind::Marker
                               << ""
                               << "";
    QTest::newRow("date") << row(QStringLiteral("Monday, January 4, 2027")) << Row::Kind::Marker << ""
                          << "";
    QTest::newRow("typing") << row(QStringLiteral("bob is typing…")) << Row::Kind::Typing << ""
                            << "";
    QTest::newRow("several typing") << row(QStringLiteral("Alice and Bob are typing...")) << Row::Kind::Typing
                                    << ""
                                    << "";
    QTest::newRow("empty") << row(QString()) << Row::Kind::Empty << ""
                           << "";
    // A sender who says "typing" is still saying something.
    QTest::newRow("about typing") << row(Embedded + QStringLiteral("stop typing so loud"),
                                         {button(QStringLiteral("bob"))})
                                  << Row::Kind::Message << "bob"
                                  << "stop typing so loud";
    // Firefox's row of plain spans: one text, no parts to tell the sender by.
    QTest::newRow("firefox spans") << row(QStringLiteral("1. aliceEarlier")) << Row::Kind::Message << ""
                                   << "aliceEarlier";
    // A part marked as the sender's, without a button.
    QTest::newRow("from part") << row(Embedded + Embedded,
                                      {leaf(QStringLiteral("section"), QStringLiteral("carol"),
                                            {{QStringLiteral("class"), QStringLiteral("msg from")}}),
                                       leaf(QStringLiteral("section"), QStringLiteral("Hi there"))})
                               << Row::Kind::Message << "carol"
                               << "Hi there";
    const QString bidi = QStringLiteral("\u202Eevil\u202C שלום \u200F!\t\u0007end");
    QTest::newRow("bidi and controls") << row(Embedded + bidi, {button(QStringLiteral("דנה"))})
                                       << Row::Kind::Message << "דנה" << bidi.trimmed();
    const QString huge = QString(1 << 20, QLatin1Char('x'));
    QTest::newRow("1 MB") << row(Embedded + huge, {button(QStringLiteral("bob"))}) << Row::Kind::Message
                          << "bob" << huge;
    // A web chat's side bar is a live region too: its channels are tabs, in
    // a row of their own (Chromium) or in a row that holds them (Firefox).
    const auto tab = [&](const QString &name) {
        AccessibleNode channel = row(name, {button(QStringLiteral("×"))});
        channel.role = QStringLiteral("page tab");
        return channel;
    };
    QTest::newRow("channel tab") << tab(QStringLiteral("#other") + Embedded) << Row::Kind::Marker << ""
                                 << "";
    QTest::newRow("channel tabs") << row(Embedded + Embedded,
                                         {tab(QStringLiteral("#test")), tab(QStringLiteral("#other"))})
                                  << Row::Kind::Marker << ""
                                  << "";
    // A row of the sender alone says who, not what: the name is the text.
    QTest::newRow("sender alone") << row(Embedded, {button(QStringLiteral("bob"))}) << Row::Kind::Message
                                  << ""
                                  << "bob";
}

void TestChatShapes::builtRows()
{
    QFETCH(AccessibleNode, row);
    const Row read = chatshapes::readRow(row);
    QTEST(read.kind, "kind");
    QTEST(read.sender, "sender");
    QTEST(read.body, "body");
}

void TestChatShapes::listsAndLogs_data()
{
    QTest::addColumn<QString>("recording");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("list");
    QTest::newRow("chromium log") << "chromium-chatpage.json"
                                  << "log" << true;
    QTest::newRow("firefox log section") << "firefox-chatpage.json"
                                         << "log" << true;
    QTest::newRow("live ul") << "chromium-chatpage.json"
                             << "feed" << true;
    QTest::newRow("live ol role list") << "firefox-chatpage.json"
                                       << "timeline" << true;
    // A row inherits the list's marking: it is no list of its own.
    QTest::newRow("row") << "chromium-chatpage.json"
                         << "demo-3" << false;
}

void TestChatShapes::listsAndLogs()
{
    QFETCH(QString, recording);
    QFETCH(QString, id);
    QFETCH(bool, list);
    const AccessibleNode tree = recorded(recording);
    const AccessibleNode *found = withId(tree, id);
    QVERIFY(found);
    QCOMPARE(chatshapes::isLiveList(*found, !list), list);
    QVERIFY(chatshapes::isMarkedLive(*found));
    QVERIFY(!chatshapes::isGrowingLog(*found));
}

void TestChatShapes::addedLines_data()
{
    QTest::addColumn<QString>("seen");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("told");
    QTest::newRow("a line") << "alice\thi\n"
                            << "alice\thi\nbob\tyo\n"
                            << "bob\tyo\n"
                            << "alice\thi\nbob\tyo\n";
    // Polari writes a line in pieces: the piece without its end waits.
    QTest::newRow("a piece") << "alice\thi\n"
                             << "alice\thi\nbob\t"
                             << ""
                             << "alice\thi\n";
    QTest::newRow("the piece ended") << "alice\thi\n"
                                     << "alice\thi\nbob\tyo\nca"
                                     << "bob\tyo\n"
                                     << "alice\thi\nbob\tyo\n";
    QTest::newRow("nothing") << "a\n"
                             << "a\n"
                             << ""
                             << "a\n";
    // A terminal's screen scrolls: lines leave at the top.
    QTest::newRow("scrolled") << "one\ntwo\nthree\n"
                              << "two\nthree\nfour\nfive\n"
                              << "four\nfive\n"
                              << "two\nthree\nfour\nfive\n";
    QTest::newRow("scrolled, prompt below") << "one\ntwo\n$ "
                                            << "two\nthree\n$ "
                                            << "three\n"
                                            << "two\nthree\n";
    QTest::newRow("cleared, a line new") << "one\ntwo\nthree\n"
                                         << "four\n"
                                         << "four\n"
                                         << "four\n";
    // A whole screen of other lines is a window drawn again.
    QTest::newRow("drawn again") << "one\ntwo\n"
                                 << "a\nb\nc\nd\ne\n"
                                 << ""
                                 << "a\nb\nc\nd\ne\n";
    QTest::newRow("shortened") << "one\ntwo\n"
                               << "one\n"
                               << ""
                               << "one\n";
    // A terminal's screen: blank rows below the last line written.
    QTest::newRow("terminal screen") << "<alice> hi\n\n\n\n"
                                     << "<alice> hi\n<bob> yo\n\n\n"
                                     << "<bob> yo\n"
                                     << "<alice> hi\n<bob> yo\n";
    QTest::newRow("terminal, a prompt") << "<alice> hi\n$ \n\n"
                                        << "<alice> hi\n$ ls\nfile\n$ \n\n"
                                        << "$ ls\nfile\n"
                                        << "<alice> hi\n$ ls\nfile\n$ \n";
    // irssi's screen: the chat, its status line and the line typed into.
    QTest::newRow("status line changed") << "<bob> hi\n[12:01] [me]\n[#room] \n"
                                         << "<bob> hi\n[12:02] [me]\n[#room] \n"
                                         << ""
                                         << "<bob> hi\n[12:02] [me]\n[#room] \n";
    QTest::newRow("typed into") << "<bob> hi\n[#room] hel\n"
                                << "<bob> hi\n[#room] hello\n"
                                << ""
                                << "<bob> hi\n[#room] hello\n";
    QTest::newRow("full screen, a line and the clock") << "<a> 1\n<b> 2\n<c> 3\n[12:01]\n[#room] \n"
                                                       << "<b> 2\n<c> 3\n<d> 4\n[12:02]\n[#room] \n"
                                                       << "<d> 4\n"
                                                       << "<b> 2\n<c> 3\n<d> 4\n[12:02]\n[#room] \n";
    QTest::newRow("bidi and controls") << "a\n"
                                       << "a\n\u202Edana\u202C\t\u0007שלום\n"
                                       << "\u202Edana\u202C\t\u0007שלום\n"
                                       << "a\n\u202Edana\u202C\t\u0007שלום\n";
}

void TestChatShapes::addedLines()
{
    QFETCH(QString, seen);
    QFETCH(QString, now);
    QString told;
    QTEST(chatshapes::addedLines(seen, now, &told), "added");
    QTEST(told, "told");
}

void TestChatShapes::chatListRows_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("message");
    // Name, a sender's prefix of its own, the message, the time, the count.
    QTest::newRow("prefix label") << QStringList{"Team room", "bob:", "see you", "12:04", "2"} << "Team room"
                                  << "bob"
                                  << "see you";
    QTest::newRow("prefix in text") << QStringList{"Team room", "bob: see you: soon"} << "Team room"
                                    << "bob"
                                    << "see you: soon";
    QTest::newRow("a person") << QStringList{"Alice", "on my way", "Yesterday"} << "Alice"
                              << ""
                              << "on my way";
}

void TestChatShapes::chatListRows()
{
    QFETCH(QStringList, labels);
    AccessibleNode item;
    item.role = QStringLiteral("list item");
    for (const QString &label : labels)
        item.children << leaf(QStringLiteral("label"), label);
    const auto read = chatshapes::readChatListRow(item);
    QVERIFY(read);
    QTEST(read->name, "name");
    QTEST(read->sender, "sender");
    QTEST(read->message, "message");
    QVERIFY(chatshapes::isChatListRow(item));
    // A row of a name alone (and its count) is no chat.
    item.children = {leaf(QStringLiteral("label"), labels.front()),
                     leaf(QStringLiteral("label"), QStringLiteral("3"))};
    QVERIFY(!chatshapes::readChatListRow(item));
}

QTEST_MAIN(TestChatShapes)
#include "tst_chatshapes.moc"
