#include "text/stripmarkup.h"

#include <QTest>

using namespace vocalia;

namespace {

// Hooks whose stop comes once the given number of tags have gone: the stop
// is looked at once before the work and once before each tag.
text::YieldHooks stopAfterTags(int tags)
{
    return {[looks = std::make_shared<int>(0), tags] { return ++*looks > tags + 1; }};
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
        QCOMPARE(text::stripMarkup(text, text::YieldHooks()), expected);
        // A stop that comes once the tags counted have gone changes
        // nothing; one a tag earlier leaves that tag.
        QCOMPARE(text::stripMarkup(text, stopAfterTags(removed)), expected);
        if (removed > 0)
            QVERIFY(text::stripMarkup(text, stopAfterTags(removed - 1)) != expected);
    }

    void stopBeforeCallReturnsTextUnchanged()
    {
        const text::YieldHooks stopped{[] { return true; }};
        QCOMPARE(text::stripMarkup(QStringLiteral("hi <B>there</B>"), stopped),
                 QStringLiteral("hi <B>there</B>"));
    }

    void stopEndsAtNextTag_data()
    {
        QTest::addColumn<int>("tagsBeforeStop");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << 1 << "a b</B><I>c</I><U>d</U>";
        QTest::newRow("second") << 2 << "a b<I>c</I><U>d</U>";
        QTest::newRow("fourth") << 4 << "a bc<U>d</U>";
    }

    void stopEndsAtNextTag()
    {
        QFETCH(int, tagsBeforeStop);
        QFETCH(QString, expected);
        QCOMPARE(
            text::stripMarkup(QStringLiteral("a <B>b</B><I>c</I><U>d</U>"), stopAfterTags(tagsBeforeStop)),
            expected);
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
        QCOMPARE(text::stripMarkup(text, text::YieldHooks()), expected);
    }
};

QTEST_GUILESS_MAIN(TestStripMarkup)
#include "tst_stripmarkup.moc"
