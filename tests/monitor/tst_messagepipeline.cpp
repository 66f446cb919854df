// The one way every reader's messages take: the kinds of input a source may
// hand, the rules and the backlog applied once, each sender's stored voice
// looked up without touching the engine or the buddy list's selection, and
// the utterances handed on in order.
#include "buddies/buddyprofiles.h"
#include "monitor/chatviewreader.h"
#include "monitor/messagepipeline.h"
#include "sources/pidgin/pidginlines.h"
#include "speech/utterance.h"
#include "support/programrig.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::monitor;
using namespace vocalia::test;

namespace {

const QString Source = QStringLiteral("Desktop notifications");
const QString Room = QStringLiteral("#room");

// Keeps what it is handed.
struct RecordingSink : UtteranceSink
{
    QList<Utterance> taken;

    void enqueue(Utterance utterance) override { taken.append(std::move(utterance)); }
    QStringList texts() const
    {
        QStringList all;
        for (const Utterance &u : taken)
            all << u.text;
        return all;
    }
};

// The program on a source whose senders join the list as they speak, and a
// pipeline of its parts handing on to a recording sink.
struct PipelineRig
{
    ProgramRig rig;
    RecordingSink sink;
    std::unique_ptr<MessagePipeline> pipeline;

    explicit PipelineRig(const QStringList &settings = {})
    {
        rig.store.values.insert(QStringLiteral("TB"), Source);
        for (const QString &setting : settings)
            rig.store.values.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        Program &p = rig.start();
        pipeline = std::make_unique<MessagePipeline>(p.state(), p.options(), p.pump(), p.voices(),
                                                     text::ChatDictionaries{p.acronyms, p.translations},
                                                     p.messages(), sink);
    }
    Program &program() { return *rig.program; }
};

Message message(const QString &sender, const QString &text, int picture = 4)
{
    Message m;
    m.source = Source;
    m.conversation = Room;
    m.sender = sender;
    m.text = text;
    m.time = QDateTime::currentDateTime();
    m.picture = picture;
    return m;
}

QList<Message> messages(const QStringList &senders, int count)
{
    QList<Message> all;
    for (int i = 1; i <= count; ++i)
        all << message(senders.at((i - 1) % senders.size()), QStringLiteral("line %1").arg(i));
    return all;
}

QString tenMegabytes()
{
    QString big;
    big.reserve(10 * 1024 * 1024 + 16);
    while (big.size() < 10 * 1024 * 1024)
        big += QStringLiteral("brb 23/m/ca lol ");
    return big;
}

} // namespace

