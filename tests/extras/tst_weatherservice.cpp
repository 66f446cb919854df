#include "extras/weatherservice.h"

#include <QTest>

using namespace vocalia::extras;

namespace {

// Answers in the service's documented form.
const QString springfieldSearch = QStringLiteral(
    R"({"results":[{"id":4250542,"name":"Springfield","latitude":39.80172,"longitude":-89.64371,)"
    R"("elevation":182.0,"feature_code":"PPLA","country_code":"US","admin1":"Illinois",)"
    R"("postcodes":["62701"],"country":"United States"}],"generationtime_ms":0.9})");

QString forecast(const QString &current, const QString &temperatureUnit = QStringLiteral("°F"))
{
    return QStringLiteral(R"({"latitude":39.8,"longitude":-89.64,"generationtime_ms":0.03,)"
                          R"("utc_offset_seconds":0,"timezone":"GMT","elevation":182.0,)"
                          R"("current_units":{"time":"iso8601","interval":"seconds","temperature_2m":"%1",)"
                          R"("relative_humidity_2m":"%","weather_code":"wmo code"},)"
                          R"("current":{"time":"2026-12-16T17:00","interval":900%2}})")
        .arg(temperatureUnit, current);
}

const WeatherPlace springfield{QStringLiteral("Springfield"), 39.80172, -89.64371};

} // namespace

