/*
 * Runs the spoken time and weather report over real HTTP connections to servers on 127.0.0.1. A
 * Rig joins the routine to a speech queue, scripted prompts and settings in memory, with the clock
 * and locale fixed so that the time sentences stay the same. A run starts with
 * speakTimeAndTemperature() and goes on from the event loop; the tests then compare what was
 * spoken, the report rows, the requests the servers saw and the button states. The weather comes
 * either from a page with markers or, through ServiceRig, from a place search followed by a
 * forecast request. Many tests break one step and check that the run still ends and the time is
 * still told.
 */
#include "httpfixtures.h"

#include "base/runstate.h"
#include "extras/qthttpclient.h"
#include "extras/timeandtemperature.h"
#include "speech/speechqueue.h"
#include "support/fakespeakoutview.h"
#include "support/memorysettingsstore.h"
#include "support/recordingspeech.h"
#include "support/scriptedprompts.h"

#include <QStringEncoder>
#include <QTest>

using namespace vocalia;
using namespace vocalia::extras;

namespace {

// place is a town with its state, such as "Springfield, IL". The report names just the part before
// the comma, so weatherSentences() is given "Springfield".
QString weatherPage(const QString &place)
{
    return QStringLiteral("<html><body><h2>Latest Observation for ") + place +
           QStringLiteral(
               "</h2><p>Temp: 58F (14C)<br>Rel Hum: <b>45%<br>Skies: <b>Partly Cloudy</p></body></html>");
}

// The report rows are compared with these character for character, including the double blank and
// the one at the end, so the texts must match the routine's own exactly.
QStringList weatherSentences(const QString &town)
{
    return {QStringLiteral("The Weather in %1, is as follows").arg(town),
            QStringLiteral("58 degrees fahrenheit , or ,  14 degrees celcius "),
            QStringLiteral("The relative humidity is 45 percent"),
            QStringLiteral("with Partly Cloudy skies")};
}

// The speech queue hands each text to the engine with single blanks.
QStringList asSpoken(QStringList texts)
{
    // Repeats the replacement because one pass leaves two blanks where there were three. A single
    // blank at the end of a text stays.
    for (QString &text : texts) {
        while (text.contains(QStringLiteral("  ")))
            text.replace(QStringLiteral("  "), QStringLiteral(" "));
    }
    return texts;
}

// Tied to the clock set in Rig: 13:04:05 on 5 March 2003 is a Wednesday and reads 1:04:05 PM in
// the US locale. "one moment" must stay first, as the tests take the report rows with mid(1).
const QStringList timeSentences{QStringLiteral("one moment"), QStringLiteral("Today is Wednesday"),
                                QStringLiteral("03/05/2003,"), QStringLiteral("The time is 1:04:05 PM")};

// The routine on the real HTTP client and event loop, speaking through the
// speech queue into a recording engine whose speech ends as soon as it is
// looked at, on the fifth of March 2003 at 13:04:05 in the US.
struct Rig
{
    // The order of the members matters: queue and routine take references to those declared before
    // them and are destroyed first.
    RunState state;
    test::MemorySettingsStore settings;
    test::ScriptedPrompts prompts;
    test::RecordingSpeech speech;
    test::FakeSpeakOutView view{state};
    SpeechQueue queue{state, speech, prompts, view};
    QStringList reportSentences;
    QtHttpClient http;
    TimeAndTemperature routine;
    QList<bool> buttonStates;

    explicit Rig(const QString &server)
        : routine(state, settings, prompts, queue, reportSentences, http, server)
    {
        speech.readsUntilDone = 1;
        routine.setClock([] { return QDateTime(QDate(2003, 3, 5), QTime(13, 4, 5)); });
        routine.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // Records the switching of the button. A run gives false at its start and true at its end,
        // also when it is cancelled or the weather fails.
        QObject::connect(&routine, &TimeAndTemperature::timeTempEnabled,
                         [this](bool enabled) { buttonStates << enabled; });
        // With a ZIP code stored the routine does not ask for one; tests that want the question
        // clear the settings.
        settings.values.insert(QStringLiteral("Zip"), QStringLiteral("62701"));
    }

