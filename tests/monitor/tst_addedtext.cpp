// A conversation view read as the accessibility bus allows (the character
// count, then only the range added) must be spoken exactly as when its whole
// text is read and compared every time: both ways run over the same view
// histories and are compared with each other and with what must be heard.
#include "support/programrig.h"

#include <QTest>

using namespace vocalia;
using namespace vocalia::test;

Q_DECLARE_METATYPE(vocalia::TextUnits)

namespace {

QString line(int n, const QString &text = QString())
{
    return QStringLiteral("(01:42:%1) bob: %2")
        .arg(n % 60, 2, 10, QLatin1Char('0'))
        .arg(text.isEmpty() ? QStringLiteral("line %1").arg(n) : text);
}

QString lines(int from, int to, const QString &text = QString())
{
    QStringList out;
    for (int n = from; n <= to; ++n)
        out << line(n, text);
    return out.join(u'\n');
}

// One Pidgin window with one conversation view on the in-memory desktop.
struct HistoryRig : ProgramRig
{
    WindowHandle view = NoWindow;

    explicit HistoryRig(bool ranged, qint64 mostCharacters = qint64(1) << 40)
    {
        store.values.insert(QStringLiteral("TB"), QStringLiteral("Pidgin"));
        desktop.rangedReads = ranged;
        desktop.mostCharactersRead = mostCharacters;
        view = desktop.addView(desktop.addWindow(QStringLiteral("Pidgin"), QStringLiteral("#test")),
                               QStringLiteral("#test"));
    }
    // Shows each state in turn with a pass after it; what was spoken.
    QStringList play(const QStringList &states)
    {
        start();
        for (const QString &state : states) {
            desktop.setText(view, state);
            program->pollSource();
        }
        return speech.spoken;
    }
};

} // namespace

