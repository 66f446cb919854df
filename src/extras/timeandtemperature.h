#pragma once

#include "base/buildinfo.h"
#include "extras/weatherservice.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace vocalia {
struct RunState;
class SettingsStore;
class UserPrompts;
class UtteranceSink;
} // namespace vocalia

namespace vocalia::extras {

class HttpClient;

// Speaks the weekday, the date, the time and the weather for the user's ZIP
// code, the weather cut out of a page fetched from the weather server or,
// when the build names none, asked of the keyless weather service. A run
// goes on from the event loop: "one moment" is said at once, the sentences
// are queued once the weather has come (or the fetch ended otherwise).
class TimeAndTemperature : public QObject
{
    Q_OBJECT
public:
    // weatherServer: scheme and host of the weather page server; empty for
    // the keyless weather service.
    TimeAndTemperature(RunState &state, SettingsStore &settings, UserPrompts &prompts, UtteranceSink &spoken,
                       QStringList &sentences, HttpClient &http,
                       QString weatherServer = QString::fromUtf16(buildinfo::WeatherServer),
                       QObject *parent = nullptr);

    // menuTimeTemp (F2) and the "TimeTemp" toolbar button; a run going on
    // is left to end.
    void speakTimeAndTemperature();
    bool isRunning() const { return m_stage != Stage::Idle; }

    // The page received by the last run, as far as it arrived.
    const QString &weatherPage() const { return m_weatherPage; }
    // The address asked for the ZIP code; the code is percent-encoded, so
    // whatever was typed stays one query value.
    static QString weatherUrl(const QString &weatherServer, const QString &zip);

    // The keyless service's place search and forecast (schemes and hosts).
    void setWeatherService(QString geocodingService, QString forecastService)
    {
        m_geocodingService = std::move(geocodingService);
        m_forecastService = std::move(forecastService);
    }
    // How long each of the keyless service's two answers may take.
    void setServiceTimeout(int milliseconds) { m_serviceTimeoutMs = milliseconds; }
    static constexpr int DefaultServiceTimeoutMs = 15'000;

    // The clock and the locale the sentences are made with.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    void setLocale(const QLocale &locale) { m_locale = locale; }

Q_SIGNALS:
    // The "TimeTemp" toolbar button is disabled while a run lasts.
    void timeTempEnabled(bool enabled);

private:
    enum class Stage { Idle, WeatherPage, PlaceSearch, Forecast };

    void onDocumentOutput(int outputState, const QString &text);
    // Fetches url into m_weatherPage; the transfer ends by itself, by Stop
    // or a close, or, when timeoutMs is not negative, after that time. What
    // arrived of a stopped fetch is used.
    void fetch(Stage stage, const QString &url, int timeoutMs);
    void lookAtFetch();
    void fetchEnded(bool byItself);
    // Queues the sentences and ends the run.
    void speakReport();

    RunState &m_state;
    SettingsStore &m_settings;
    UserPrompts &m_prompts;
    UtteranceSink &m_spoken;
    QStringList &m_sentences;
    HttpClient &m_http;
    QString m_weatherServer;
    QString m_weatherPage;
    QString m_geocodingService = QString::fromUtf16(buildinfo::GeocodingService);
    QString m_forecastService = QString::fromUtf16(buildinfo::ForecastService);
    int m_serviceTimeoutMs = DefaultServiceTimeoutMs;
    std::function<QDateTime()> m_now;
    QLocale m_locale;
    Stage m_stage = Stage::Idle;
    WeatherPlace m_place;
    QTimer m_fetchTimeout;
    // Stop and a close are flags: looked at while a fetch goes on.
    QTimer m_stopPoll;
    bool m_timedOut = false;
};

} // namespace vocalia::extras