    // A run goes on from the event loop until the report is queued.
    void run()
    {
        // Harmless during a run, since a second call then starts nothing;
        // runGoesOnFromTheEventLoop() relies on this.
        routine.speakTimeAndTemperature();
        QTRY_VERIFY_WITH_TIMEOUT(!routine.isRunning(), 120'000);
        // The run is over once the report is queued, while the queue may still be speaking, so the
        // queue is waited for separately.
        QTRY_VERIFY(queue.isIdle());
    }
};

// The server must be listening already, as the port is 0 before that.
QString serverAddress(const QTcpServer &server)
{
    return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
}

// The keyless weather service's two answers in its documented JSON form.
const QByteArray springfieldSearch =
    R"({"results":[{"id":4250542,"name":"Springfield","latitude":39.80172,"longitude":-89.64371,)"
    R"("elevation":182.0,"feature_code":"PPLA","country_code":"US","admin1":"Illinois",)"
    R"("postcodes":["62701"],"country":"United States"}],"generationtime_ms":0.9})";
const QByteArray springfieldWeather =
    R"({"latitude":39.8,"longitude":-89.64,"generationtime_ms":0.03,"utc_offset_seconds":0,)"
    R"("timezone":"GMT","elevation":182.0,"current_units":{"time":"iso8601","interval":"seconds",)"
    R"("temperature_2m":"\u00b0F","relative_humidity_2m":"%","weather_code":"wmo code"},)"
    R"("current":{"time":"2026-12-16T17:00","interval":900,"temperature_2m":57.6,)"
    R"("relative_humidity_2m":45,"weather_code":2}})";
const QByteArray errorAnswer = R"({"error":true,"reason":"Parameter count must be between 1 and 100."})";

// The routine without a weather page server, asking the keyless service:
// a place search server and a forecast server on 127.0.0.1.
struct ServiceRig
{
    // The servers are declared before rig, so the HTTP client goes away before the servers it
    // talks to.
    TestWebServer search;
    TestWebServer forecast;
    Rig rig{QString()};