class TestAddedText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bothWaysSpeakTheSame_data()
    {
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QStringList>("heard");

        QTest::newRow("grows") << QStringList{lines(1, 2), lines(1, 3), lines(1, 3), lines(1, 6)}
                               << QStringList{"LINE 3", "LINE 4", "LINE 5", "LINE 6"};
        QTest::newRow("first sighting empty")
            << QStringList{QString(), line(1), lines(1, 2)} << QStringList{"LINE 1", "LINE 2"};
        QTest::newRow("top lines trimmed as lines arrive")
            << QStringList{lines(1, 5), lines(2, 6), lines(4, 8)}
            << QStringList{"LINE 6", "LINE 7", "LINE 8"};
        QTest::newRow("a line above the last three edited")
            << QStringList{lines(1, 5), line(1) + u'\n' + line(2, "line two, edited") + u'\n' + lines(3, 6)}
            << QStringList{"LINE 6"};
        QTest::newRow("shrinks, then grows again")
            << QStringList{lines(1, 5), lines(3, 5), lines(3, 6)} << QStringList{"LINE 6"};
        QTest::newRow("cleared, then new lines")
            << QStringList{lines(1, 3), lines(1, 4), line(9)} << QStringList{"LINE 4", "LINE 9"};
        QTest::newRow("replaced by another conversation")
            << QStringList{lines(1, 3), lines(20, 21)} << QStringList{"LINE 20", "LINE 21"};
        QTest::newRow("emoji before what arrives")
            << QStringList{line(1, "\U0001F600\U0001F600 hi"),
                           line(1, "\U0001F600\U0001F600 hi") + u'\n' + line(2),
                           line(1, "\U0001F600\U0001F600 hi") + u'\n' + line(2) + u'\n' +
                               line(3, "\U0001F44D ok")}
            << QStringList{"LINE 2", "\U0001F44D OK"};
        // "(01:42:01) bo: " is 15 characters: a first range of 16 UTF-16
        // units ends inside the emoji.
        QTest::newRow("emoji cut by a range")
            << QStringList{line(1), QStringLiteral("(01:42:01) bo: \U0001F600 hi\n") + line(2)}
            << QStringList{"\U0001F600 HI", "LINE 2"};
        QTest::newRow("continuation lines")
            << QStringList{line(1), line(1) + u'\n' + line(2) + QStringLiteral("\nand more"),
                           line(1) + u'\n' + line(2) + QStringLiteral("\nand more\nstill more")}
            << QStringList{"LINE 2 AND MORE", "STILL MORE"};
        QTest::newRow("a backlog of 50 lines at once") << QStringList{lines(1, 2), lines(1, 52)} << [] {
            QStringList heard;
            for (int n = 3; n <= 52; ++n)
                heard << QStringLiteral("LINE %1").arg(n);
            return heard;
        }();
    }

    void bothWaysSpeakTheSame()
    {
        QFETCH(QStringList, states);
        QFETCH(QStringList, heard);

        const QStringList whole = HistoryRig(false).play(states);
        QCOMPARE(whole, heard);
        // Ranged reads, in short ranges, of a desktop that counts in code
        // points and of one that counts UTF-16 units as Qt programs do.
        for (const TextUnits units : {TextUnits::CodePoints, TextUnits::Utf16}) {
            HistoryRig ranged(true);
            ranged.desktop.offsetUnits = units;
            ranged.desktop.firstRange = 16;
            QCOMPARE(ranged.play(states), whole);
        }
    }

    // A control whose character count says more or less than its text
    // holds: nothing is spoken twice and nothing lost.
    void countAndTextDisagree_data()
    {
        QTest::addColumn<qint64>("skew");
        QTest::newRow("count too high") << qint64(7);
        QTest::newRow("count too low") << qint64(-3);
    }
    void countAndTextDisagree()
    {
        QFETCH(qint64, skew);
        HistoryRig rig(true);
        rig.desktop.countSkew = skew;
        const QStringList heard = rig.play({lines(1, 3), lines(1, 4), lines(1, 4), lines(1, 6)});
        QCOMPARE(heard, QStringList({"LINE 4", "LINE 5", "LINE 6"}));
    }

    // A line added between the reads of one pass is spoken once, in this
    // pass or the next.
    void changedWhileBeingRead()
    {
        HistoryRig rig(true);
        rig.start();
        rig.desktop.setText(rig.view, lines(1, 3));
        rig.program->pollSource();
        bool added = false;
        rig.desktop.onCall = [&](const QString &call, WindowHandle) {
            if (call == u"characters" && !added) {
                added = true;
                rig.desktop.appendText(rig.view, u'\n' + line(5));
            }
        };
        rig.desktop.appendText(rig.view, u'\n' + line(4));
        rig.program->pollSource();
        rig.program->pollSource();
        QVERIFY(added);
        QCOMPARE(rig.speech.spoken, QStringList({"LINE 4", "LINE 5"}));
    }

    // A long history: what was seen is not read again, only the line added;
    // a history read whole gives only its last part. Also once the reads
    // found out that the desktop counts UTF-16 units.
    void onlyTheAddedRangeIsRead_data()
    {
        QTest::addColumn<TextUnits>("units");
        QTest::newRow("code points") << TextUnits::CodePoints;
        QTest::newRow("UTF-16 units") << TextUnits::Utf16;
    }
    void onlyTheAddedRangeIsRead()
    {
        QFETCH(TextUnits, units);
        HistoryRig rig(true, 64 * 1024);
        rig.desktop.offsetUnits = units;
        rig.start();
        const QString history =
            lines(1, 20000, QStringLiteral("\U0001F600 line")); // about 600,000 characters
        rig.desktop.setText(rig.view, history);
        rig.program->pollSource();
        // Its last part, and the two characters across each range's end
        // that tell whether a range cut a character in two.
        QVERIFY2(rig.desktop.charactersRead >= 64 * 1024 && rig.desktop.charactersRead <= 64 * 1024 + 16,
                 qPrintable(QString::number(rig.desktop.charactersRead)));
        rig.desktop.charactersRead = 0;
        rig.desktop.appendText(rig.view, u'\n' + line(20001, "just now"));
        rig.program->pollSource();
        QCOMPARE(rig.speech.spoken, QStringList({"JUST NOW"}));
        // The last lines seen, to make sure they still stand, and the line.
        QVERIFY2(rig.desktop.charactersRead < 200, qPrintable(QString::number(rig.desktop.charactersRead)));
        rig.desktop.charactersRead = 0;
        rig.program->pollSource();
        QCOMPARE(rig.speech.spoken.size(), 1);
        QVERIFY(rig.desktop.charactersRead < 200);
    }

    // A line with a character beyond 16 bits arrives in a text of a desktop
    // that counts UTF-16 units, before any read has found that out: where
    // the read ends is counted the desktop's way, so that the lines after it
    // are still read alone once that line is no longer among the last ones.
    void addedCharacterBeyondSixteenBitsOnAUtf16Desktop()
    {
        HistoryRig rig(true);
        rig.desktop.offsetUnits = TextUnits::Utf16;
        rig.start();
        rig.desktop.setText(rig.view, lines(1, 2000));
        rig.program->pollSource();
        QStringList heard{QStringLiteral("HI \U0001F600")};
        rig.desktop.appendText(rig.view, u'\n' + line(2001, QStringLiteral("hi \U0001F600")));
        rig.program->pollSource();
        for (int n = 2002; n <= 2006; ++n) {
            rig.desktop.charactersRead = 0;
            rig.desktop.appendText(rig.view, u'\n' + line(n));
            rig.program->pollSource();
            QVERIFY2(rig.desktop.charactersRead < 200,
                     qPrintable(QString::number(rig.desktop.charactersRead)));
            heard << QStringLiteral("LINE %1").arg(n);
        }
        QCOMPARE(rig.speech.spoken, heard);
    }

    // 50 MB of history: only its last part is read at first sight, and the
    // line that arrives after it is spoken once.
    void fiftyMegabytesOfHistory()
    {
        HistoryRig rig(true, 1024 * 1024);
        rig.desktop.offsetUnits = TextUnits::Utf16;
        rig.start();
        const QString block = lines(1, 1000) + u'\n';
        QString history;
        history.reserve(52 * 1024 * 1024);
        while (history.size() < 50 * 1024 * 1024)
            history += block;
        rig.desktop.setText(rig.view, history);
        rig.program->pollSource();
        QVERIFY(rig.speech.spoken.isEmpty());
        QVERIFY2(rig.desktop.charactersRead <= 1024 * 1024,
                 qPrintable(QString::number(rig.desktop.charactersRead)));
        rig.desktop.appendText(rig.view, line(7, "the news"));
        rig.program->pollSource();
        rig.program->pollSource();
        QCOMPARE(rig.speech.spoken, QStringList({"THE NEWS"}));
    }
};

QTEST_GUILESS_MAIN(TestAddedText)
#include "tst_addedtext.moc"
