// Each message in its own language: which voice the pipeline hands on for
// a guess (a stand-in answers), at the buddy's speed and pitch, what the
// transcript says of it, and the English rules kept for English text.
#include "base/transcript.h"
#include "monitor/languagevoices.h"
#include "monitor/messagepipeline.h"
#include "speech/utterance.h"
#include "support/programrig.h"
#include "support/scriptedlanguageguesser.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vocalia;
using namespace vocalia::monitor;
using namespace vocalia::test;

namespace {

const QString Source = QStringLiteral("Desktop notifications");
const QString GermanLine = QStringLiteral("ich komme heute etwas später, der Zug hat Verspätung");
const QString FrenchLine = QStringLiteral("je suis en retard, le métro est encore bloqué");
const QString EnglishLine = QStringLiteral("see you tomorrow at the station, don't be late");
const QString SwahiliLine = QStringLiteral("habari za asubuhi, tutaonana kesho jioni");

struct RecordingSink : UtteranceSink
{
    QList<Utterance> taken;
    void enqueue(Utterance utterance) override { taken.append(std::move(utterance)); }
};

// The program with voices of three languages, bob's voice stored, and a
// pipeline whose messages go to a recording sink; the transcript goes to a
// file of its own for the rig's life.
struct LanguageRig
{
    ProgramRig rig;
    ScriptedLanguageGuesser guesser;
    RecordingSink sink;
    QTemporaryDir folder;
    std::unique_ptr<LanguageVoices> languages;
    std::unique_ptr<MessagePipeline> pipeline;

    LanguageRig(const QString &bobVoice, bool on)
    {
        rig.speech.voices = {"English (America)",       "English (America) + Female 2",
                             "English (Great Britain)", "German",
                             "German + Female 2",       "French (France)"};
        rig.speech.languages = {"en-us", "en-us", "en-gb", "de", "de", "fr-fr"};
        rig.store.values.insert(QStringLiteral("TB"), Source);
        rig.store.values.insert(QStringLiteral("BuddyVoice^N^bob"), QStringLiteral("150/60/") + bobVoice);
        rig.store.values.insert(QStringLiteral("SpeakInLanguage"),
                                on ? QStringLiteral("1") : QStringLiteral("0"));
        Program &p = rig.start();
        languages = std::make_unique<LanguageVoices>(guesser, rig.speech);
        pipeline = std::make_unique<MessagePipeline>(p.state(), p.options(), p.pump(), p.voices(),
                                                     text::ChatDictionaries{p.acronyms, p.translations},
                                                     p.messages(), sink);
        pipeline->setLanguageVoices(languages.get());
        Transcript::instance().open(transcriptPath());
    }
    ~LanguageRig() { Transcript::instance().open(QString()); }

    QString transcriptPath() const { return folder.filePath(QStringLiteral("transcript.txt")); }
    QStringList transcript(const QString &kind) const
    {
        QFile file(transcriptPath());
        QStringList lines;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n')) {
                if (line.startsWith(kind.toUtf8() + ": "))
                    lines << QString::fromUtf8(line.mid(kind.size() + 2));
            }
        }
        return lines;
    }
    void say(const QString &text)
    {
        Message m;
        m.source = Source;
        m.conversation = QStringLiteral("#room");
        m.sender = QStringLiteral("bob");
        m.text = text;
        m.time = QDateTime::currentDateTime();
        m.picture = 4;
        pipeline->take({m});
    }
    QString voiceName(int voice) const { return rig.speech.voiceNameAt(voice); }
};

} // namespace