class TestMessagePipeline : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // What a source may hand: nothing to say is dropped before anything is
    // listed or kept; the rest is spoken once, whatever its size or bytes.
    void kindsOfInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("form");
        // Empty: nothing spoken. Else what the utterance's text starts with.
        QTest::addColumn<QString>("spokenStart");
        QTest::addColumn<qsizetype>("longerThan");
        const int markup = int(MessageForm::Markup);
        const int plain = int(MessageForm::Plain);
        QTest::newRow("a line") << "hello 23/f/ny" << markup << "HELLO 23 YEAR OLD FEMALE FROM NEW YORK"
                                << qsizetype(0);
        QTest::newRow("empty") << "" << markup << "" << qsizetype(0);
        QTest::newRow("spaces only") << "    " << markup << "" << qsizetype(0);
        QTest::newRow("markup only") << "<b></b><br>" << markup << "" << qsizetype(0);
        QTest::newRow("markup cut out") << "<b>bye</b>" << markup << "BYE" << qsizetype(0);
        QTest::newRow("copied text keeps its markup")
            << "<b>bye</b>" << plain << "<B>BYE</B>" << qsizetype(0);
        QTest::newRow("copied empty text") << "" << plain << "" << qsizetype(0);
        QTest::newRow("ten megabytes")
            << tenMegabytes() << markup << "BRB 23 YEAR OLD MALE FROM CALIFORNIA LOL"
            << qsizetype(1024 * 1024);
        QTest::newRow("ten megabytes copied")
            << tenMegabytes() << plain << "BRB 23 YEAR OLD MALE FROM CALIFORNIA LOL"
            << qsizetype(1024 * 1024);
        const char16_t binary[] = {u'o', u'k', 0, 0xD800, u'x', 0xDFFF, 0x1, 0xFFFF, u'z'};
        QTest::newRow("binary") << QString::fromUtf16(binary, std::size(binary)) << markup << "OK"
                                << qsizetype(2);
        QTest::newRow("binary copied")
            << QString::fromUtf16(binary, std::size(binary)) << plain << "OK" << qsizetype(2);
    }
    void kindsOfInput()
    {
        QFETCH(QString, text);
        QFETCH(int, form);
        QFETCH(QString, spokenStart);
        QFETCH(qsizetype, longerThan);
        PipelineRig r;
        Message m = message(QStringLiteral("bob"), text);
        m.form = MessageForm(form);
        const MessagePipeline::Outcome outcome = r.pipeline->take({m});
        if (spokenStart.isEmpty()) {
            QCOMPARE(outcome.spoken, 0);
            QVERIFY(r.sink.taken.isEmpty());
            QCOMPARE(r.program().buddyList.count(), 0);
            QCOMPARE(r.program().messages().history().size(), 0);
            return;
        }
        QCOMPARE(outcome.spoken, 1);
        QCOMPARE(r.sink.taken.size(), 1);
        QVERIFY2(r.sink.taken[0].text.startsWith(spokenStart), qPrintable(r.sink.taken[0].text.left(80)));
        QVERIFY(r.sink.taken[0].text.size() > longerThan);
        QCOMPARE(r.program().messages().history().size(), 1);
    }

    // The stored voice is looked up, never put on the engine, and the
    // list's selection stays: that is for what speaks the utterance.
    void storedVoiceWithoutTouchingEngineOrSelection()
    {
        PipelineRig r({"BuddyVoice^N^bob=150/60/German"});
        Program &p = r.program();
        p.speech().setCurrentVoice(1);
        r.pipeline->take({message(QStringLiteral("bob"), QStringLiteral("hi"), 6),
                          message(QStringLiteral("ann"), QStringLiteral("yo"), 6)});
        QCOMPARE(r.sink.texts(), QStringList({"HI", "YO"}));
        const Utterance &bob = r.sink.taken[0];
        QCOMPARE(bob.voice, 3);
        QCOMPARE(bob.speed, 150);
        QCOMPARE(bob.pitch, 60);
        QCOMPARE(bob.sender, QStringLiteral("bob"));
        QCOMPARE(bob.source, Source);
        // No voice stored: the engine is left as it is set.
        const Utterance &ann = r.sink.taken[1];
        QCOMPARE(ann.voice, 0);
        QVERIFY(ann.speed < 0 && ann.pitch < 0);
        QCOMPARE(ann.sender, QStringLiteral("ann"));

        QCOMPARE(p.speech().currentVoice(), 1);
        QVERIFY(r.rig.speech.spoken.isEmpty());
        QCOMPARE(p.buddyList.currentIndex(), -1);
        QCOMPARE(p.buddyList.selectedCount(), 0);
        // Senders met for the first time got their rows with the picture.
        QCOMPARE(p.buddyList.count(), 2);
        QCOMPARE(p.buddyList.icon(p.buddyList.indexOf(QStringLiteral("bob"))), 6);
    }

    // Whose messages are not spoken: a muted sender, and one not listed
    // from a reader that lists its senders itself.
    void sendersNotSpoken()
    {
        PipelineRig r;
        Program &p = r.program();
        r.pipeline->take({message(QStringLiteral("bob"), QStringLiteral("one"))});
        p.buddyList.pick(p.buddyList.indexOf(QStringLiteral("bob")));
        p.toggleMute();
        const MessagePipeline::Outcome outcome =
            r.pipeline->take({message(QStringLiteral("bob"), QStringLiteral("two")),
                              message(QStringLiteral("zed"), QStringLiteral("three"), -1),
                              message(QStringLiteral("ann"), QStringLiteral("four"))});
        QCOMPARE(outcome.spoken, 1);
        QCOMPARE(r.sink.texts(), QStringList({"ONE", "FOUR"}));
        QCOMPARE(p.buddyList.indexOf(QStringLiteral("zed")), -1);
    }

    // The backlog rule, once for every reader: how many came is said (in
    // the one sender's voice, or in the conversation's name for several or
    // for a room read in one voice), then the newest few.
    void backlog_data()
    {
        QTest::addColumn<QStringList>("senders");
        QTest::addColumn<bool>("roomVoice");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("saidBy");
        QTest::newRow("one sender") << QStringList{"bob"} << false << "12 new messages from Robert"
                                    << "bob";
        QTest::newRow("several") << QStringList{"bob", "ann"} << false << "12 new messages in #room"
                                 << "";
        QTest::newRow("a room in one voice") << QStringList{"bob"} << true << "12 new messages in #room"
                                             << "bob";
    }
    void backlog()
    {
        QFETCH(QStringList, senders);
        QFETCH(bool, roomVoice);
        QFETCH(QString, said);
        QFETCH(QString, saidBy);
        PipelineRig r({"Backlog=5", "BuddyAlias^N^bob=Robert", "BuddyVoice^N^bob=150/60/German"});
        r.program().voices().addSender(QStringLiteral("bob"), 4);
        QList<Message> batch = messages(senders, 12);
        for (Message &m : batch)
            m.roomVoice = roomVoice;
        const MessagePipeline::Outcome outcome = r.pipeline->take(batch);
        QCOMPARE(outcome.spoken, 3);
        QCOMPARE(r.sink.texts(), QStringList({said, "LINE 10", "LINE 11", "LINE 12"}));
        QCOMPARE(r.sink.taken[0].sender, saidBy);
        QCOMPARE(r.sink.taken[0].voice, saidBy.isEmpty() ? 0 : 3);
        // How many came is no message of the history.
        QCOMPARE(r.program().messages().history().size(), 3);
    }

    // What is silenced or muted is not counted.
    void backlogCountsOnlyWhatIsSpoken()
    {
        PipelineRig r({"Backlog=4", "IgnoreNames=ann"});
        Program &p = r.program();
        r.pipeline->take({message(QStringLiteral("carol"), QStringLiteral("first"))});
        p.buddyList.pick(p.buddyList.indexOf(QStringLiteral("carol")));
        p.toggleMute();
        r.sink.taken.clear();
        r.pipeline->take(messages({"bob", "ann", "carol", "bob"}, 8));
        QCOMPARE(r.sink.texts(), QStringList({"LINE 1", "LINE 4", "LINE 5", "LINE 8"}));
        r.pipeline->take(messages({"bob", "ann", "carol", "bob"}, 12));
        QCOMPARE(r.sink.texts().mid(4),
                 QStringList({"6 new messages from bob", "LINE 8", "LINE 9", "LINE 12"}));
    }

    void limitLeavesTheRest()
    {
        PipelineRig r;
        const MessagePipeline::Outcome outcome = r.pipeline->take(messages({"bob"}, 5), 2);
        QCOMPARE(outcome.spoken, 2);
        QVERIFY(outcome.cut);
        QCOMPARE(r.sink.texts(), QStringList({"LINE 1", "LINE 2"}));
        const MessagePipeline::Outcome all = r.pipeline->take(messages({"bob"}, 2), 2);
        QVERIFY(!all.cut);
    }

    // A stop pending before the batch is cleared; one pressed while a
    // message is spoken leaves the rest.
    void stopWhileSpeakingLeavesTheRest()
    {
        PipelineRig r;
        Program &p = r.program();
        r.rig.speech.readsUntilDone = 0; // each plays until stopped
        p.state().stopRequested = true;
        p.pipeline().take(messages({"bob", "ann"}, 4));
        QVERIFY(!p.state().stopRequested);
        QCOMPARE(r.rig.speech.spoken, QStringList{"LINE 1"});
        p.stopSpeaking();
        QVERIFY(r.rig.drainSpeech());
        QCOMPARE(r.rig.speech.spoken, QStringList{"LINE 1"});
    }

    // The history keeps what was said with the announcement, where and from whom.
    void historyKeepsWhatWasSaid()
    {
        PipelineRig r({"AnnounceSender=2"});
        r.pipeline->take({message(QStringLiteral("bob"), QStringLiteral("hi"))});
        QCOMPARE(r.sink.texts(), QStringList{"bob says, HI"});
        const HeardMessage &heard = r.program().messages().history().at(0);
        QCOMPARE(heard.text, QStringLiteral("bob says, HI"));
        QCOMPARE(heard.sender, QStringLiteral("bob"));
        QCOMPARE(heard.conversation, Room);
        QCOMPARE(heard.source, Source);
    }

    // What a chat view's line is travels with it: a line, an action, a
    // notice, an arrival; a continuation stays what it continues.
    void chatLinesKeepTheirKind()
    {
        QString lastSender;
        const QList<SpokenLine> lines = linesToSpeak(QStringLiteral("(1:00) bob: hi\n"
                                                                    "more\n"
                                                                    "(1:01) ***bob waves\n"
                                                                    "(1:02) bob: (notice) hey\n"
                                                                    "(1:03) ann [~a@h] entered the room."),
                                                     parsePidginLine, {}, true, lastSender);
        QList<MessageKind> kinds;
        for (const SpokenLine &line : lines)
            kinds << line.kind;
        QCOMPARE(kinds, QList<MessageKind>({MessageKind::Line, MessageKind::Action, MessageKind::Notice,
                                            MessageKind::Arrival}));
        QCOMPARE(lines.first().text, QStringLiteral("hi more"));
    }

    // A text of no sender is said in the source's own row's voice, never announced.
    void textOfNoSender()
    {
        PipelineRig r({"AnnounceSender=2", "BuddyVoice^N^Desktop notifications=100/20/German"});
        r.program().voices().addSender(Source, 4);
        Message copied = message(QString(), QStringLiteral("copied"), -1);
        r.pipeline->take({copied});
        QCOMPARE(r.sink.texts(), QStringList{"COPIED"});
        // Said in the source's own row's voice, and told as of no sender.
        QCOMPARE(r.sink.taken[0].source, Source);
        QVERIFY(r.sink.taken[0].sender.isEmpty());
        QCOMPARE(r.sink.taken[0].voice, 3);
        QCOMPARE(r.program().messages().history().at(0).sender, QString());
    }
};

QTEST_GUILESS_MAIN(TestMessagePipeline)
#include "tst_messagepipeline.moc"