class TestWeatherService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void searchUrl_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("query");
        const QString tail = QStringLiteral("&count=1&language=en&format=json");
        QTest::newRow("US ZIP") << "62701"
                                << "name=62701" + tail + "&countryCode=US";
        QTest::newRow("ZIP+4 searched by its ZIP") << "62701-1234"
                                                   << "name=62701" + tail + "&countryCode=US";
        QTest::newRow("blanks around") << " 62701 "
                                       << "name=62701" + tail + "&countryCode=US";
        QTest::newRow("other postal code, any country") << "SW1A 1AA"
                                                        << "name=SW1A%201AA" + tail;
        QTest::newRow("typed text stays one value") << "627&name=x#y"
                                                    << "name=627%26name%3Dx%23y" + tail;
    }
    void searchUrl()
    {
        QFETCH(QString, zip);
        QFETCH(QString, query);
        QCOMPARE(placeSearchUrl(QStringLiteral("http://127.0.0.1:9"), zip),
                 QStringLiteral("http://127.0.0.1:9/v1/search?") + query);
    }

    void forecastUrl()
    {
        QCOMPARE(currentWeatherUrl(QStringLiteral("https://forecast.example"), springfield),
                 QStringLiteral("https://forecast.example/v1/forecast?latitude=39.8017&longitude=-89.6437"
                                "&current=temperature_2m,relative_humidity_2m,weather_code"
                                "&temperature_unit=fahrenheit"));
    }

    void place_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("latitude");
        QTest::newRow("documented answer") << springfieldSearch << "Springfield" << 39.80172;
        QTest::newRow("first of several")
            << R"({"results":[{"name":"Troy","latitude":42.7,"longitude":-73.7},)"
               R"({"name":"Albany","latitude":42.6,"longitude":-73.8}]})"
            << "Troy" << 42.7;
        QTest::newRow("unknown ZIP: no results") << R"({"generationtime_ms":0.5})"
                                                 << "" << 0.0;
        QTest::newRow("empty results") << R"({"results":[]})"
                                       << "" << 0.0;
        QTest::newRow("error answer")
            << R"({"error":true,"reason":"Parameter count must be between 1 and 100."})"
            << "" << 0.0;
        QTest::newRow("garbage") << "<html>Latest Observation for</html>"
                                 << "" << 0.0;
        QTest::newRow("cut short") << springfieldSearch.left(80) << "" << 0.0;
        QTest::newRow("no name") << R"({"results":[{"latitude":1,"longitude":2}]})"
                                 << "" << 0.0;
        QTest::newRow("latitude as text") << R"({"results":[{"name":"X","latitude":"1","longitude":2}]})"
                                          << "" << 0.0;
        QTest::newRow("latitude off the globe")
            << R"({"results":[{"name":"X","latitude":200,"longitude":2}]})"
            << "" << 0.0;
        QTest::newRow("results not a list") << R"({"results":{"name":"X"}})"
                                            << "" << 0.0;
    }
    void place()
    {
        QFETCH(QString, answer);
        QFETCH(QString, name);
        QFETCH(double, latitude);
        const std::optional<WeatherPlace> found = placeFromSearch(answer);
        QCOMPARE(found.has_value(), !name.isEmpty());
        if (found) {
            QCOMPARE(found->name, name);
            QCOMPARE(found->latitude, latitude);
        }
    }

    void sentences_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("sentences");
        const QString place = QStringLiteral("The Weather in Springfield, is as follows");
        const QString humidity = QStringLiteral("The relative humidity is 45 percent");
        QTest::newRow("documented answer")
            << forecast(R"(,"temperature_2m":57.6,"relative_humidity_2m":45,"weather_code":2)")
            << QStringList{place, "58 degrees fahrenheit , or ,  14 degrees celcius ", humidity,
                           "with Partly Cloudy skies"};
        QTest::newRow("answered in Celsius")
            << forecast(R"(,"temperature_2m":14.2,"relative_humidity_2m":45,"weather_code":0)", "°C")
            << QStringList{place, "58 degrees fahrenheit , or ,  14 degrees celcius ", humidity,
                           "with Clear skies"};
        QTest::newRow("below freezing")
            << forecast(R"(,"temperature_2m":-4.4,"relative_humidity_2m":80.4,"weather_code":73)")
            << QStringList{place, "-4 degrees fahrenheit , or ,  -20 degrees celcius ",
                           "The relative humidity is 80 percent", "with Snowy skies"};
        QTest::newRow("no humidity") << forecast(R"(,"temperature_2m":57.6,"weather_code":61)")
                                     << QStringList{place,
                                                    "58 degrees fahrenheit , or ,  14 degrees celcius ",
                                                    "with Rainy skies"};
        QTest::newRow("unknown weather code")
            << forecast(R"(,"temperature_2m":57.6,"relative_humidity_2m":45,"weather_code":42)")
            << QStringList{place, "58 degrees fahrenheit , or ,  14 degrees celcius ", humidity};
        QTest::newRow("weather code not whole")
            << forecast(R"(,"temperature_2m":57.6,"relative_humidity_2m":45,"weather_code":2.5)")
            << QStringList{place, "58 degrees fahrenheit , or ,  14 degrees celcius ", humidity};
        QTest::newRow("weather code huge")
            << forecast(R"(,"temperature_2m":57.6,"relative_humidity_2m":45,"weather_code":1e300)")
            << QStringList{place, "58 degrees fahrenheit , or ,  14 degrees celcius ", humidity};
        QTest::newRow("no temperature: no weather")
            << forecast(R"(,"relative_humidity_2m":45,"weather_code":2)") << QStringList{};
        QTest::newRow("temperature as text")
            << forecast(R"(,"temperature_2m":"57.6","relative_humidity_2m":45)") << QStringList{};
        QTest::newRow("error answer")
            << R"({"error":true,"reason":"Latitude must be in range of -90 to 90°."})" << QStringList{};
        QTest::newRow("garbage") << "Temp: 58F (14C)<" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void sentences()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, sentences);
        QCOMPARE(currentWeatherSentences(springfield, answer), sentences);
    }

    void skies_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("sky");
        const std::pair<int, const char *> table[] = {
            {0, "Clear"},  {1, "Mostly Clear"}, {2, "Partly Cloudy"}, {3, "Overcast"}, {45, "Foggy"},
            {48, "Foggy"}, {53, "Drizzly"},     {63, "Rainy"},        {82, "Rainy"},   {75, "Snowy"},
            {86, "Snowy"}, {95, "Stormy"},      {99, "Stormy"},       {4, ""},         {-1, ""},
            {100, ""}};
        for (const auto &[code, sky] : table)
            QTest::addRow("%d", code) << code << QString::fromLatin1(sky);
    }
    void skies()
    {
        QFETCH(int, code);
        QFETCH(QString, sky);
        QCOMPARE(skyOfWeatherCode(code), sky);
    }
};

QTEST_GUILESS_MAIN(TestWeatherService)
#include "tst_weatherservice.moc"
