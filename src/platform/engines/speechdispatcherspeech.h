#pragma once

#include "platform/engines/rangedspeechcontrol.h"

#include <QList>
#include <QSet>

#include <memory>

namespace vocalia {

// A speech control on the desktop's speech service (speech-dispatcher,
// through libspeechd). Its voices are those of every output module the
// service has (espeak-ng, festival, whatever the user added), one entry per
// voice, variants left out, named "voice (module)". Speed and pitch keep the
// built-in engine's ranges so that the buddies' stored values mean the
// same; they are mapped onto the
// service's -100..100 rate and pitch, what a fresh voice starts at (185
// words per minute, pitch 50) onto the service's default 0.
//
// Each control is one connection of its own: its texts queue in order, and
// Stop cancels its own texts only. The service reports the end of each text
// on a thread of libspeechd; the control learns of it on its own thread.
class SpeechDispatcherSpeech : public RangedSpeechControl
{
    Q_OBJECT
public:
    struct Voice
    {
        QByteArray module;
        QByteArray name;
        QString language;
    };

    // Connects to the service (starting it as the desktop would when it is
    // not running); null and why not in *error when it cannot be reached or
    // has no voice.
    static std::unique_ptr<SpeechDispatcherSpeech> connect(QString *error, QObject *parent = nullptr);
    ~SpeechDispatcherSpeech() override;

    bool speakText(const QString &text) override;
    int speakingState() const override;
    bool stopSpeaking() override;

    int voiceCount() const override;
    QString voiceNameAt(int voiceNumber) const override;
    QString voiceLanguageAt(int voiceNumber) const override;
    // "0" (or an empty text) picks a voice of the user's language (American
    // English when there is none, else the first voice); a voice
    // name as listed, or the service's own voice name, picks that voice; a
    // language tag the first voice of that language. 0 when nothing fits.
    int findBestVoice(const QString &ranking) const override;
    bool selectVoice(int voiceNumber) override;

    // The service's rate and pitch (-100..100) for the control's values.
    static int serviceRate(int wordsPerMinute);
    static int servicePitch(int pitch);

private:
    struct Session; // the libspeechd connection
    SpeechDispatcherSpeech(std::unique_ptr<Session> session, QList<Voice> voices, QObject *parent);
    Q_INVOKABLE void ended(int messageId);
    // The voice named so, or the best for a language tag; 0 when none fits.
    int voiceFor(QString wanted) const;

    std::unique_ptr<Session> m_session;
    QList<Voice> m_voices;
    // The texts handed to the service that have not ended yet.
    QSet<int> m_pending;
    // What the connection was last set to, so that each text sets only what changed.
    QByteArray m_sentModule;
    QByteArray m_sentVoice;
    int m_sentRate = 0;
    int m_sentPitch = 0;
    bool m_sentAny = false;
};

} // namespace vocalia
