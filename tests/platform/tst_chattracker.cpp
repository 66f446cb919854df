// What of a chat shape is new: sequences of sightings and announcements
// (rows, rows drawn again, bursts, busy lists, logs growing, chat list rows
// changing) and the messages they give; which programs must be started again.

#include "platform/accessibility/chattracker.h"
#include "platform/accessibility/desktopaccessibility.h"

#include <QTest>

using namespace vocalia;

namespace {

int paths = 0;

// A log's row as Chromium shows it: the sender's button, then the text.
AccessibleNode message(const QString &id, const QString &sender, const QString &body)
{
    AccessibleNode button;
    button.role = QStringLiteral("push button");
    button.name = button.text = sender;
    button.path = QStringLiteral("/b%1").arg(++paths);
    AccessibleNode row;
    row.role = QStringLiteral("section");
    row.path = QStringLiteral("/r%1").arg(++paths);
    if (!id.isEmpty())
        row.attributes.insert(QStringLiteral("id"), id);
    row.text = QString(QChar(0xFFFC)) + body;
    row.children << button;
    return row;
}

AccessibleNode plain(const QString &text)
{
    AccessibleNode row;
    row.role = QStringLiteral("section");
    row.path = QStringLiteral("/r%1").arg(++paths);
    row.text = text;
    return row;
}

// One thing that happens to a list, and the messages it gives ("sender:
// body").
struct Step
{
    enum Op { Sight, Add, AddBusy, Remove, AddWaiting };
    Op op = Add;
    QList<AccessibleNode> rows;
    qint64 atMs = 0;
    QStringList told;
    int removed = 0;
};

Step sight(QList<AccessibleNode> rows)
{
    return {Step::Sight, std::move(rows), 0, {}, 0};
}
Step add(QList<AccessibleNode> rows, QStringList told, qint64 atMs = 0)
{
    return {Step::Add, std::move(rows), atMs, std::move(told), 0};
}
Step removed(int count, qint64 atMs)
{
    return {Step::Remove, {}, atMs, {}, count};
}

QStringList told(const QList<ChatArrival> &arrivals)
{
    QStringList said;
    for (const ChatArrival &arrival : arrivals) {
        if (arrival.shape == ChatArrival::Shape::LiveList)
            said << arrival.sender + QLatin1Char(':') + arrival.text;
    }
    return said;
}

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestChatTracker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void liveLists_data();
    void liveLists();
    void growingLog();
    void chatListRow();
    void forgottenProgram();
    void programsMissingFromBus_data();
    void programsMissingFromBus();
};

