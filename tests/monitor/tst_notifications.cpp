// The "Desktop notifications" source: which notifications are spoken, in
// whose voice, once each, and what keeps a flood or an oversized one in
// bounds; on the in-memory desktop with notifications the test posts.
#include "base/notificationqueue.h"
#include "monitor/notificationreader.h"
#include "monitor/windowreader.h"
#include "support/programrig.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::monitor;
using namespace vocalia::test;

namespace {

// The program knows the source by exactly this name: it is the value stored under TB and the one
// sourceName() gives back, so the rig and the checks share one constant.
const QString Source = QStringLiteral("Desktop notifications");

// A program reading desktop notifications, its first pass made (watching
// begins with it).
struct NotifyRig : ProgramRig
{
    // Only the store is filled here. The program starts in begin(), so a test can still add its
    // own settings, such as a stored voice or NotifyApps, between building the rig and calling
    // begin().
    NotifyRig() { store.values.insert(QStringLiteral("TB"), Source); }
    Program &begin()
    {
        Program &p = start();
        pass();
        return p;
    }
    // One pass, and what it queued is spoken.
    void pass()
    {
        // Polling only queues the utterances; the drain then lets them play out. A test that needs
        // speech still going on calls pollSource() itself and leaves the drain out.
        program->pollSource();
        drainSpeech();
    }
    // With replaces at 0 the notification stands on its own. Any other number says that it takes
    // the place of the one with that id.
    void post(const QString &app, const QString &summary, const QString &body, std::uint32_t replaces = 0)
    {
        notifications.post(app, summary, body, replaces);
    }
};

// The body cases need neither a pump nor a run state, so the hook handed over is a plain answer of
// false.
text::YieldHooks noHooks()
{
    return {[] { return false; }};
}

} // namespace

