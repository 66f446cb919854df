#include "support/fakeeventpump.h"
#include "text/stripmarkup.h"

#include <QTest>

using namespace vocalia;

namespace {

// Hooks that stop once stop is set and let events run through the pump.
text::YieldHooks hooksOn(const bool &stop, test::FakeEventPump &pump)
{
    return {[&stop] { return stop; }, [&pump] { pump.processEvents(); }};
}

} // namespace

class TestStripMarkup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void strips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("removed");

        QTest::newRow("bold word") << "hi <B>there</B>"
                                   << "hi there" << 2;
        QTest::newRow("words join without space") << "one<BR>two"
                                                  << "onetwo" << 1;
        QTest::newRow("stray > before first <") << "3 > 2 <B>x</B>"
                                                << "3 > 2 <B>x</B>" << 0;
        QTest::newRow("double open") << "<<B>>x"
                                     << ">x" << 1;
        QTest::newRow("lone <") << "a < b"
                                << "a < b" << 0;
        QTest::newRow("lone >") << "a > b"
                                << "a > b" << 0;
        QTest::newRow("empty") << ""
                               << "" << 0;
        QTest::newRow("no markup") << "plain text"
                                   << "plain text" << 0;
        QTest::newRow("entities stay") << "a &amp; <I>b</I>&nbsp;"
                                       << "a &amp; b&nbsp;" << 2;
        QTest::newRow("spaces kept") << "  <B> x </B>  "
                                     << "   x   " << 2;
        QTest::newRow("stops at later stray >") << "<B>a</B> 1 > 0 <I>b</I>"
                                                << "a 1 > 0 <I>b</I>" << 2;
        QTest::newRow("unclosed tag at end") << "<B>a</B><FONT size="
                                             << "a<FONT size=" << 2;
        QTest::newRow("tag holding <") << "x<a<b>y"
                                       << "xy" << 1;
        QTest::newRow("only a tag") << "<HTML>"
                                    << "" << 1;
        QTest::newRow("empty tags") << "<><>a<>"
                                    << "a" << 3;
        QTest::newRow("link tag") << "see <A HREF=\"http://x\">here</A>"
                                  << "see here" << 2;
        QTest::newRow("nul characters")
            << QString::fromUtf16(u"a\0<b>\0c", 7) << QString::fromUtf16(u"a\0\0c", 4) << 1;
        QTest::newRow("lone surrogates")
            << QString::fromUtf16(u"\xD800<i>\xDC00") << QString::fromUtf16(u"\xD800\xDC00") << 1;
    }

    void strips()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(int, removed);
        bool stop = false;
        test::FakeEventPump pump;
        text::YieldClock everyTag(std::chrono::nanoseconds(0));
        QCOMPARE(text::stripMarkup(text, hooksOn(stop, pump), everyTag), expected);
        // Letting events run once per removed tag is the slowest schedule;
        // the count shows how many tags went.
        QCOMPARE(pump.calls, removed);
        QCOMPARE(text::stripMarkup(text, hooksOn(stop, pump)), expected);
    }

    void stopBeforeCallReturnsTextUnchanged()
    {
        const bool stop = true;
        test::FakeEventPump pump;
        QCOMPARE(text::stripMarkup(QStringLiteral("hi <B>there</B>"), hooksOn(stop, pump)),
                 QStringLiteral("hi <B>there</B>"));
        QCOMPARE(pump.calls, 0);
    }

    void stopDuringYieldEndsAtNextTag_data()
    {
        QTest::addColumn<int>("stopAtYield");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << 1 << "a b</B><I>c</I><U>d</U>";
        QTest::newRow("second") << 2 << "a b<I>c</I><U>d</U>";
        QTest::newRow("fourth") << 4 << "a bc<U>d</U>";
    }

    void stopDuringYieldEndsAtNextTag()
    {
        QFETCH(int, stopAtYield);
        QFETCH(QString, expected);
        bool stop = false;
        test::FakeEventPump pump;
        pump.onCall = [&](int call) {
            if (call == stopAtYield)
                stop = true;
        };
        text::YieldClock everyTag(std::chrono::nanoseconds(0));
        QCOMPARE(
            text::stripMarkup(QStringLiteral("a <B>b</B><I>c</I><U>d</U>"), hooksOn(stop, pump), everyTag),
            expected);
        QCOMPARE(pump.calls, stopAtYield);
    }

    void longIntervalLetsNoEventsRunOnSmallText()
    {
        bool stop = false;
        test::FakeEventPump pump;
        text::YieldClock rarely(std::chrono::hours(1));
        QCOMPARE(text::stripMarkup(QStringLiteral("<B>x</B>"), hooksOn(stop, pump), rarely),
                 QStringLiteral("x"));
        QCOMPARE(pump.calls, 0);
    }

    void largeTextWithManyTags()
    {
        // 50,000 tags in about a megabyte; the step-by-step rule would copy
        // the rest of the text after each of them.
        QString text;
        QString expected;
        for (int i = 0; i < 25000; ++i) {
            text += QStringLiteral("<B>word %1 is here and long enough</B> ").arg(i);
            expected += QStringLiteral("word %1 is here and long enough ").arg(i);
        }
        bool stop = false;
        test::FakeEventPump pump;
        QCOMPARE(text::stripMarkup(text, hooksOn(stop, pump)), expected);
    }
};

QTEST_GUILESS_MAIN(TestStripMarkup)
#include "tst_stripmarkup.moc"
