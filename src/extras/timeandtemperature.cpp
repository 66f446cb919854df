#include "extras/timeandtemperature.h"

#include "base/eventpump.h"
#include "base/httpclient.h"
#include "base/runstate.h"
#include "base/settingskeys.h"
#include "base/settingsstore.h"
#include "base/userprompts.h"
#include "extras/clocktext.h"
#include "extras/weatherpage.h"
#include "extras/weatherservice.h"
#include "speech/speakroutine.h"

#include <QTimer>
#include <QUrl>

namespace vocalia::extras {

TimeAndTemperature::TimeAndTemperature(RunState &state, SettingsStore &settings, UserPrompts &prompts,
                                       EventPump &pump, SpeakRoutine &speaker, QStringList &sentences,
                                       HttpClient &http, QString weatherServer, QObject *parent)
    : QObject(parent), m_state(state), m_settings(settings), m_prompts(prompts), m_pump(pump),
      m_speaker(speaker), m_sentences(sentences), m_http(http), m_weatherServer(std::move(weatherServer)),
      m_now([] { return QDateTime::currentDateTime(); }), m_locale(QLocale::system())
{
    connect(&m_http, &HttpClient::documentOutput, this, &TimeAndTemperature::onDocumentOutput);
}

QString TimeAndTemperature::weatherUrl(const QString &weatherServer, const QString &zip)
{
    return weatherServer + QStringLiteral("/forecast.cgi?Name=") +
           QString::fromLatin1(QUrl::toPercentEncoding(zip));
}

void TimeAndTemperature::onDocumentOutput(int outputState, const QString &text)
{
    if (outputState == HttpClient::Data)
        m_weatherPage += text;
}

void TimeAndTemperature::speakTimeAndTemperature()
{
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

    m_settings.writeSetting(keys::ZipCode.key(), zip);
    m_speaker.speakOut(QStringLiteral("one moment"), false);

    const QDateTime now = m_now();
    m_sentences.append(weekdaySentence(now.date()));
    m_sentences.append(dateSentence(now.date(), m_locale));
    m_sentences.append(timeSentence(now.time(), m_locale));

    if (m_weatherServer.isEmpty()) {
        for (const QString &sentence : askWeatherService(zip))
            m_sentences.append(sentence);
    } else {
        fetchWeather(zip);
        if (!m_weatherPage.isEmpty()) {
            for (const QString &sentence : cutWeatherPage(m_weatherPage))
                m_sentences.append(sentence);
        }
    }
    m_pump.processEvents();
    // Speaking lets events run, so each sentence is taken afresh from the list.
    for (qsizetype i = 0; i < m_sentences.size(); ++i) {
        const QString sentence = m_sentences.at(i);
        m_speaker.speakOut(sentence, false);
    }

    Q_EMIT timeTempEnabled(true);
}

void TimeAndTemperature::fetchWeather(const QString &zip)
{
    // The weather page server is waited for as long as it sends.
    fetch(weatherUrl(m_weatherServer, zip), -1);
}

QStringList TimeAndTemperature::askWeatherService(const QString &zip)
{
    // Two answers, each whole or not at all: a cut-short one is no JSON.
    if (!fetch(placeSearchUrl(m_geocodingService, zip), m_serviceTimeoutMs))
        return {};
    const std::optional<WeatherPlace> place = placeFromSearch(m_weatherPage);
    if (!place || !fetch(currentWeatherUrl(m_forecastService, *place), m_serviceTimeoutMs))
        return {};
    return currentWeatherSentences(*place, m_weatherPage);
}

bool TimeAndTemperature::fetch(const QString &url, int timeoutMs)
{
    m_weatherPage.clear();
    if (!m_http.getDocument(url))
        return false;
    // Ending the transfer at the time-out wakes the wait below.
    bool timedOut = false;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &m_http, [this, &timedOut] {
        timedOut = true;
        m_http.cancel();
    });
    if (timeoutMs >= 0)
        timeout.start(timeoutMs);
    // The client posts an event whenever data arrives or the transfer ends,
    // so this sleeps until there is something to look at.
    while (m_http.isBusy() && !m_state.stopRequested && !m_state.mainClosing)
        m_pump.waitForEvents();
    // A stopped fetch ends here; what arrived so far is used.
    const bool ended = !m_http.isBusy() && !timedOut;
    if (m_http.isBusy())
        m_http.cancel();
    return ended;
}

} // namespace vocalia::extras