    ServiceRig()
    {
        search.contentType = forecast.contentType = "application/json";
        search.body = springfieldSearch;
        forecast.body = springfieldWeather;
        // The search address comes first, the forecast address second. Both servers start with
        // good answers; keylessServiceTrouble() spoils one of them.
        rig.routine.setWeatherService(serverAddress(search), serverAddress(forecast));
        // Only the routine's own time-out may end a silent service here.
        rig.http.setStallTimeout(600'000);
    }
};

} // namespace

class TestTimeAndTemperature : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fullRun();
    void runGoesOnFromTheEventLoop();
    void zipAskedAndEncoded();
    void zipCancelled();
    void throughProxy();
    void troublesome_data();
    void troublesome();
    void hugePageIsCapped();
    void stopDuringFetch();
    void keylessService();
    void keylessServiceTrouble_data();
    void keylessServiceTrouble();
};

void TestTimeAndTemperature::fullRun()
{
    TestWebServer server;
    server.body = weatherPage(QStringLiteral("Springfield, IL")).toUtf8();
    Rig rig(serverAddress(server));

    rig.run();

    QCOMPARE(rig.speech.spoken, asSpoken(timeSentences + weatherSentences(QStringLiteral("Springfield"))));
    // One request in the list also shows that the page was fetched just once.
    QCOMPARE(server.targets, QStringList{QStringLiteral("/forecast.cgi?Name=62701")});
    // The sentences themselves keep their blanks; "one moment" is no row.
    QCOMPARE(rig.reportSentences, timeSentences.mid(1) + weatherSentences(QStringLiteral("Springfield")));
    QCOMPARE(rig.buttonStates, (QList<bool>{false, true}));
    QVERIFY(!rig.http.isBusy());
}

// Nothing waits inside the call: "one moment" is said while the page is
// fetched, and a second press during the run starts no second run.
void TestTimeAndTemperature::runGoesOnFromTheEventLoop()
{
    TestWebServer server;
    server.body = weatherPage(QStringLiteral("Springfield, IL")).toUtf8();
    Rig rig(serverAddress(server));

    rig.routine.speakTimeAndTemperature();
    QVERIFY(rig.routine.isRunning());
    // No event loop has run yet, so "one moment" must have been handed to the engine before the
    // call returned.
    QCOMPARE(rig.speech.spoken, QStringList{QStringLiteral("one moment")});
    QCOMPARE(rig.buttonStates, QList<bool>{false});
    rig.routine.speakTimeAndTemperature();
    // run() presses the button once more before it waits, so this is the third press. A single
    // request and a single false and true show that the extra presses did nothing.
    rig.run();

    QCOMPARE(rig.speech.spoken, asSpoken(timeSentences + weatherSentences(QStringLiteral("Springfield"))));
    QCOMPARE(server.targets.size(), 1);
    QCOMPARE(rig.buttonStates, (QList<bool>{false, true}));
}

void TestTimeAndTemperature::zipAskedAndEncoded()
{
    TestWebServer server;
    server.body = weatherPage(QStringLiteral("Springfield, IL")).toUtf8();
    Rig rig(serverAddress(server));
    rig.settings.values.clear();
    // The answer holds a blank, an ampersand and an equals sign, which would break up the query if
    // sent as they are. They are expected as %20, %26 and %3D in the request, while the settings
    // keep the text as typed.
    rig.prompts.inputs = {QStringLiteral("627 01&Name=x")};

    rig.run();

    QCOMPARE(rig.prompts.prompts, QStringList{QStringLiteral("Enter Zip Code for Weather")});
    QCOMPARE(rig.settings.values.value(QStringLiteral("Zip")), QStringLiteral("627 01&Name=x"));
    QCOMPARE(server.targets, QStringList{QStringLiteral("/forecast.cgi?Name=627%2001%26Name%3Dx")});
    QCOMPARE(rig.speech.spoken, asSpoken(timeSentences + weatherSentences(QStringLiteral("Springfield"))));
}

void TestTimeAndTemperature::zipCancelled()
{
    TestWebServer server;
    Rig rig(serverAddress(server));
    // Without a stored code and without a scripted answer the question is cancelled. Not even "one
    // moment" is spoken, so the code is asked for before anything is said.
    rig.settings.values.clear();

    rig.run();

    QCOMPARE(rig.prompts.prompts.size(), 1);
    QVERIFY(rig.speech.spoken.isEmpty());
    QCOMPARE(rig.settings.writes, 0);
    QVERIFY(server.targets.isEmpty());
    QCOMPARE(rig.buttonStates, (QList<bool>{false, true}));
}

void TestTimeAndTemperature::throughProxy()
{
    TestWebServer server;
    server.body = weatherPage(QStringLiteral("Troy, NY")).toUtf8();
    TestProxy proxy;
    Rig rig(serverAddress(server));
    applyProxySettings(rig.http, QStringLiteral("127.0.0.1"), proxy.serverPort());

    rig.run();

    // A request to a proxy names the whole address in its first line, while the web server behind
    // it sees just the path.
    QCOMPARE(
        proxy.requestLines,
        QStringList{QStringLiteral("GET %1/forecast.cgi?Name=62701 HTTP/1.1").arg(serverAddress(server))});
    QCOMPARE(server.targets, QStringList{QStringLiteral("/forecast.cgi?Name=62701")});
    QCOMPARE(rig.speech.spoken, asSpoken(timeSentences + weatherSentences(QStringLiteral("Troy"))));
}

// The test table carries these as int, and troublesome() turns them back for its switch.
enum class Trouble {
    Latin1,
    Utf16,
    UnknownCharset,
    NeverAnswers,
    ClosesEarly,
    NotFound,
    ProxyRefuses,
    NoProxy
};

void TestTimeAndTemperature::troublesome_data()
{
    QTest::addColumn<int>("trouble");
    QTest::addColumn<QStringList>("weather");
    // An empty list means that the time is told and no weather follows.
    const QStringList none;
    QTest::newRow("Latin-1 page named so")
        << int(Trouble::Latin1) << weatherSentences(QStringLiteral("Münster"));
    QTest::newRow("UTF-16 page") << int(Trouble::Utf16) << weatherSentences(QStringLiteral("Zürich"));
    QTest::newRow("charset unknown to Qt read as Latin-1")
        << int(Trouble::UnknownCharset) << weatherSentences(QStringLiteral("Münster"));
    QTest::newRow("server never answers") << int(Trouble::NeverAnswers) << none;
    // The piece that arrives has neither Celsius nor humidity, so those parts are left out. The
    // sentence about the skies comes with nothing between its two blanks, which asSpoken() then
    // makes one.
    QTest::newRow("server closes early: what came is used")
        << int(Trouble::ClosesEarly)
        << QStringList{QStringLiteral("The Weather in Troy, is as follows"),
                       QStringLiteral("5 degrees fahrenheit"), QStringLiteral("with  skies")};
    QTest::newRow("error page with markers") << int(Trouble::NotFound) << none;
    QTest::newRow("proxy refuses") << int(Trouble::ProxyRefuses) << none;
    QTest::newRow("proxy not listening") << int(Trouble::NoProxy) << none;
}

void TestTimeAndTemperature::troublesome()
{
    QFETCH(int, trouble);
    QFETCH(QStringList, weather);

    TestWebServer server;
    TestProxy proxy;
    Rig rig(serverAddress(server));
    // Keeps the row with the silent server short, as the client gives up after 300 ms without
    // data.
    rig.http.setStallTimeout(300);
    // A complete page is the default, so in the rows with an error page or a proxy that fails,
    // weather would be spoken if the page were used after all.
    server.body = weatherPage(QStringLiteral("Springfield, IL")).toUtf8();
    switch (Trouble(trouble)) {
    case Trouble::Latin1:
        server.contentType = "text/html; charset=ISO-8859-1";
        server.body = weatherPage(QStringLiteral("Münster, NRW")).toLatin1();
        break;
    case Trouble::Utf16: {
        // The charset is given in lower case and in quotes, and the encoder writes no byte order
        // mark by default, so the header is what names the encoding.
        server.contentType = "text/html; charset=\"utf-16le\"";
        QStringEncoder utf16(QStringConverter::Utf16LE);
        server.body = utf16(weatherPage(QStringLiteral("Zürich, ZH")));
        break;
    }
    case Trouble::UnknownCharset:
        server.contentType = "text/html; charset=x-unheard-of";
        server.body = weatherPage(QStringLiteral("Münster, NRW")).toLatin1();
        break;
    case Trouble::NeverAnswers:
        server.mode = TestWebServer::Mode::Silent;
        break;
    case Trouble::ClosesEarly:
        server.mode = TestWebServer::Mode::CloseEarly;
        server.body = "Latest Observation for Troy, NY Temp: 5F<";
        break;
    case Trouble::NotFound:
        server.status = 404;
        break;
    case Trouble::ProxyRefuses:
        proxy.refuse = true;
        applyProxySettings(rig.http, QStringLiteral("127.0.0.1"), proxy.serverPort());
        break;
    case Trouble::NoProxy: {
        // The port must be read before close(), which sets it to 0. Afterwards nothing listens
        // there, and the connection is refused.
        const quint16 port = proxy.serverPort();
        proxy.close();
        applyProxySettings(rig.http, QStringLiteral("127.0.0.1"), port);
        break;
    }
    }

    rig.run();

    QCOMPARE(rig.speech.spoken, asSpoken(timeSentences + weather));
    QCOMPARE(rig.reportSentences, timeSentences.mid(1) + weather);
    QCOMPARE(rig.buttonStates, (QList<bool>{false, true}));
    QVERIFY(!rig.http.isBusy());
}

void TestTimeAndTemperature::hugePageIsCapped()
{
    TestWebServer server;
    server.mode = TestWebServer::Mode::Stream;
    server.body = weatherPage(QStringLiteral("Springfield, IL")).toUtf8();
    // The weather stands at the front of the page and the padding behind it, so cutting at the
    // limit loses none of the sentences.
    server.streamBytes = 50 * 1024 * 1024;
    Rig rig(serverAddress(server));

    rig.run();

    QCOMPARE(rig.speech.spoken, asSpoken(timeSentences + weatherSentences(QStringLiteral("Springfield"))));
    QCOMPARE(rig.http.receivedBytes(), QtHttpClient::DefaultPageLimit);
    QCOMPARE(rig.routine.weatherPage().size(), QtHttpClient::DefaultPageLimit);
    // The rest of the page was never fetched.
    QTRY_VERIFY(server.clientLeftEarly);
    // The bound is loose because bytes can be sent into the socket buffers without the client ever
    // taking them.
    QVERIFY(server.bytesSent < server.streamBytes / 2);
}

void TestTimeAndTemperature::stopDuringFetch()
{
    TestWebServer server;
    // The server holds the connection open without sending the rest, so the page cannot become
    // complete and the stop has to end the fetch.
    server.mode = TestWebServer::Mode::Stall;
    server.body = "Latest Observation for Troy, NY Temp: 5F<br>Rel Hum: <b>9";
    Rig rig(serverAddress(server));
    // Stop is pressed as soon as the first piece of the page has come.
    QObject::connect(&rig.http, &HttpClient::documentOutput, [&rig](int outputState, const QString &) {
        // The signal also reports other states; just the arrival of data counts as the moment to
        // press Stop.
        if (outputState == HttpClient::Data)
            rig.state.stopRequested = true;
    });

    rig.run();

    // The humidity is cut off behind its first digit, so its sentence is left out and not spoken
    // as 9 percent. What had come before the stop is still reported.
    const QStringList partial{QStringLiteral("The Weather in Troy, is as follows"),
                              QStringLiteral("5 degrees fahrenheit"), QStringLiteral("with  skies")};
    QCOMPARE(rig.speech.spoken, asSpoken(timeSentences + partial));
    QVERIFY(!rig.http.isBusy());
}

void TestTimeAndTemperature::keylessService()
{
    ServiceRig s;

    s.rig.run();

    // The same sentences as the weather page gives, in the same order.
    QCOMPARE(s.rig.speech.spoken, asSpoken(timeSentences + weatherSentences(QStringLiteral("Springfield"))));
    QCOMPARE(s.rig.reportSentences, timeSentences.mid(1) + weatherSentences(QStringLiteral("Springfield")));
    // The ZIP code set in Rig is sent as the name to search for.
    QCOMPARE(s.search.targets, QStringList{QStringLiteral(
                                   "/v1/search?name=62701&count=1&language=en&format=json&countryCode=US")});
    // The coordinates come from the search answer, shortened from 39.80172 and -89.64371, so the
    // forecast cannot be asked for before the search has answered.
    QCOMPARE(s.forecast.targets,
             QStringList{QStringLiteral("/v1/forecast?latitude=39.8017&longitude=-89.6437"
                                        "&current=temperature_2m,relative_humidity_2m,weather_code"
                                        "&temperature_unit=fahrenheit")});
    QCOMPARE(s.rig.buttonStates, (QList<bool>{false, true}));
}

// Body changes nothing but the content of the answer; the others also change the status or the way
// the server behaves.
enum class ServiceTrouble { Body, Status, Silent, Stall, Huge };

void TestTimeAndTemperature::keylessServiceTrouble_data()
{
    QTest::addColumn<bool>("inSearch");
    QTest::addColumn<int>("trouble");
    QTest::addColumn<QByteArray>("body");
    // False in the rows where the search fails: without a place there are no coordinates, and the
    // forecast server must see no request.
    QTest::addColumn<bool>("forecastAsked");
    const auto row = [](const char *name, bool inSearch, ServiceTrouble trouble, const QByteArray &body,
                        bool forecastAsked) {
        QTest::newRow(name) << inSearch << int(trouble) << body << forecastAsked;
    };
    // A proper JSON answer, but without the results that would name a place.
    row("unknown ZIP", true, ServiceTrouble::Body, R"({"generationtime_ms":0.5})", false);
    row("search answers an error", true, ServiceTrouble::Status, errorAnswer, false);
    // Holds a marker of the weather page, which must not make the routine read the answer as such
    // a page.
    row("search answers garbage", true, ServiceTrouble::Body, "<html>Latest Observation for", false);
    // Begins with the good answer, but the padding takes it beyond the page limit. An answer cut
    // off there is not used, unlike a weather page, whose first part is enough.
    row("search answers 50 MB", true, ServiceTrouble::Huge, springfieldSearch, false);
    row("search never answers", true, ServiceTrouble::Silent, {}, false);
    row("search stalls halfway", true, ServiceTrouble::Stall, springfieldSearch, false);
    row("forecast answers an error", false, ServiceTrouble::Status, errorAnswer, true);
    row("forecast answers garbage", false, ServiceTrouble::Body, "\xff\xfe{{{ not json", true);
    row("forecast answers 50 MB", false, ServiceTrouble::Huge, springfieldWeather, true);
    row("forecast never answers", false, ServiceTrouble::Silent, {}, true);
    row("forecast stalls halfway", false, ServiceTrouble::Stall, springfieldWeather, true);
}

// Whatever goes wrong at the service, the run ends (within the time-out when
// it is silent) with only the day, the date and the time spoken.
void TestTimeAndTemperature::keylessServiceTrouble()
{
    QFETCH(bool, inSearch);
    QFETCH(int, trouble);
    QFETCH(QByteArray, body);
    QFETCH(bool, forecastAsked);
    ServiceRig s;
    // With the client's own stall time-out at ten minutes, this one ends the silent and stalled
    // rows, well within the two minutes that run() waits.
    s.rig.routine.setServiceTimeout(1500);
    // The other server keeps its good Springfield answer, so a failure can be put down to this
    // one.
    TestWebServer &server = inSearch ? s.search : s.forecast;
    server.body = body;
    switch (ServiceTrouble(trouble)) {
    case ServiceTrouble::Body:
        break;
    case ServiceTrouble::Status:
        // The service answers a bad request with 400 and a JSON reason.
        server.status = 400;
        break;
    case ServiceTrouble::Silent:
        server.mode = TestWebServer::Mode::Silent;
        break;
    case ServiceTrouble::Stall:
        server.mode = TestWebServer::Mode::Stall;
        break;
    case ServiceTrouble::Huge:
        server.mode = TestWebServer::Mode::Stream;
        server.streamBytes = 50 * 1024 * 1024;
        break;
    }

    s.rig.run();

    QCOMPARE(s.rig.speech.spoken, asSpoken(timeSentences));
    QCOMPARE(s.rig.reportSentences, timeSentences.mid(1));
    // Exactly one search request also means that a failed one is not repeated.
    QCOMPARE(s.search.targets.size(), 1);
    QCOMPARE(s.forecast.targets.size(), forecastAsked ? 1 : 0);
    QCOMPARE(s.rig.buttonStates, (QList<bool>{false, true}));
    QVERIFY(!s.rig.http.isBusy());
    QVERIFY(s.rig.http.receivedBytes() <= QtHttpClient::DefaultPageLimit);
}

// Sockets, timers and the event loop need a QCoreApplication but no windows, so the test also runs
// without a display.
QTEST_GUILESS_MAIN(TestTimeAndTemperature)
#include "tst_timeandtemperature.moc"
