#include "extras/timeandtemperature.h"

#include "base/eventpump.h"
#include "base/httpclient.h"
#include "base/runstate.h"
#include "base/settingskeys.h"
#include "base/settingsstore.h"
#include "base/userprompts.h"
#include "extras/clocktext.h"
#include "extras/weatherpage.h"
#include "speech/speakroutine.h"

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

    fetchWeather(zip);
    if (!m_weatherPage.isEmpty()) {
        for (const QString &sentence : cutWeatherPage(m_weatherPage))
            m_sentences.append(sentence);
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
    m_weatherPage.clear();
    if (!m_http.getDocument(weatherUrl(m_weatherServer, zip)))
        return;
    // The client posts an event whenever data arrives or the transfer ends,
    // so this sleeps until there is something to look at.
    while (m_http.isBusy() && !m_state.stopRequested && !m_state.mainClosing)
        m_pump.waitForEvents();
    // A stopped fetch ends here; what arrived so far is used.
    if (m_http.isBusy())
        m_http.cancel();
}

} // namespace vocalia::extras
