// How HexChat's print events become arrivals, without HexChat: the format
// codes cut from what it hands over, and each hooked event's words.
#include "platform/dbus/hexchatprints.h"

#include <QtTest>

using namespace vocalia;
using namespace vocalia::hexchat;

namespace {

const PrintEvent &event(QStringView name)
{
    for (const PrintEvent &known : printEvents()) {
        if (known.name == name)
            return known;
    }
    qFatal("no such event hooked: %s", qPrintable(name.toString()));
}

} // namespace

class TestHexChatPrints : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formatCodesAreCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        QTest::newRow("plain") << "hello there"
                               << "hello there";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("bold") << "\x02"
                                 "bold\x02 word"
                              << "bold word";
        QTest::newRow("italic, underline, strike, reverse, monospace, reset") << "\x1d"
                                                                                 "a\x1d \x1f"
                                                                                 "b\x1f \x1e"
                                                                                 "c\x1e \x16"
                                                                                 "d\x16 \x11"
                                                                                 "e\x11 f\x0f"
                                                                              << "a b c d e f";
        QTest::newRow("hidden mark") << "x\x08y"
                                     << "xy";
        QTest::newRow("colour, one digit") << "\x03"
                                              "4red"
                                           << "red";
        QTest::newRow("colour, two digits") << "\x03"
                                               "04red"
                                            << "red";
        QTest::newRow("colour and background") << "\x03"
                                                  "04,12red on blue\x03 plain"
                                               << "red on blue plain";
        QTest::newRow("background of one digit") << "\x03"
                                                    "4,2x"
                                                 << "x";
        // Two digits at most: the third is text.
        QTest::newRow("digits after the colour") << "\x03"
                                                    "04123 apples"
                                                 << "123 apples";
        QTest::newRow("digits after the background") << "\x03"
                                                        "04,12345"
                                                     << "345";
        // A comma that no digit follows is text, and so is one after a
        // bare colour code.
        QTest::newRow("comma after the colour") << "\x03"
                                                   "04,hi"
                                                << ",hi";
        QTest::newRow("comma after a bare code") << "\x03,12x"
                                                 << ",12x";
        QTest::newRow("bare colour code at the end") << "over\x03"
                                                     << "over";
        QTest::newRow("colour code at the end with a comma") << "x\x03"
                                                                "4,"
                                                             << "x,";
        QTest::newRow("hex colour") << "\x04"
                                       "FF0000red\x04 plain"
                                    << "red plain";
        QTest::newRow("hex colour and background") << "\x04"
                                                      "ff0000,00ff00x"
                                                   << "x";
        // Fewer than six hex digits are text.
        QTest::newRow("short hex colour") << "\x04"
                                             "FF00 x"
                                          << "FF00 x";
        QTest::newRow("codes only") << "\x02\x03"
                                       "04\x0f"
                                    << "";
        QTest::newRow("other characters stay") << "tab\there é 日本"
                                               << "tab\there é 日本";
    }
    void formatCodesAreCut()
    {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QCOMPARE(withoutFormatCodes(text), plain);
    }

    void eachEventMakesItsArrival_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("told");
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("own");
        const QString channel = QStringLiteral("#test");
        QTest::newRow("channel line")
            << "Channel Message" << QStringList{"bob", "hi all", "@"} << channel << true << channel << "bob"
            << "hi all" << false;
        QTest::newRow("channel line naming the user")
            << "Channel Msg Hilight" << QStringList{"bob", "carol: hi"} << channel << true << channel << "bob"
            << "carol: hi" << false;
        QTest::newRow("channel action")
            << "Channel Action" << QStringList{"bob", "waves"} << channel << true << channel << "bob"
            << "bob waves" << false;
        QTest::newRow("channel action naming the user")
            << "Channel Action Hilight" << QStringList{"bob", "pokes carol"} << channel << true << channel
            << "bob"
            << "bob pokes carol" << false;
        // A private line's conversation is its partner, whatever tab it
        // was printed in.
        QTest::newRow("private line")
            << "Private Message" << QStringList{"bob", "psst"} << QString() << true << "bob"
            << "bob"
            << "psst" << false;
        QTest::newRow("private line in a dialog")
            << "Private Message to Dialog" << QStringList{"bob", "psst"} << QString() << true << "bob"
            << "bob"
            << "psst" << false;
        QTest::newRow("private action")
            << "Private Action" << QStringList{"bob", "whispers"} << QString() << true << "bob"
            << "bob"
            << "bob whispers" << false;
        QTest::newRow("private action in a dialog")
            << "Private Action to Dialog" << QStringList{"bob", "whispers"} << QString() << true << "bob"
            << "bob"
            << "bob whispers" << false;
        QTest::newRow("own line") << "Your Message" << QStringList{"carol", "mine", "@"} << channel << true
                                  << channel << "carol"
                                  << "mine" << true;
        QTest::newRow("own line in a dialog")
            << "Your Message" << QStringList{"carol", "to bob"} << "bob" << true << "bob"
            << "carol"
            << "to bob" << true;
        QTest::newRow("own action") << "Your Action" << QStringList{"carol", "nods"} << channel << true
                                    << channel << "carol"
                                    << "carol nods" << true;
        QTest::newRow("codes cut from sender and text") << "Channel Message"
                                                        << QStringList{"\x03"
                                                                       "04bob\x0f",
                                                                       "\x02hi\x02 \x1d"
                                                                       "there"}
                                                        << channel << true << channel << "bob"
                                                        << "hi there" << false;
        QTest::newRow("space around the text")
            << "Channel Message" << QStringList{"bob", "  hi  "} << channel << true << channel << "bob"
            << "hi" << false;
        QTest::newRow("nothing said") << "Channel Message" << QStringList{"bob", ""} << channel << false
                                      << QString() << QString() << QString() << false;
        QTest::newRow("only codes said") << "Channel Message"
                                         << QStringList{"bob", "\x02\x03"
                                                               "04"}
                                         << channel << false << QString() << QString() << QString() << false;
        QTest::newRow("no nick") << "Channel Message" << QStringList{"", "hi"} << channel << false
                                 << QString() << QString() << QString() << false;
        QTest::newRow("no text word") << "Channel Message" << QStringList{"bob"} << channel << false
                                      << QString() << QString() << QString() << false;
        QTest::newRow("no words") << "Private Message" << QStringList() << QString() << false << QString()
                                  << QString() << QString() << false;
        QTest::newRow("channel not known") << "Channel Message" << QStringList{"bob", "hi"} << QString()
                                           << false << QString() << QString() << QString() << false;
    }
    void eachEventMakesItsArrival()
    {
        QFETCH(QString, event);
        QFETCH(QStringList, words);
        QFETCH(QString, channel);
        QFETCH(bool, told);
        const std::optional<ChatArrival> arrival = arrivalOf(::event(event), words, channel, 1234);
        QCOMPARE(arrival.has_value(), told);
        if (!told)
            return;
        QFETCH(QString, conversation);
        QFETCH(QString, sender);
        QFETCH(QString, text);
        QFETCH(bool, own);
        QCOMPARE(arrival->shape, ChatArrival::Shape::RemoteLines);
        QCOMPARE(arrival->program, QStringLiteral("HexChat"));
        QCOMPARE(arrival->conversation, conversation);
        QCOMPARE(arrival->sender, sender);
        QCOMPARE(arrival->text, text);
        QCOMPARE(arrival->own, own);
        QCOMPARE(arrival->action, event.contains(QLatin1String("Action")));
        QCOMPARE(arrival->receivedMs, qint64(1234));
    }
};

QTEST_GUILESS_MAIN(TestHexChatPrints)
#include "tst_hexchatprints.moc"