class TestLanguageVoices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void voiceForTheGuess_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("bobVoice");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("confidence");
        QTest::addColumn<QString>("spokenWith");
        const QString family = QStringLiteral("English (America) + Female 2");
        QTest::newRow("rule off") << false << family << GermanLine << "de" << 99 << family;
        QTest::newRow("the buddy's variant family")
            << true << family << GermanLine << "de" << 99 << "German + Female 2";
        QTest::newRow("no such family: the plain voice")
            << true << family << FrenchLine << "fr" << 99 << "French (France)";
        QTest::newRow("plain buddy voice")
            << true << "English (America)" << GermanLine << "de" << 99 << "German";
        QTest::newRow("the buddy's language, another region")
            << true << "English (Great Britain)" << EnglishLine << "en" << 99 << "English (Great Britain)";
        QTest::newRow("region in the guess")
            << true << "German" << FrenchLine << "fr-ch" << 99 << "French (France)";
        QTest::newRow("English for a German voice")
            << true << "German" << EnglishLine << "en" << 99 << "English (America)";
        QTest::newRow("under the bar")
            << true << family << GermanLine << "de" << LanguageVoices::ConfidenceBar - 1 << family;
        QTest::newRow("at the bar") << true << family << GermanLine << "de" << LanguageVoices::ConfidenceBar
                                    << "German + Female 2";
        QTest::newRow("nothing recognised") << true << family << GermanLine << "" << 0 << family;
        QTest::newRow("no voice for it") << true << family << SwahiliLine << "sw" << 99 << family;
    }
    void voiceForTheGuess()
    {
        QFETCH(bool, on);
        QFETCH(QString, bobVoice);
        QFETCH(QString, text);
        QFETCH(QString, language);
        QFETCH(int, confidence);
        QFETCH(QString, spokenWith);
        LanguageRig r(bobVoice, on);
        r.guesser.answer(text, language, confidence);
        r.say(text);
        QCOMPARE(r.sink.taken.size(), 1);
        const Utterance &u = r.sink.taken[0];
        QCOMPARE(r.voiceName(u.voice), spokenWith);
        QCOMPARE(u.speed, 150);
        QCOMPARE(u.pitch, 60);
        QCOMPARE(u.sender, QStringLiteral("bob"));
        QVERIFY(!u.text.isEmpty());
        // The transcript names a voice that is not the buddy's.
        const QStringList voices = r.transcript(QStringLiteral("VOICE"));
        if (spokenWith == bobVoice)
            QVERIFY2(voices.isEmpty(), qPrintable(voices.join(u'\n')));
        else
            QCOMPARE(voices, QStringList{spokenWith + QStringLiteral(": ") + u.text});
        QCOMPARE(r.guesser.asked.isEmpty(), !on);
    }

    // A language no voice speaks: the buddy's voice reads every message, and
    // a note says why, once.
    void missingVoiceIsNotedOnce()
    {
        LanguageRig r(QStringLiteral("English (America)"), true);
        const QString other = QStringLiteral("nitakuja kesho asubuhi na rafiki yangu");
        r.guesser.answer(SwahiliLine, QStringLiteral("sw"), 95);
        r.guesser.answer(other, QStringLiteral("sw"), 95);
        r.say(SwahiliLine);
        r.say(other);
        QCOMPARE(r.sink.taken.size(), 2);
        for (const Utterance &u : std::as_const(r.sink.taken))
            QCOMPARE(r.voiceName(u.voice), QStringLiteral("English (America)"));
        const QStringList notes = r.transcript(QStringLiteral("NOTE")).filter(QStringLiteral("\"sw\""));
        QCOMPARE(notes.size(), 1);
    }

    // Short lines are not guessed at all: a few words read as many languages.
    void shortLinesAreNotGuessed()
    {
        LanguageRig r(QStringLiteral("English (America)"), true);
        const QString shortLine = QStringLiteral("na du, alles gut?");
        QVERIFY(shortLine.size() < LanguageVoices::ShortestGuessed);
        r.guesser.answer(shortLine, QStringLiteral("de"), 99);
        r.say(shortLine);
        QCOMPARE(r.voiceName(r.sink.taken.at(0).voice), QStringLiteral("English (America)"));
        QVERIFY(r.guesser.asked.isEmpty());
        // Twenty characters of emoji are twenty characters.
        QString faces;
        for (int i = 0; i < LanguageVoices::ShortestGuessed - 1; ++i)
            faces += QStringLiteral("😀");
        QVERIFY(!LanguageVoices::isSure(faces, {QStringLiteral("de"), 99}));
        QVERIFY(LanguageVoices::isSure(faces + u'x', {QStringLiteral("de"), 99}));
    }

    // The chat shorthand and acronyms are English: a line plainly in
    // another language keeps "23/f/ny" as it is written.
    void englishRulesForEnglishOnly_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("expanded");
        QTest::newRow("English") << "en" << true;
        QTest::newRow("German") << "de" << false;
        QTest::newRow("unsure") << "" << true;
    }
    void englishRulesForEnglishOnly()
    {
        QFETCH(QString, language);
        QFETCH(bool, expanded);
        LanguageRig r(QStringLiteral("English (America)"), true);
        const QString line = QStringLiteral("ich bin 23/f/ny und komme gleich nach Hause");
        r.guesser.answer(line, language, language.isEmpty() ? 0 : 99);
        r.say(line);
        const QString said = r.sink.taken.at(0).text;
        QVERIFY2(said.contains(QStringLiteral("year old"), Qt::CaseInsensitive) == expanded,
                 qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("nach Hause"), Qt::CaseInsensitive), qPrintable(said));
    }

    // A buddy with no voice of their own speaks in the user's: a message in
    // another language takes a voice of it, the next English one names the
    // user's voice again, so that the other language does not linger.
    void ownVoiceComesBack()
    {
        LanguageRig r(QStringLiteral("English (America)"), true);
        r.rig.speech.current = 3;
        r.guesser.answer(GermanLine, QStringLiteral("de"), 99);
        r.guesser.answer(EnglishLine, QStringLiteral("en"), 99);
        const QString shortLine = QStringLiteral("ok, bis gleich");
        for (const QString &text : {GermanLine, EnglishLine, GermanLine, shortLine}) {
            Message m;
            m.source = Source;
            m.conversation = QStringLiteral("#room");
            m.sender = QStringLiteral("ann");
            m.text = text;
            m.time = QDateTime::currentDateTime();
            m.picture = 4;
            r.pipeline->take({m});
        }
        QStringList voices;
        for (const Utterance &u : std::as_const(r.sink.taken)) {
            voices << r.voiceName(u.voice);
            QVERIFY(u.speed < 0 && u.pitch < 0);
        }
        QCOMPARE(voices,
                 (QStringList{"German", "English (Great Britain)", "German", "English (Great Britain)"}));
    }

    // Languages are compared by their first part, in lower case.
    void primaryLanguage_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("primary");
        QTest::newRow("plain") << "en"
                               << "en";
        QTest::newRow("a region") << "de-ch"
                                  << "de";
        QTest::newRow("a script") << "zh-hant"
                                  << "zh";
        QTest::newRow("an underscore") << "pt_BR"
                                       << "pt";
        QTest::newRow("capitals") << "EN-US"
                                  << "en";
        QTest::newRow("a capital only") << "Fr"
                                        << "fr";
        QTest::newRow("none") << ""
                              << "";
    }
    void primaryLanguage()
    {
        QFETCH(QString, tag);
        QFETCH(QString, primary);
        QCOMPARE(LanguageVoices::primaryLanguage(tag), primary);
    }

    // Without a guesser the rule has nothing to go by: the buddy's voice.
    void noGuesser()
    {
        LanguageRig r(QStringLiteral("English (America)"), true);
        r.pipeline->setLanguageVoices(nullptr);
        r.guesser.answer(GermanLine, QStringLiteral("de"), 99);
        r.say(GermanLine);
        QCOMPARE(r.voiceName(r.sink.taken.at(0).voice), QStringLiteral("English (America)"));
        QVERIFY(r.guesser.asked.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLanguageVoices)
#include "tst_languagevoices.moc"