// The first cases call the text functions and the queue directly, without a program. The later
// ones run the whole program through NotifyRig, each with a rig of its own, so that no list row,
// mute or remembered text passes from one test to another.
class TestNotifications : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bodyText_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "hello there"
                               << "hello there";
        QTest::newRow("bold, italic, underline") << "<b>a</b> <i>b</i> <u>c</u>"
                                                 << "a b c";
        QTest::newRow("link") << "see <a href=\"https://example.org/?a=1&amp;b=2\">this</a>"
                              << "see this";
        // An image leaves nothing behind, not even its alt text, so the space before it and the
        // mark after it meet as "look !".
        QTest::newRow("image") << "look <img src=\"file:///tmp/a.png\" alt=\"a cat\"/>!"
                               << "look !";
        QTest::newRow("references") << "fish &amp; chips &lt;3 &quot;yes&quot; &apos;s"
                                    << "fish & chips <3 \"yes\" 's";
        // Decimal and hexadecimal forms both count, with a small or a capital x: 72 is H, hex 69
        // is i and hex 21 is the exclamation mark.
        QTest::newRow("numeric references") << "&#72;&#x69; &#X21;"
                                            << "Hi !";
        // What names no character stays as it was typed: a bare ampersand, an unknown name, zero,
        // the surrogate D800, and 99999999, which is past the last Unicode code point.
        QTest::newRow("not references") << "AT&T & co; &bogus; &#0; &#xD800; &#99999999;"
                                        << "AT&T & co; &bogus; &#0; &#xD800; &#99999999;";
        QTest::newRow("non-ASCII") << "<b>Zoë</b>: ça va? 你好 😀"
                                   << "Zoë: ça va? 你好 😀";
    }
    void bodyText()
    {
        QFETCH(QString, body);
        QFETCH(QString, text);
        QCOMPARE(notificationBodyText(body, noHooks()), text);
    }

    void textOffTheBus_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<bool>("wellFormed");
        QTest::addColumn<QString>("text");
        // Decoding stops after this many bytes, four for each unit of TextLimit. The result may
        // therefore still be longer than TextLimit; the cut to TextLimit itself is made by the
        // queue, as queueCutsAndBounds() checks.
        const qsizetype bytes = qsizetype(NotificationQueue::TextLimit) * 4;
        QTest::newRow("ASCII") << QByteArray("hello") << true << "hello";
        QTest::newRow("empty") << QByteArray("") << true << "";
        QTest::newRow("non-ASCII") << QByteArray("Zo\xc3\xab \xe4\xbd\xa0 \xf0\x9f\x98\x80") << true
                                   << QStringLiteral("Zoë 你 😀");
        // The literal is split in two because a hex escape takes every hex digit that follows:
        // written in one piece, the b would become part of the number.
        QTest::newRow("stray continuation byte") << QByteArray("a\x80"
                                                               "b")
                                                 << false << "";
        QTest::newRow("invalid byte") << QByteArray("a\xff"
                                                    "b")
                                      << false << "";
        // These are the first two bytes of a character that takes three, so the text ends before
        // the character does.
        QTest::newRow("sequence cut short") << QByteArray("a\xe4\xbd") << false << "";
        // Two bytes that would decode to a slash, which UTF-8 allows only as one byte. The next
        // row is D800 written in three bytes, which is ill-formed as well.
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << false << "";
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false << "";
        // A long text is decoded only as far as it is kept, never up to the
        // middle of a character.
        QTest::newRow("long, a character across the cut")
            << QByteArray(bytes - 1, 'a') + QByteArray("\xc3\xa9 and more") << true
            << QString(bytes - 1, u'a');
        QTest::newRow("1 MB") << QByteArray(1024 * 1024, 'x') << true << QString(bytes, u'x');
    }
    void textOffTheBus()
    {
        QFETCH(QByteArray, utf8);
        QFETCH(bool, wellFormed);
        QFETCH(QString, text);
        // Only a pointer is handed over, so the text ends at the zero byte that QByteArray keeps
        // after its data. Ill-formed input gives no value at all, which differs from the empty
        // row, where the value is an empty string; the text column is therefore compared only for
        // well-formed rows.
        const std::optional<QString> decoded = notificationText(utf8.constData());
        QCOMPARE(decoded.has_value(), wellFormed);
        if (wellFormed)
            QCOMPARE(*decoded, text);
    }

    void queueCutsAndBounds()
    {
        NotificationQueue queue;
        const QString huge(1024 * 1024, u'x');
        queue.push({huge, huge, huge, 0});
        // Taking hands over everything pending and leaves the queue empty, which the second take()
        // below confirms. One push of three huge texts is still one notification, with each field
        // cut on its own.
        QList<DesktopNotification> taken = queue.take();
        QCOMPARE(taken.size(), 1);
        QCOMPARE(taken[0].appName.size(), NotificationQueue::TextLimit);
        QCOMPARE(taken[0].summary.size(), NotificationQueue::TextLimit);
        QCOMPARE(taken[0].body.size(), NotificationQueue::TextLimit);
        QVERIFY(queue.take().isEmpty());

        // Never between the halves of a character outside the BMP.
        const QString emoji = QString(NotificationQueue::TextLimit - 1, u'a') + QStringLiteral("😀b");
        // The emoji is two UTF-16 units, and TextLimit falls between them. The cut steps back one
        // unit, so the body keeps TextLimit - 1 letters and neither half of the emoji.
        queue.push({QStringLiteral("Signal"), QStringLiteral("bob"), emoji, 0});
        QCOMPARE(queue.take()[0].body, QString(NotificationQueue::TextLimit - 1, u'a'));

        // Past the limit the oldest go.
        for (int i = 0; i < NotificationQueue::PendingLimit + 50; ++i)
            queue.push({QStringLiteral("Signal"), QStringLiteral("bob"), QString::number(i), 0});
        // The bodies are numbered from 0 to PendingLimit + 49. Numbers 0 to 49 were pushed out by
        // later ones, so the first one left is 50 and the order of arrival is kept.
        taken = queue.take();
        QCOMPARE(taken.size(), NotificationQueue::PendingLimit);
        QCOMPARE(taken.first().body, QStringLiteral("50"));
        QCOMPARE(taken.last().body, QString::number(NotificationQueue::PendingLimit + 49));
    }

    void whatIsSpoken_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("spoken");
        QTest::addColumn<QStringList>("buddies");
        QTest::newRow("a chat program") << "Telegram Desktop"
                                        << "bob"
                                        << "hello there" << QStringList{"HELLO THERE"} << QStringList{"bob"};
        // Spaces around the program's name and the case of its letters do not matter, but the name
        // has to match as a whole: further down, "Telegram" alone is not taken for "Telegram
        // Desktop".
        QTest::newRow("its name in other letters") << "  telegram DESKTOP"
                                                   << "bob"
                                                   << "hi" << QStringList{"HI"} << QStringList{"bob"};
        QTest::newRow("markup") << "Element"
                                << "Ann Smith"
                                << "hello <b>there</b>, <a href=\"https://x.org\">look</a>"
                                << QStringList{"HELLO THERE, LOOK"} << QStringList{"Ann Smith"};
        // The line break and the space after it become a single space, so the sender fits one row
        // of the list.
        QTest::newRow("sender over lines") << "Slack"
                                           << "bob\n in #general"
                                           << "hi" << QStringList{"HI"} << QStringList{"bob in #general"};
        QTest::newRow("no summary: the program speaks")
            << "Discord"
            << ""
            << "ping" << QStringList{"PING"} << QStringList{"Discord"};
        QTest::newRow("another program") << "Power"
                                         << "Battery low"
                                         << "5% left" << QStringList{} << QStringList{};
        QTest::newRow("a program named like part of one") << "Telegram"
                                                          << "bob"
                                                          << "hi" << QStringList{} << QStringList{};
        QTest::newRow("no program name") << ""
                                         << "bob"
                                         << "hi" << QStringList{} << QStringList{};
        // With the markup gone there is nothing to say, and the sender gets no row either.
        QTest::newRow("nothing but markup") << "Signal"
                                            << "bob"
                                            << "<img src=\"a.png\"/>" << QStringList{} << QStringList{};
    }
    void whatIsSpoken()
    {
        QFETCH(QString, app);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        QFETCH(QStringList, spoken);
        QFETCH(QStringList, buddies);
        // A new rig for each row matters here: several rows post "hi" from bob, and in a shared
        // program a repeat could be held back.
        NotifyRig rig;
        Program &p = rig.begin();
        QCOMPARE(p.sourceName(), Source);
        QVERIFY(rig.notifications.watching);
        rig.post(app, summary, body);
        rig.pass();
        QCOMPARE(rig.speech.spoken, spoken);
        QStringList rows;
        for (int i = 0; i < p.buddyList.count(); ++i)
            rows << p.buddyList.text(i);
        QCOMPARE(rows, buddies);
    }

    void senderSpeaksInTheirStoredVoiceAndMuteHolds()
    {
        NotifyRig rig;
        // The value holds speed, pitch and the voice's name. The German voice is number 3 in the
        // scripted engine, which is what the check on the last spoken voice looks for; ann has
        // nothing stored and is heard in voice 1.
        rig.store.values.insert(QStringLiteral("BuddyVoice^N^bob"), QStringLiteral("150/60/German"));
        Program &p = rig.begin();
        rig.post(QStringLiteral("Signal"), QStringLiteral("ann"), QStringLiteral("one"));
        rig.post(QStringLiteral("Signal"), QStringLiteral("bob"), QStringLiteral("two"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList({"ONE", "TWO"}));
        QCOMPARE(rig.speech.spokenVoices.last(), 3);
        QCOMPARE(rig.speech.spokenVoices.first(), 1);

        // Muting works on the picked row, and bob has a row only because the first pass listed
        // him, so this cannot come before that pass.
        p.buddyList.pick(p.buddyList.indexOf(QStringLiteral("bob")));
        p.toggleMute();
        rig.post(QStringLiteral("Signal"), QStringLiteral("bob"), QStringLiteral("three"));
        rig.post(QStringLiteral("Signal"), QStringLiteral("ann"), QStringLiteral("four"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList({"ONE", "TWO", "FOUR"}));
    }

    // Sender and text together decide what counts as a repeat, and only for RepeatMs. The second
    // pass has to follow the first within that time, while the wait near the end has to outlast
    // it, so the steps cannot be reordered freely.
    void eachNotificationIsSpokenOnce()
    {
        NotifyRig rig;
        rig.begin();
        const QString app = QStringLiteral("Gajim");
        const QString bob = QStringLiteral("bob");
        // A program posting the same notification again at once.
        rig.post(app, bob, QStringLiteral("hi"));
        rig.post(app, bob, QStringLiteral("hi"));
        rig.pass();
        rig.post(app, bob, QStringLiteral("hi"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"HI"});
        // Replacing it with the same text says nothing new; with new text it does.
        rig.post(app, bob, QStringLiteral("hi"), 7);
        rig.pass();
        rig.post(app, bob, QStringLiteral("hi\nhow are you?"), 7);
        rig.pass();
        // The replacement is spoken in full, with the part already heard, and its line break is
        // read as a space.
        QCOMPARE(rig.speech.spoken, QStringList({"HI", "HI HOW ARE YOU?"}));
        // Another sender saying the same is heard.
        rig.post(app, QStringLiteral("ann"), QStringLiteral("hi"));
        rig.pass();
        QCOMPARE(rig.speech.spoken.size(), 3);
        // Saying it again a while later is a new message.
        QTest::qWait(NotificationReader::RepeatMs + 100);
        rig.post(app, QStringLiteral("ann"), QStringLiteral("hi"));
        rig.pass();
        QCOMPARE(rig.speech.spoken.size(), 4);
    }

    void floodStaysInBounds()
    {
        NotifyRig rig;
        rig.begin();
        // Hundreds at once, the same one over and over among them.
        for (int i = 0; i < 600; ++i) {
            rig.post(QStringLiteral("HexChat"), QStringLiteral("spammer"), QStringLiteral("line %1").arg(i));
            rig.post(QStringLiteral("HexChat"), QStringLiteral("bob"), QStringLiteral("same"));
        }
        rig.pass();
        // The queue kept the last ones; a pass speaks a few of them.
        QCOMPARE(rig.speech.spoken.size(), NotificationReader::SpokenPerPass);
        QCOMPARE(rig.speech.spoken.first(), QStringLiteral("LINE 500"));
        QCOMPARE(rig.speech.spoken.count(QStringLiteral("SAME")), 1);
        // The rest was dropped, not carried on.
        rig.pass();
        // The count has not moved, so this pass found nothing left over from the flood. The post
        // that follows shows that reading still goes on normally afterwards.
        QCOMPARE(rig.speech.spoken.size(), NotificationReader::SpokenPerPass);
        rig.post(QStringLiteral("HexChat"), QStringLiteral("bob"), QStringLiteral("after"));
        rig.pass();
        QCOMPARE(rig.speech.spoken.last(), QStringLiteral("AFTER"));
    }

    void oversizedNotificationIsCut()
    {
        NotifyRig rig;
        rig.begin();
        QString body;
        while (body.size() < 1024 * 1024)
            body += QStringLiteral("word ");
        rig.post(QStringLiteral("Thunderbird"), QString(1024 * 1024, u'b'), body);
        rig.pass();
        QCOMPARE(rig.speech.spoken.size(), 1);
        QVERIFY(rig.speech.spoken[0].startsWith(QStringLiteral("WORD WORD")));
        QVERIFY(rig.speech.spoken[0].size() <= NotificationQueue::TextLimit);
        // The row is held to the reader's own SenderLength, not to the TextLimit that the queue
        // applies to the summary.
        QCOMPARE(rig.program->buddyList.text(0).size(), NotificationReader::SenderLength);
    }

    void whatArrivesWhileStoppedIsDropped()
    {
        NotifyRig rig;
        Program &p = rig.begin();
        rig.speech.readsUntilDone = 0; // each plays until it ends or is stopped
        for (const char *text : {"one", "two", "three"})
            rig.post(QStringLiteral("Dino"), QStringLiteral("bob"), QString::fromLatin1(text));
        // The poll is made without pass(), whose drain would wait on speech that does not end by
        // itself here. All three texts are queued, and speakUntil() then moves playback on to the
        // second.
        p.pollSource();
        // The user presses Stop while the second is spoken.
        QVERIFY(rig.speakUntil([&rig] { return rig.speech.spoken.size() == 2; }));
        p.stopSpeaking();
        QVERIFY(rig.drainSpeech());
        QCOMPARE(rig.speech.spoken, QStringList({"ONE", "TWO"}));
        // From here texts finish by themselves again, which the drains inside pass() rely on.
        rig.speech.readsUntilDone = 1;
        // Reading rests until something is spoken again; what came meanwhile
        // is never spoken.
        rig.post(QStringLiteral("Dino"), QStringLiteral("bob"), QStringLiteral("meanwhile"));
        rig.pass();
        // This is the something spoken that ends the rest. Its own text lands in the spoken list
        // too, so the checks below filter for one text and look at the last one instead of
        // comparing the whole list.
        p.testVoice();
        rig.pass();
        rig.post(QStringLiteral("Dino"), QStringLiteral("bob"), QStringLiteral("later"));
        rig.pass();
        QCOMPARE(rig.speech.spoken.filter(QStringLiteral("MEANWHILE")), QStringList{});
        QCOMPARE(rig.speech.spoken.last(), QStringLiteral("LATER"));
    }

    void readOnlyWhileTheSourceIsChosen()
    {
        NotifyRig rig;
        Program &p = rig.begin();
        QCOMPARE(readerKindFor(Source), QStringLiteral("Notifications"));
        p.chooseSource(QStringLiteral("ClipBoard"));
        QVERIFY(!rig.notifications.watching);
        rig.post(QStringLiteral("Signal"), QStringLiteral("bob"), QStringLiteral("unheard"));
        rig.pass();
        QVERIFY(rig.speech.spoken.isEmpty());

        // A row put in by hand stands for another source's senders; choosing a source has to empty
        // the list.
        p.buddyList.append(QStringLiteral("left over"));
        p.chooseSource(Source);
        QCOMPARE(p.buddyList.count(), 0);
        QCOMPARE(rig.store.values.value(QStringLiteral("TB")), Source);
        // Choosing the source does not start the watch by itself; the next pass does, so a post
        // made before it would not show that reading has resumed.
        rig.pass();
        QVERIFY(rig.notifications.watching);
        rig.post(QStringLiteral("Signal"), QStringLiteral("bob"), QStringLiteral("heard"));
        rig.pass();
        // Only the second post is here: what was posted while another source was chosen is not
        // caught up on later.
        QCOMPARE(rig.speech.spoken, QStringList{"HEARD"});

        // Closing ends the watch.
        p.stopTimers();
        QVERIFY(!rig.notifications.watching);
    }

    void arrivalStartsAPassAtOnce()
    {
        NotifyRig rig;
        rig.begin();
        rig.notifications.tellsArrival = true;
        rig.post(QStringLiteral("Fractal"), QStringLiteral("bob"), QStringLiteral("no waiting"));
        // There is no pass() in this test. The text has been spoken by the time post() returns, so
        // the arrival itself must have set off the reading.
        QCOMPARE(rig.speech.spoken, QStringList{"NO WAITING"});
    }

    void listOfProgramsComesFromTheSettings()
    {
        NotifyRig rig;
        // The names are split at commas, and spaces and case are ignored, so " my chat " matches
        // "My Chat". The setting replaces the built-in list instead of adding to it: "Telegram
        // Desktop", read by default, is passed over here.
        rig.store.values.insert(QStringLiteral("NotifyApps"), QStringLiteral("Dino, my chat "));
        rig.begin();
        rig.post(QStringLiteral("Telegram Desktop"), QStringLiteral("bob"), QStringLiteral("not read"));
        rig.post(QStringLiteral("My Chat"), QStringLiteral("bob"), QStringLiteral("read"));
        rig.pass();
        QCOMPARE(rig.speech.spoken, QStringList{"READ"});
    }
};

// The main function runs on a QCoreApplication, so no display is needed. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestNotifications)
#include "tst_notifications.moc"
