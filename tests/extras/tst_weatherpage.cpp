#include "extras/clocktext.h"
#include "extras/timeandtemperature.h"
#include "extras/weatherpage.h"

#include <QTest>

using namespace vocalia::extras;

class TestWeatherPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cutting_data();
    void cutting();
    void spokenTemperature_data();
    void spokenTemperature();
    void weekday_data();
    void weekday();
    void date_data();
    void date();
    void time();
    void weatherUrl_data();
    void weatherUrl();
};

namespace {

const QString observation = QStringLiteral("Latest Observation for ");

QString page(const QString &place, const QString &temp, const QString &humidity, const QString &sky)
{
    return QStringLiteral("<html><body><h1>") + observation + place + QStringLiteral("</h1><p>Temp: ") +
           temp + QStringLiteral("<br>Rel Hum: <b>") + humidity + QStringLiteral("<br>Skies: <b>") + sky +
           QStringLiteral("</p></body></html>");
}

} // namespace

void TestWeatherPage::cutting_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("sentences");

    QTest::newRow("full page, town, comma and state")
        << page(QStringLiteral("Springfield, IL"), QStringLiteral("58F (14C)"), QStringLiteral("45%"),
                QStringLiteral("Partly Cloudy"))
        << QStringList{QStringLiteral("The Weather in Springfield, is as follows"),
                       QStringLiteral("58 degrees fahrenheit , or ,  14 degrees celcius "),
                       QStringLiteral("The relative humidity is 45 percent"),
                       QStringLiteral("with Partly Cloudy skies")};
    QTest::newRow("no percent after the humidity marker")
        << page(QStringLiteral("Austin, TX"), QStringLiteral("80F"), QStringLiteral("dry"),
                QStringLiteral("Clear"))
        << QStringList{QStringLiteral("The Weather in Austin, is as follows"),
                       QStringLiteral("80 degrees fahrenheit"), QStringLiteral("with Clear skies")};
    QTest::newRow("no < after the sky marker")
        << QStringLiteral("Latest Observation for Reno, NV Temp: 70F<br>Rel Hum: <b>12%<br>Skies: <b>Clear")
        << QStringList{QStringLiteral("The Weather in Reno, is as follows"),
                       QStringLiteral("70 degrees fahrenheit"),
                       QStringLiteral("The relative humidity is 12 percent"), QStringLiteral("with  skies")};
    QTest::newRow("no < after the temperature marker")
        << QStringLiteral("Latest Observation for Reno, NV Temp: 70F")
        << QStringList{QStringLiteral("The Weather in Reno, is as follows"), QString(),
                       QStringLiteral("with  skies")};
    QTest::newRow("other capital C and F in the temperature")
        << page(QStringLiteral("Erie, PA"), QStringLiteral("Falling Cold 30F"), QStringLiteral("80%"),
                QStringLiteral("Overcast"))
        << QStringList{QStringLiteral("The Weather in Erie, is as follows"),
                       QStringLiteral(" degrees fahrenheitalling  degrees celciusold 30 degrees fahrenheit"),
                       QStringLiteral("The relative humidity is 80 percent"),
                       QStringLiteral("with Overcast skies")};
    // Nothing matches the lower-case markers: the tails start at the fixed
    // offsets and the steps go on with what is left.
    QTest::newRow("markers are case-sensitive")
        << QStringLiteral("latest observation for Ames, IA temp: 50F<")
        << QStringList{QStringLiteral("The Weather in  Ames, is as follows"),
                       QStringLiteral(", IA temp: 50 degrees fahrenheit"), QStringLiteral("with  skies")};
    QTest::newRow("no observation marker: tail from position 23")
        << QStringLiteral("0123456789012345678901Bath, UK Temp: 9C<")
        << QStringList{QStringLiteral("The Weather in Bath, is as follows"),
                       QStringLiteral("9 degrees celcius"), QStringLiteral("with  skies")};
    QTest::newRow("no comma: no place sentence")
        << QStringLiteral("Latest Observation for Nowhere Temp: 1F<")
        << QStringList{QStringLiteral("1 degrees fahrenheit"), QStringLiteral("with  skies")};
    QTest::newRow("markers only behind the one before")
        << QStringLiteral("Skies: <b>Early<Rel Hum: <b>99%Latest Observation for Troy, NY Temp: 5F<")
        << QStringList{QStringLiteral("The Weather in Troy, is as follows"),
                       QStringLiteral("5 degrees fahrenheit"), QStringLiteral("with  skies")};
    QTest::newRow("humidity and sky values 3 characters past their markers")
        << QStringLiteral("Latest Observation for A, B Temp: 1F<Rel Hum: XYZ55%Skies: PQRSunny<")
        << QStringList{
               QStringLiteral("The Weather in A, is as follows"), QStringLiteral("1 degrees fahrenheit"),
               QStringLiteral("The relative humidity is 55 percent"), QStringLiteral("with Sunny skies")};
    QTest::newRow("page shorter than the marker offsets")
        << QStringLiteral("short") << QStringList{QString(), QStringLiteral("with  skies")};
}

