// The language guess on chat lines: CLD2 against a table of short chat lines
// in eleven languages, the confidence bar that keeps the buddy's voice on
// what it is unsure of, and messages spoken with espeak-ng's own voices.
#include "base/transcript.h"
#include "monitor/languagevoices.h"
#include "monitor/messagepipeline.h"
#include "platform/engines/espeakspeech.h"
#include "platform/language/cld2languageguesser.h"
#include "platform/language/commonenglish.h"
#include "speech/utterance.h"
#include "support/memorysink.h"
#include "support/programrig.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace vocalia;
using namespace vocalia::monitor;
using namespace vocalia::test;

namespace {

struct Line
{
    QString language;
    QString text;
};

QList<Line> chatLines()
{
    QFile file(QStringLiteral(VOCALIA_CHAT_LANGUAGES));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Line> lines;
    for (const QByteArray &row : file.readAll().split('\n')) {
        if (row.isEmpty() || row.startsWith('#'))
            continue;
        const qsizetype tab = row.indexOf('\t');
        lines.append({QString::fromUtf8(row.left(tab)), QString::fromUtf8(row.mid(tab + 1))});
    }
    return lines;
}

qsizetype characters(const QString &text)
{
    return text.toUcs4().size();
}

const QString Family = QStringLiteral("English (America) + Female 2");

struct RecordingSink : UtteranceSink
{
    QList<Utterance> taken;
    void enqueue(Utterance utterance) override { taken.append(std::move(utterance)); }
};

} // namespace

class TestLanguageGuess : public QObject
{
    Q_OBJECT

    Cld2LanguageGuesser m_guesser;
    EspeakSpeech m_espeak{std::make_shared<MemorySink>()};

    int espeakVoice(const QString &name) const
    {
        for (int v = 1; v <= m_espeak.voiceCount(); ++v) {
            if (m_espeak.voiceNameAt(v) == name)
                return v;
        }
        return 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(espeakVoice(Family) != 0);
        QVERIFY(espeakVoice(QStringLiteral("German")) != 0);
    }

    // At least nine lines in ten of 20 characters or more are told right,
    // and the guesses sure enough to change the voice are all right.
    void table()
    {
        const QList<Line> lines = chatLines();
        QVERIFY(lines.size() >= 300);
        int longLines = 0, right = 0, sure = 0, sureWrong = 0;
        QStringList wrong;
        for (const Line &line : lines) {
            const LanguageGuess guess = m_guesser.guess(line.text);
            const bool isRight = LanguageVoices::primaryLanguage(guess.language) == line.language;
            if (characters(line.text) >= 20) {
                ++longLines;
                right += isRight;
                if (!isRight)
                    wrong << QStringLiteral("%1 -> %2: %3").arg(line.language, guess.language, line.text);
            }
            if (LanguageVoices::isSure(line.text, guess)) {
                ++sure;
                if (!isRight) {
                    ++sureWrong;
                    wrong << QStringLiteral("sure, but wrong: ") + line.text;
                }
            }
        }
        qInfo("%d lines of 20 characters or more, %d told right (%.1f %%); %d sure, %d of them wrong",
              longLines, right, 100.0 * right / longLines, sure, sureWrong);
        QVERIFY2(right * 10 >= longLines * 9, qPrintable(wrong.join(u'\n')));
        QVERIFY2(sureWrong == 0, qPrintable(wrong.join(u'\n')));
        // The bar lets most long lines through: it is not so high that the
        // rule never acts.
        QVERIFY2(sure * 10 >= longLines * 8, qPrintable(QString::number(sure)));
    }