void TestChatTracker::liveLists_data()
{
    QTest::addColumn<QList<Step>>("steps");
    const AccessibleNode one = message(QStringLiteral("m1"), QStringLiteral("alice"), QStringLiteral("one"));
    const AccessibleNode two = message(QStringLiteral("m2"), QStringLiteral("bob"), QStringLiteral("two"));
    const AccessibleNode three =
        message(QStringLiteral("m3"), QStringLiteral("bob"), QStringLiteral("three"));
    const auto again = [](const AccessibleNode &row) {
        AccessibleNode copy = row;
        copy.path += QStringLiteral("-again");
        return copy;
    };
    QTest::newRow("a new row, once") << QList<Step>{sight({one}), add({two}, {"bob:two"}),
                                                    add({again(two)}, {})};
    QTest::newRow("first sighting is silent")
        << QList<Step>{sight({one, two}), add({again(one)}, {}), add({again(two)}, {})};
    QTest::newRow("drawn again, row by row")
        << QList<Step>{sight({one, two, three}),
                       {Step::Remove, {}, 0, {}, 3},
                       add({again(one)}, {}, 10),
                       add({again(two)}, {}, 20),
                       add({again(three)}, {}, 30),
                       // A row never seen, while the list is drawn again.
                       add({message("m0", "carol", "older")}, {}, 40),
                       add({message("m4", "dave", "after")}, {"dave:after"}, 40 + ChatTracker::RedrawMs)};
    QList<AccessibleNode> burst;
    for (int i = 0; i < ChatTracker::BurstRows; ++i)
        burst << message(QStringLiteral("b%1").arg(i), QStringLiteral("erin"),
                         QStringLiteral("old %1").arg(i));
    QTest::newRow("a burst of rows") << QList<Step>{sight({}), add(burst, {}),
                                                    add({message("b9", "erin", "new")}, {"erin:new"})};
    QTest::newRow("a row taken away")
        << QList<Step>{sight({one, two}), {Step::Remove, {}, 0, {}, 1}, add({three}, {"bob:three"}, 5)};
    QTest::newRow("the same words twice")
        << QList<Step>{sight({}), add({message("s1", "bob", "ok")}, {"bob:ok"}),
                       add({message("s2", "bob", "ok")}, {"bob:ok"})};
    QTest::newRow("without ids, by text")
        << QList<Step>{sight({plain("hello there")}), add({plain("hello there")}, {}),
                       add({plain("new words")}, {":new words"})};
    QTest::newRow("busy, then done") << QList<Step>{
        sight({one}), {Step::AddBusy, {two}, 0, {}, 0}, {Step::AddWaiting, {two}, 0, {"bob:two"}, 0}};
    AccessibleNode empty = plain(QString());
    empty.attributes.insert(QStringLiteral("id"), QStringLiteral("m7"));
    QTest::newRow("empty, then filled")
        << QList<Step>{sight({one}), add({empty}, {}), add({message("m7", "bob", "filled")}, {"bob:filled"})};
    // Channel switches in a web chat as the browsers announced them: the
    // page takes the list's rows away a few at a time, draws the channel
    // switched to (a day marker, rows of a channel never shown, the "New
    // messages" marker), and back; the next message comes alone with the
    // marker, a moment after the last rows drawn.
    const AccessibleNode today = plain(QStringLiteral("Today"));
    const AccessibleNode newMessages = plain(QStringLiteral("New messages"));
    QList<AccessibleNode> test;
    for (int n = 14; n <= 24; ++n)
        test << message(QStringLiteral("msg-%1").arg(n), QStringLiteral("@bob"),
                        QStringLiteral("line %1").arg(n));
    QList<AccessibleNode> other{today, message("msg-15", "alice", "has joined the channel"), newMessages,
                                message("msg-17", "@bob", "words in the other room")};
    QList<AccessibleNode> testAgain{again(today)};
    for (const AccessibleNode &row : test)
        testAgain << again(row);
    const AccessibleNode next = message("msg-25", "@bob", "after the switch");
    QTest::newRow("channel switch, chromium") << QList<Step>{
        sight(QList<AccessibleNode>{today} + test), removed(1, 0), removed(1, 0), removed(2, 0),
        // The rows of the old channel, gone before they are read.
        add({plain(QString()), plain(QString()), plain(QString())}, {}, 9), removed(3, 13),
        add(other, {}, 14), removed(4, 283), add(testAgain, {}, 292),
        add({again(newMessages), next}, {"@bob:after the switch"}, 502)};
    QTest::newRow("channel switch, firefox") << QList<Step>{
        sight(QList<AccessibleNode>{today} + test), removed(2, 0), removed(2, 0), removed(1, 0),
        // Fewer rows than a burst, none shown before.
        add({today, newMessages, other.last()}, {}, 2), removed(3, 12), add(other, {}, 16), removed(4, 65),
        add(testAgain, {}, 68), add({again(newMessages), next}, {"@bob:after the switch"}, 93)};
    // Now and then a row taken away is no drawing again.
    QTest::newRow("rows taken away apart") << QList<Step>{
        sight({one, two}), removed(1, 0), removed(1, 2 * ChatTracker::RedrawMs),
        removed(1, 4 * ChatTracker::RedrawMs), add({three}, {"bob:three"}, 4 * ChatTracker::RedrawMs + 5)};
    // Drawn again, a row counting past every row shown is the next message
    // even with no marker; one that does not, and one without an id, are not.
    QTest::newRow("drawn again, then a row alone")
        << QList<Step>{sight({one, two}),
                       removed(3, 0),
                       add({again(one), again(two)}, {}, 5),
                       add({plain("no id here")}, {}, 10),
                       add({message("m1b", "carol", "late")}, {}, 12),
                       add({three}, {"bob:three"}, 20)};
    QTest::newRow("marker and typing")
        << QList<Step>{sight({one}), add({plain("New messages")}, {}), add({plain("bob is typing…")}, {}),
                       add({two}, {"bob:two"})};
}

void TestChatTracker::liveLists()
{
    QFETCH(QList<Step>, steps);
    ChatTracker tracker;
    const QString key = QStringLiteral(":1.5|/list");
    QVERIFY(tracker.rowsAdded(key, {steps.value(1).rows}, false, 0).isEmpty()); // unknown: nothing
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step &step = steps.at(i);
        QList<ChatArrival> arrivals;
        switch (step.op) {
        case Step::Sight: {
            AccessibleNode list;
            list.children = step.rows;
            tracker.sightList(key, list);
            QVERIFY(tracker.knowsList(key));
            break;
        }
        case Step::Add:
            arrivals = tracker.rowsAdded(key, step.rows, false, step.atMs);
            break;
        case Step::AddBusy:
            arrivals = tracker.rowsAdded(key, step.rows, true, step.atMs);
            break;
        case Step::Remove:
            tracker.rowsRemoved(key, step.removed, step.atMs);
            break;
        case Step::AddWaiting: {
            QStringList waiting;
            for (const AccessibleNode &row : step.rows)
                waiting << row.path;
            QCOMPARE(tracker.takeRowsWaiting(key), waiting);
            QVERIFY(tracker.takeRowsWaiting(key).isEmpty());
            arrivals = tracker.rowsAdded(key, step.rows, false, step.atMs);
            break;
        }
        }
        QVERIFY2(told(arrivals) == step.told,
                 qPrintable(QStringLiteral("step %1: %2").arg(i).arg(told(arrivals).join(QLatin1Char('|')))));
    }
}