void TestWeatherPage::cutting()
{
    QFETCH(QString, page);
    QFETCH(QStringList, sentences);
    QCOMPARE(cutWeatherPage(page), sentences);
}

void TestWeatherPage::spokenTemperature_data()
{
    QTest::addColumn<QString>("temperature");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("58F (14C)") << QStringLiteral("58F (14C)")
                               << QStringLiteral("58 degrees fahrenheit , or ,  14 degrees celcius ");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("lower-case letters stay") << QStringLiteral("10c 50f") << QStringLiteral("10c 50f");
    QTest::newRow("brackets alone") << QStringLiteral("()") << QStringLiteral(", or ,   ");
}

void TestWeatherPage::spokenTemperature()
{
    QFETCH(QString, temperature);
    QFETCH(QString, spoken);
    QCOMPARE(vocalia::extras::spokenTemperature(temperature), spoken);
}

void TestWeatherPage::weekday_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("sentence");
    const QStringList names{QStringLiteral("Sunday"),   QStringLiteral("Monday"),
                            QStringLiteral("Tuesday"),  QStringLiteral("Wednesday"),
                            QStringLiteral("Thursday"), QStringLiteral("Friday"),
                            QStringLiteral("Saturday")};
    // 2 March 2003 was a Sunday.
    for (int i = 0; i < 7; ++i)
        QTest::addRow("%s", qPrintable(names[i]))
            << QDate(2003, 3, 2 + i) << QStringLiteral("Today is ") + names[i];
}

void TestWeatherPage::weekday()
{
    QFETCH(QDate, date);
    QFETCH(QString, sentence);
    QCOMPARE(weekdaySentence(date), sentence);
}

void TestWeatherPage::date_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("United States") << QLocale(QLocale::English, QLocale::UnitedStates)
                                   << QStringLiteral("03/05/2003,");
    QTest::newRow("Germany: dots") << QLocale(QLocale::German, QLocale::Germany)
                                   << QStringLiteral("03.05.2003,");
    QTest::newRow("Sweden: dashes") << QLocale(QLocale::Swedish, QLocale::Sweden)
                                    << QStringLiteral("03-05-2003,");
}

void TestWeatherPage::date()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, sentence);
    QCOMPARE(dateSentence(QDate(2003, 3, 5), locale), sentence);
}

void TestWeatherPage::time()
{
    const QTime t(13, 4, 5);
    QCOMPARE(timeSentence(t, QLocale(QLocale::English, QLocale::UnitedStates)),
             QStringLiteral("The time is 1:04:05 PM"));
    QCOMPARE(timeSentence(t, QLocale(QLocale::German, QLocale::Germany)),
             QStringLiteral("The time is 13:04:05"));
}

void TestWeatherPage::weatherUrl_data()
{
    QTest::addColumn<QString>("zip");
    QTest::addColumn<QString>("url");
    QTest::newRow("digits") << QStringLiteral("12345")
                            << QStringLiteral("http://h:1/forecast.cgi?Name=12345");
    QTest::newRow("query characters stay in the value")
        << QStringLiteral("1&x=2#f") << QStringLiteral("http://h:1/forecast.cgi?Name=1%26x%3D2%23f");
    QTest::newRow("blank, slash, non-ASCII")
        << QStringLiteral("a b/ü") << QStringLiteral("http://h:1/forecast.cgi?Name=a%20b%2F%C3%BC");
}

void TestWeatherPage::weatherUrl()
{
    QFETCH(QString, zip);
    QFETCH(QString, url);
    QCOMPARE(TimeAndTemperature::weatherUrl(QStringLiteral("http://h:1"), zip), url);
}

QTEST_GUILESS_MAIN(TestWeatherPage)
#include "tst_weatherpage.moc"