    // Whatever the guess under the bar (short lines among them), the
    // buddy's voice speaks.
    void underTheBarKeepsTheBuddysVoice()
    {
        LanguageVoices voices(m_guesser, m_espeak);
        const int buddy = espeakVoice(Family);
        int under = 0;
        for (const Line &line : chatLines()) {
            if (LanguageVoices::isSure(line.text, m_guesser.guess(line.text)))
                continue;
            ++under;
            const LanguageVoices::Choice choice = voices.choose(line.text, buddy);
            QVERIFY2(choice.voice == buddy && !choice.switched, qPrintable(line.text));
            QVERIFY(choice.english);
        }
        // The table's short lines are all under it.
        QVERIFY(under >= 50);
    }

    // Of the lines long enough to be guessed at, the look at the words
    // settles only ones CLD2 itself calls English and is sure of, and it
    // settles most of the table's English ones.
    void commonEnglishAgreesWithTheNgrams()
    {
        int englishLines = 0, settled = 0;
        for (const Line &line : chatLines()) {
            if (characters(line.text) < 20)
                continue;
            englishLines += line.language == u"en";
            const LanguageGuess words = CommonEnglish::guess(line.text);
            if (words.language.isEmpty())
                continue;
            const LanguageGuess ngrams = Cld2LanguageGuesser::ngramGuess(line.text);
            QVERIFY2(line.language == u"en", qPrintable(line.text));
            QCOMPARE(words.language, QStringLiteral("en"));
            QVERIFY2(ngrams.language == u"en" && LanguageVoices::isSure(line.text, ngrams),
                     qPrintable(line.text));
            QVERIFY(words.confidence >= LanguageVoices::ConfidenceBar);
            ++settled;
        }
        qInfo("%d of %d English lines of 20 characters or more told by their words", settled, englishLines);
        QVERIFY(settled * 4 >= englishLines * 3);
    }

