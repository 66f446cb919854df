#include "text/profileshorthand.h"

#include <QTest>

using namespace vocalia;

class TestProfileShorthand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void expands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("after a question") << "asl? 23/m/ca"
                                          << "asl? 23 year old Male from California";
        QTest::newRow("no space, with picture") << "23/F/NY/PIC"
                                                << "23 year old Female from New York with picture";
        QTest::newRow("unknown state keeps from") << "19/m/zz"
                                                  << "19 year old Male from ";
        QTest::newRow("two tokens")
            << "30/m/tx/pic and 22/f/zz"
            << "30 year old Male from Texas with picture and 22 year old Female from ";
        QTest::newRow("state cut to two letters") << "21/f/calif"
                                                  << "21 year old Female from California";
        QTest::newRow("any token with a marker") << "see x.com/M/page"
                                                 << "see x.com year old Male from Pennsylvania";
        QTest::newRow("no marker") << "see you at 10/11/12"
                                   << "see you at 10/11/12";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("token cut at the first blank") << "23/m/ca here"
                                                      << "23 year old Male from California here";
        QTest::newRow("token between words") << "hi 23/m/ca here"
                                             << "hi 23 year old Male from California here";
        QTest::newRow("leading space") << " 23/m/ca"
                                       << " 23 year old Male from California";
        QTest::newRow("picture in any case") << "a 40/M/WA/pIc"
                                             << "a 40 year old Male from Washington with picture";
        QTest::newRow("district") << "a 33/f/dc"
                                  << "a 33 year old Female from Washington D.C.";
        QTest::newRow("half a marker is none") << "a 33/f"
                                               << "a 33/f";
        QTest::newRow("no state") << "a 33/f/"
                                  << "a 33 year old Female from ";
        QTest::newRow("state trimmed of nothing but spaces") << "a 33/f/\tny"
                                                             << "a 33 year old Female from ";
        QTest::newRow("every copy replaced")
            << "23/m/ca and 23/m/ca"
            << "23 year old Male from California and 23 year old Male from California";
        QTest::newRow("copy inside a longer word")
            << "3/m/ca x13/m/ca"
            << "3 year old Male from California x13 year old Male from California";
        QTest::newRow("copy inside a longer word keeps its tail")
            << "3/m/ca x3/m/cab"
            << "3 year old Male from California x3 year old Male from Californiab";
        QTest::newRow("replacement matches letter case")
            << "3/m/ca 3/M/CA"
            << "3 year old Male from California 3 year old Male from California";
        QTest::newRow("male before female") << "a/f/b c/m/a/f/b"
                                            << "a year old Female from  c year old Male from ";
        QTest::newRow("male marker found after a female one")
            << "1/f/2/m/ca"
            << "1 year old Female from  year old Male from California";
        QTest::newRow("no space, digits stay before the marker") << "x23/m/ca"
                                                                 << "x23 year old Male from California";
        QTest::newRow("tab is no blank") << "a\t23/m/ca"
                                         << "a\t23 year old Male from California";
        QTest::newRow("slashes only") << "////"
                                      << "////";
        QTest::newRow("bare marker") << "/m/"
                                     << " year old Male from ";
        QTest::newRow("slash-only token with marker") << "a //m// b"
                                                      << "a  year old  from  b";
        QTest::newRow("marker word after a phrase's state")
            << "1/m/ca 1/m/ca/m/ny"
            << "1 year old Male from California 1 year old Male from California year old Male from New York";
        QTest::newRow("sex from the first slash") << "a b/x/m/ny"
                                                  << "a b year old  from ";
        QTest::newRow("nul characters") << QString::fromUtf16(u"\0 2/f/ny\0", 9)
                                        << QChar(0) + QStringLiteral(" 2 year old Female from New York");
        QTest::newRow("lone surrogate in state")
            << QString::fromUtf16(u"a 2/m/\xD800") << "a 2 year old Male from ";
    }

    void expands()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text::expandProfileShorthand(text, false), expected);
    }

    void stopLeavesTextUnchanged()
    {
        QCOMPARE(text::expandProfileShorthand(QStringLiteral("asl? 23/m/ca"), true),
                 QStringLiteral("asl? 23/m/ca"));
    }

    void stateTable_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("AL") << "AL"
                            << "Alabama";
        QTest::newRow("NH") << "NH"
                            << "New Hampshire";
        QTest::newRow("WY") << "WY"
                            << "Wyoming";
        QTest::newRow("DC") << "DC"
                            << "Washington D.C.";
        QTest::newRow("lower case is not a code") << "ca"
                                                  << "";
        QTest::newRow("PR is not in the table") << "PR"
                                                << "";
    }

    void stateTable()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(text::stateName(code), name);
    }

    void stateTableHoldsFiftyOneCodes()
    {
        int found = 0;
        for (char a = 'A'; a <= 'Z'; ++a) {
            for (char b = 'A'; b <= 'Z'; ++b) {
                if (!text::stateName(QString(QChar(a)) + QChar(b)).isEmpty())
                    ++found;
            }
        }
        QCOMPARE(found, 51);
    }
};

QTEST_GUILESS_MAIN(TestProfileShorthand)
#include "tst_profileshorthand.moc"
