/*
 * Builds a spoken report of weekday, date, time and weather, with the weather fetched
 * asynchronously in stages. A configured weather server needs one fetch; otherwise a place search
 * supplies the place for a second, forecast fetch. Pieces of an answer gather in m_weatherPage,
 * lookAtFetch notices when a transfer is over, and fetchEnded moves to the next stage or to
 * speakReport. When no weather is obtained, the clock sentences are still spoken unless the
 * program is closing.
 */
#include "extras/timeandtemperature.h"

#include "base/httpclient.h"
#include "base/runstate.h"
#include "base/settingskeys.h"
#include "base/settingsstore.h"
#include "base/userprompts.h"
#include "extras/clocktext.h"
#include "extras/weatherpage.h"
#include "speech/utterance.h"

#include <QTimer>
#include <QUrl>

namespace vocalia::extras {

TimeAndTemperature::TimeAndTemperature(RunState &state, SettingsStore &settings, UserPrompts &prompts,
                                       UtteranceSink &spoken, QStringList &sentences, HttpClient &http,
                                       QString weatherServer, QObject *parent)
    : QObject(parent), m_state(state), m_settings(settings), m_prompts(prompts), m_spoken(spoken),
      m_sentences(sentences), m_http(http), m_weatherServer(std::move(weatherServer)),
      m_now([] { return QDateTime::currentDateTime(); }), m_locale(QLocale::system())
{
    connect(&m_http, &HttpClient::documentOutput, this, &TimeAndTemperature::onDocumentOutput);
    connect(&m_http, &HttpClient::busyChanged, this, &TimeAndTemperature::lookAtFetch);
    m_fetchTimeout.setSingleShot(true);
    // Ending the transfer at the time-out ends the fetch.
    connect(&m_fetchTimeout, &QTimer::timeout, this, [this] {
        // Set before cancelling, because lookAtFetch reads the flag to tell a time-out from a
        // transfer that ended by itself.
        m_timedOut = true;
        m_http.cancel();
    });
    // Polling notices a stop or a close even while the server sends nothing and no signal arrives.
    m_stopPoll.setInterval(100);
    connect(&m_stopPoll, &QTimer::timeout, this, &TimeAndTemperature::lookAtFetch);
}

QString TimeAndTemperature::weatherUrl(const QString &weatherServer, const QString &zip)
{
    // Encoding keeps the typed text a single parameter value: "K1A 0B1" becomes "K1A%200B1", and
    // an "&" becomes "%26".
    return weatherServer + QStringLiteral("/forecast.cgi?Name=") +
           QString::fromLatin1(QUrl::toPercentEncoding(zip));
}

void TimeAndTemperature::onDocumentOutput(int outputState, const QString &text)
{
    if (m_stage == Stage::Idle)
        return;
    if (outputState == HttpClient::Data)
        m_weatherPage += text;
    // A stop pressed while this piece was handled is seen right after it.
    QTimer::singleShot(0, this, &TimeAndTemperature::lookAtFetch);
}

void TimeAndTemperature::speakTimeAndTemperature()
{
    if (isRunning())
        return;
    Q_EMIT timeTempEnabled(false);
    m_sentences.clear();

    QString zip = m_settings.readSetting(keys::ZipCode.key(), keys::ZipCode.defaultText());
    if (zip.isEmpty())
        zip = m_prompts.askText(QStringLiteral("Enter Zip Code for Weather"), QStringLiteral("Zip Code"),
                                QString());
    if (zip.isEmpty()) {
        Q_EMIT timeTempEnabled(true);
        return;
    }

    // Written before the fetch, whatever its outcome, so a typed code is there for the next report
    // without asking again.
    m_settings.writeSetting(keys::ZipCode.key(), zip);
    m_spoken.enqueue(plainUtterance(QStringLiteral("one moment")));

    // One clock reading serves all three sentences, so they agree even when midnight passes in
    // between.
    const QDateTime now = m_now();
    m_sentences.append(weekdaySentence(now.date()));
    m_sentences.append(dateSentence(now.date(), m_locale));
    m_sentences.append(timeSentence(now.time(), m_locale));

    // The weather page server is waited for as long as it sends.
    if (m_weatherServer.isEmpty())
        fetch(Stage::PlaceSearch, placeSearchUrl(m_geocodingService, zip), m_serviceTimeoutMs);
    else
        fetch(Stage::WeatherPage, weatherUrl(m_weatherServer, zip), -1);
}

void TimeAndTemperature::fetch(Stage stage, const QString &url, int timeoutMs)
{
    // Stage and buffer are made ready before the request, since onDocumentOutput drops text while
    // Idle and appends to whatever the buffer holds.
    m_stage = stage;
    m_weatherPage.clear();
    m_timedOut = false;
    if (!m_http.getDocument(url)) {
        fetchEnded(false);
        return;
    }
    if (timeoutMs >= 0)
        m_fetchTimeout.start(timeoutMs);
    // The running poll also marks a transfer as under watch; until it starts, lookAtFetch ignores
    // busyChanged.
    m_stopPoll.start();
}

void TimeAndTemperature::lookAtFetch()
{
    if (m_stage == Stage::Idle || !m_stopPoll.isActive())
        return;
    if (m_http.isBusy() && !m_state.stopRequested && !m_state.mainClosing)
        return;
    // Stopped before cancel(), so a busyChanged raised by the cancelling finds the poll inactive
    // and the end is handled only once.
    m_stopPoll.stop();
    m_fetchTimeout.stop();
    // Worked out before cancel(), after which a stopped transfer could no longer be told from a
    // complete one.
    const bool byItself = !m_http.isBusy() && !m_timedOut;
    if (m_http.isBusy())
        m_http.cancel();
    fetchEnded(byItself);
}

void TimeAndTemperature::fetchEnded(bool byItself)
{
    // The keyless service's two answers count whole or not at all: a
    // cut-short one is no JSON.
    switch (m_stage) {
    case Stage::Idle:
        return;
    case Stage::WeatherPage:
        // Unlike the JSON answers, a page cut short by a stop is still used for what did arrive.
        if (!m_weatherPage.isEmpty())
            m_sentences.append(cutWeatherPage(m_weatherPage));
        break;
    case Stage::PlaceSearch:
        if (byItself) {
            if (const std::optional<WeatherPlace> place = placeFromSearch(m_weatherPage)) {
                // Kept in a member because the forecast stage needs the place again for its
                // sentences, after fetch() has cleared the search answer.
                m_place = *place;
                fetch(Stage::Forecast, currentWeatherUrl(m_forecastService, m_place), m_serviceTimeoutMs);
                return;
            }
        }
        break;
    case Stage::Forecast:
        if (byItself)
            m_sentences.append(currentWeatherSentences(m_place, m_weatherPage));
        break;
    }
    speakReport();
}

void TimeAndTemperature::speakReport()
{
    m_stage = Stage::Idle;
    // A close ended the fetch: nothing more is said.
    if (!m_state.mainClosing) {
        for (const QString &sentence : std::as_const(m_sentences))
            m_spoken.enqueue(plainUtterance(sentence));
    }
    // Sent on a close as well, to balance the false sent when the report began.
    Q_EMIT timeTempEnabled(true);
}

} // namespace vocalia::extras