    // Which lines the words alone tell English, and how sure.
    void commonEnglishWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("confidence"); // 0: left to the n-gram guess
        QTest::newRow("every word known") << "see you tomorrow at the station" << 100;
        QTest::newRow("capitals, punctuation, emoji") << "OMG, what a GREAT day!!! 😂🎉" << 100;
        QTest::newRow("curly apostrophes") << QStringLiteral("I don\u2019t think it\u2019s ready") << 100;
        QTest::newRow("a possessive") << "my mom's car is at the shop again" << 100;
        QTest::newRow("quoted words") << "he said 'fine' and left" << 100;
        QTest::newRow("numbers say nothing") << "back in 20 minutes, 5 at most" << 100;
        QTest::newRow("a name among five known") << "did you see Priya at the party" << 85;
        QTest::newRow("two unknown among seven") << "did you see Priya and Jonas at the party" << 0;
        QTest::newRow("too few words") << "lol ok!!!!!!!!!!!!!!!!!!!!" << 0;
        QTest::newRow("an accented letter") << "the café at the corner is closed" << 0;
        QTest::newRow("a combining accent") << QStringLiteral("the cafe\u0301 at the corner is closed") << 0;
        QTest::newRow("another alphabet") << "ok ok ok ok да" << 0;
        QTest::newRow("a letter beyond the first plane") << QStringLiteral("ok ok ok ok \U00020000") << 0;
        QTest::newRow("a word too long for the table") << "that is so incomprehensibilities" << 0;
        QTest::newRow("a word too long, quoted") << "that is so 'incomprehensibilities'" << 0;
        QTest::newRow("German without umlauts") << "also was machst du heute abend" << 0;
        QTest::newRow("German of words English shares") << "also was will man mehr" << 0;
        QTest::newRow("everyone's chat words alone") << "omg lol so cool haha ok" << 0;
        QTest::newRow("one English-only word") << "lol ok so cool haha to the" << 0;
        QTest::newRow("two English-only words") << "lol ok so cool haha the best" << 100;
        QTest::newRow("Dutch with English-looking words") << "is het weer goed in de stad" << 0;
        QTest::newRow("only numbers and signs") << "12:45 +49 (0)30 1234-567" << 0;
    }
    void commonEnglishWords()
    {
        QFETCH(QString, text);
        QFETCH(int, confidence);
        const LanguageGuess guess = CommonEnglish::guess(text);
        QCOMPARE(guess.language, confidence > 0 ? QStringLiteral("en") : QString());
        QCOMPARE(guess.confidence, confidence);
    }

    // Words of English alone, words other languages' chat uses as much, and
    // words the table does not have.
    void commonEnglishLookUp_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("kind");
        const int english = int(CommonEnglish::Word::EnglishOnly), shared = int(CommonEnglish::Word::Shared),
                  unknown = int(CommonEnglish::Word::Unknown);
        QTest::newRow("English only") << "the" << english;
        QTest::newRow("a contraction") << "don't" << english;
        QTest::newRow("a possessive of a known word") << "friend's" << english;
        QTest::newRow("longer than eight characters") << "something" << english;
        QTest::newRow("German as well") << "also" << shared;
        QTest::newRow("Dutch as well") << "met" << shared;
        QTest::newRow("a possessive of a shared word") << "man's" << shared;
        QTest::newRow("chat everywhere") << "lol" << shared;
        QTest::newRow("left out") << "die" << unknown;
        QTest::newRow("not English") << "gleich" << unknown;
        QTest::newRow("capitals are not looked up") << "The" << unknown;
        QTest::newRow("a prefix of a word") << "somethin" << unknown;
        QTest::newRow("a known word and more") << "thexyz" << unknown;
        QTest::newRow("too long for a key") << "abcdefghijklmnopq" << unknown;
        QTest::newRow("not ASCII") << "café" << unknown;
        QTest::newRow("empty") << "" << unknown;
    }
    void commonEnglishLookUp()
    {
        QFETCH(QString, word);
        QFETCH(int, kind);
        QCOMPARE(int(CommonEnglish::lookUp(word)), kind);
    }

    // ASCII-only lines in other languages still take a voice of their
    // language; English chat slang keeps the buddy's English voice, and a
    // German buddy's voice gives way to an English one for it.
    void asciiLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        QTest::newRow("German") << "ich bin gleich da, warte noch kurz auf mich"
                                << "de";
        QTest::newRow("French") << "on se voit ce soir a la gare, tu viens avec nous?"
                                << "fr";
        QTest::newRow("Dutch") << "ik ben er over tien minuten, wacht maar even"
                               << "nl";
        QTest::newRow("Spanish") << "no se si puedo ir hoy, tengo mucho trabajo"
                                 << "es";
        QTest::newRow("English slang") << "omg idk what ur talking about lol"
                                       << "en";
        QTest::newRow("English abbreviations") << "brb gotta grab food, ttyl guys"
                                               << "en";
    }
    void asciiLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, language);
        const bool english = language == u"en";
        QCOMPARE(CommonEnglish::guess(text).language.isEmpty(), !english);
        LanguageVoices voices(m_guesser, m_espeak);
        const int buddy = espeakVoice(Family);
        const LanguageVoices::Choice choice = voices.choose(text, buddy);
        QCOMPARE(LanguageVoices::primaryLanguage(m_espeak.voiceLanguageAt(choice.voice)), language);
        QCOMPARE(choice.switched, !english);
        QCOMPARE(choice.english, english);
        const LanguageVoices::Choice forGerman = voices.choose(text, espeakVoice(QStringLiteral("German")));
        QCOMPARE(LanguageVoices::primaryLanguage(m_espeak.voiceLanguageAt(forGerman.voice)), language);
        QCOMPARE(forGerman.switched, language != u"de");
    }

    // Noise and broken text: an answer, never a switch.
    void binaryText_data()
    {
        QTest::addColumn<QString>("text");
        const char16_t broken[] = {u'o', u'k', 0, 0xD800, u'x', 0xDFFF, 0x1, 0xFFFF, u'z', 0xDC00, 0xD83D};
        QString repeated;
        for (int i = 0; i < 40; ++i)
            repeated += QString::fromUtf16(broken, std::size(broken));
        QTest::newRow("stray surrogates and controls") << repeated;
        QByteArray noise(4096, '\0');
        QRandomGenerator generator(20270103);
        for (char &byte : noise)
            byte = static_cast<char>(generator.bounded(256));
        QTest::newRow("random bytes as Latin-1") << QString::fromLatin1(noise);
        QTest::newRow("random bytes as UTF-8") << QString::fromUtf8(noise);
        QTest::newRow("digits and signs") << QStringLiteral("12:45 +49 (0)30 1234-567 #42 $99.95 100%");
        QTest::newRow("emoji only") << QStringLiteral("😂😂😂🔥🔥🔥👍👍👍😎😎😎🎉🎉🎉🙏🙏🙏😴😴😴");
    }
    void binaryText()
    {
        QFETCH(QString, text);
        LanguageVoices voices(m_guesser, m_espeak);
        const int buddy = espeakVoice(Family);
        const LanguageVoices::Choice choice = voices.choose(text, buddy);
        QCOMPARE(choice.voice, buddy);
        QVERIFY(!choice.switched);
    }

    // German and French lines spoken with espeak-ng's German and French
    // voices, an English one with the buddy's, as the transcript says.
    void spokenWithTheEnginesVoices()
    {
        ProgramRig rig;
        rig.speech.voices.clear();
        for (int v = 1; v <= m_espeak.voiceCount(); ++v) {
            rig.speech.voices.append(m_espeak.voiceNameAt(v));
            rig.speech.languages.append(m_espeak.voiceLanguageAt(v));
        }
        rig.store.values.insert(QStringLiteral("TB"), QStringLiteral("Desktop notifications"));
        rig.store.values.insert(QStringLiteral("BuddyVoice^N^bob"), QStringLiteral("170/40/") + Family);
        rig.store.values.insert(QStringLiteral("SpeakInLanguage"), QStringLiteral("1"));
        Program &p = rig.start();
        LanguageVoices languages(m_guesser, m_espeak);
        RecordingSink sink;
        MessagePipeline pipeline(p.state(), p.options(), p.pump(), p.voices(),
                                 text::ChatDictionaries{p.acronyms, p.translations}, p.messages(), sink);
        pipeline.setLanguageVoices(&languages);
        QTemporaryDir folder;
        const QString log = folder.filePath(QStringLiteral("transcript.txt"));
        Transcript::instance().open(log);

        const QStringList lines = {
            QStringLiteral("ich komme heute etwas später, der Zug hat Verspätung"),
            QStringLiteral("je suis en retard, le métro est encore bloqué"),
            QStringLiteral("see you tomorrow at the station, don't be late"),
        };
        QList<Message> messages;
        for (const QString &text : lines) {
            Message m;
            m.source = QStringLiteral("Desktop notifications");
            m.conversation = QStringLiteral("#room");
            m.sender = QStringLiteral("bob");
            m.text = text;
            m.time = QDateTime::currentDateTime();
            m.picture = 4;
            messages.append(m);
        }
        pipeline.take(messages);
        Transcript::instance().open(QString());

        QCOMPARE(sink.taken.size(), 3);
        const QStringList expected = {QStringLiteral("German"), QStringLiteral("French (France)"), Family};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(m_espeak.voiceNameAt(sink.taken[i].voice), expected[i]);
            QCOMPARE(sink.taken[i].speed, 170);
            QCOMPARE(sink.taken[i].pitch, 40);
        }
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList voices;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("VOICE: "))
                voices << QString::fromUtf8(line.mid(7));
        }
        QCOMPARE(voices, (QStringList{QStringLiteral("German: ") + sink.taken[0].text,
                                      QStringLiteral("French (France): ") + sink.taken[1].text}));
    }
};

QTEST_GUILESS_MAIN(TestLanguageGuess)
#include "tst_languageguess.moc"