void TestChatTracker::growingLog()
{
    ChatTracker tracker;
    const QString key = QStringLiteral(":1.7|/room");
    QVERIFY(tracker.logNow(key, QStringLiteral("a\n")).isEmpty());
    // What was there is not told, nor the piece of a line after it.
    tracker.sightLog(key, QStringLiteral("alice\thi\nbo"));
    QVERIFY(tracker.knowsLog(key));
    QVERIFY(tracker.logNow(key, QStringLiteral("alice\thi\nbob\t")).isEmpty());
    const QList<ChatArrival> arrivals =
        tracker.logNow(key, QStringLiteral("alice\thi\nbob\tyo\ncarol\tmorning\n"));
    QCOMPARE(arrivals.size(), 1);
    QCOMPARE(arrivals.front().shape, ChatArrival::Shape::GrowingLog);
    QCOMPARE(arrivals.front().sender, QString());
    QCOMPARE(arrivals.front().text, QStringLiteral("bob\tyo\ncarol\tmorning\n"));
    QVERIFY(tracker.logNow(key, QStringLiteral("alice\thi\nbob\tyo\ncarol\tmorning\n")).isEmpty());
}

void TestChatTracker::chatListRow()
{
    const auto chatRow = [](const QStringList &labels) {
        AccessibleNode row;
        row.role = QStringLiteral("list item");
        for (const QString &text : labels) {
            AccessibleNode label;
            label.role = QStringLiteral("label");
            label.name = text;
            row.children << label;
        }
        return row;
    };
    ChatTracker tracker;
    const QString key = QStringLiteral(":1.9|/row");
    tracker.sightChatRow(key, chatRow({"Team", "bob:", "hi", "1"}));
    // The unread count alone changing says nothing new.
    QVERIFY(tracker.chatRowNow(key, chatRow({"Team", "bob:", "hi", "2"})).isEmpty());
    QList<ChatArrival> arrivals = tracker.chatRowNow(key, chatRow({"Team", "bob:", "bye", "3"}));
    QCOMPARE(arrivals.size(), 1);
    QCOMPARE(arrivals.front().shape, ChatArrival::Shape::ChatList);
    QCOMPARE(arrivals.front().conversation, QStringLiteral("Team"));
    QCOMPARE(arrivals.front().sender, QStringLiteral("bob"));
    QCOMPARE(arrivals.front().text, QStringLiteral("bye"));
    // Without a prefix, the row's name says who.
    arrivals = tracker.chatRowNow(key, chatRow({"Team", "later"}));
    QCOMPARE(arrivals.size(), 1);
    QCOMPARE(arrivals.front().sender, QStringLiteral("Team"));
}

void TestChatTracker::forgottenProgram()
{
    ChatTracker tracker;
    tracker.sightList(QStringLiteral(":1.5|/a"), {});
    tracker.sightLog(QStringLiteral(":1.5|/b"), QStringLiteral("x\n"));
    tracker.sightList(QStringLiteral(":1.6|/a"), {});
    tracker.forget(QStringLiteral(":1.5|"));
    QVERIFY(!tracker.knowsList(QStringLiteral(":1.5|/a")));
    QVERIFY(!tracker.knowsLog(QStringLiteral(":1.5|/b")));
    QVERIFY(tracker.knowsList(QStringLiteral(":1.6|/a")));
}

void TestChatTracker::programsMissingFromBus_data()
{
    QTest::addColumn<QStringList>("registered");
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("none registered") << QStringList{} << QStringList{"Chromium", "Firefox"};
    QTest::newRow("one registered") << QStringList{"chromium"} << QStringList{"Firefox"};
    QTest::newRow("all registered") << QStringList{"Chromium", "Firefox", "Polari"} << QStringList{};
}

void TestChatTracker::programsMissingFromBus()
{
    QFETCH(QStringList, registered);
    const std::vector<RunningProcess> processes = {
        {10, QStringLiteral("chromium"), 60},
        {11, QStringLiteral("chromium"), 59}, // its other processes
        {12, QStringLiteral("firefox-esr"), 30},
        {13, QStringLiteral("polari"), 1}, // just started: may join yet
        {14, QStringLiteral("chromiumish"), 60},
    };
    QTEST(
        vocalia::programsMissingFromBus({"Chromium", "Firefox", "Polari", "Dino"}, registered, processes, 8),
        "missing");
}

QTEST_MAIN(TestChatTracker)
#include "tst_chattracker.moc"
