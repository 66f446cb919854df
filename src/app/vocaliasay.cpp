// vocalia-say: speaks a text with the program's speech engine, or writes it
// to a WAV file, and lists the voices.

#include "base/buildinfo.h"
#include "platform/audio/pulseaudiosink.h"
#include "platform/audio/wavfilesink.h"
#include "platform/engines/espeakspeech.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTextStream>

#include <cstdio>
#include <memory>

using namespace vocalia;

namespace {

int failWith(const QString &message)
{
    QTextStream(stderr) << "vocalia-say: " << message << Qt::endl;
    return 1;
}

bool readNumber(const QCommandLineParser &parser, const QString &option, int lowest, int highest, int *value,
                QString *error)
{
    bool ok = false;
    const int number = parser.value(option).toInt(&ok);
    if (!ok || number < lowest || number > highest) {
        *error = QStringLiteral("--%1 takes a whole number from %2 to %3, not \"%4\"")
                     .arg(option)
                     .arg(lowest)
                     .arg(highest)
                     .arg(parser.value(option));
        return false;
    }
    *value = number;
    return true;
}

void listVoices(const EspeakSpeech &speech)
{
    QTextStream out(stdout);
    for (int voice = 1; voice <= speech.voiceCount(); ++voice) {
        out << voice << '\t' << speech.voiceNameAt(voice) << '\t' << speech.speedMinimum() << '-'
            << speech.speedMaximum() << '\t' << speech.pitchMinimum() << '-' << speech.pitchMaximum() << '\n';
    }
}

// Waits on events, not by polling, until the control is no longer speaking:
// the command ends once its text has been heard.
int waitUntilSpoken(EspeakSpeech &speech)
{
    QEventLoop loop;
    QObject::connect(&speech, &SpeechControl::stateChanged, &loop, [&] {
        if (speech.speakingState() != SpeechControl::Speaking)
            loop.quit();
    });
    if (speech.speakingState() == SpeechControl::Speaking)
        loop.exec();
    return speech.speakingState();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vocalia-say"));
    QCoreApplication::setApplicationVersion(QString::fromUtf16(buildinfo::Version));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Speaks a text aloud, or writes it to a WAV file."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("list-voices"),
         QStringLiteral("List the voices: number, name, speed range, pitch range.")},
        {QStringLiteral("voice"), QStringLiteral("Speak with voice number <N>."), QStringLiteral("N")},
        {QStringLiteral("speed"), QStringLiteral("Speak at <S> words per minute."), QStringLiteral("S")},
        {QStringLiteral("pitch"), QStringLiteral("Speak at pitch <P>."), QStringLiteral("P")},
        {QStringLiteral("wav"), QStringLiteral("Write a 16-bit mono WAV file instead of playing."),
         QStringLiteral("FILE")},
    });
    parser.addPositionalArgument(QStringLiteral("text"), QStringLiteral("The text to speak."),
                                 QStringLiteral("TEXT..."));
    parser.process(app);

    const bool toFile = parser.isSet(QStringLiteral("wav"));
    std::shared_ptr<AudioSink> sink;
    std::shared_ptr<WavFileSink> wav;
    if (toFile) {
        wav = std::make_shared<WavFileSink>(parser.value(QStringLiteral("wav")));
        sink = wav;
    } else {
        sink = std::make_shared<PulseAudioSink>(QStringLiteral("vocalia-say"));
    }
    EspeakSpeech speech(sink);
    if (speech.voiceCount() == 0)
        return failWith(QStringLiteral("the speech engine cannot start (is espeak-ng-data installed?)"));

    if (parser.isSet(QStringLiteral("list-voices"))) {
        listVoices(speech);
        return 0;
    }

    QString error;
    int value = 0;
    if (parser.isSet(QStringLiteral("voice"))) {
        if (!readNumber(parser, QStringLiteral("voice"), 1, speech.voiceCount(), &value, &error))
            return failWith(QStringLiteral("unknown voice number: %1; see --list-voices").arg(error));
        speech.selectVoice(value);
    }
    if (parser.isSet(QStringLiteral("speed"))) {
        if (!readNumber(parser, QStringLiteral("speed"), speech.speedMinimum(), speech.speedMaximum(), &value,
                        &error))
            return failWith(error);
        speech.setSpeechSpeed(value);
    }
    if (parser.isSet(QStringLiteral("pitch"))) {
        if (!readNumber(parser, QStringLiteral("pitch"), speech.pitchMinimum(), speech.pitchMaximum(), &value,
                        &error))
            return failWith(error);
        speech.setSpeechPitch(value);
    }

    const QString text = parser.positionalArguments().join(u' ');
    if (text.trimmed().isEmpty())
        return failWith(QStringLiteral("no text to speak"));

    if (!speech.speakText(text))
        return failWith(QStringLiteral("the speech engine cannot speak"));
    if (waitUntilSpoken(speech) == SpeechControl::Failed) {
        const QString reason = sink->errorString();
        return failWith(toFile ? reason : QStringLiteral("cannot play audio: %1").arg(reason));
    }
    if (wav && !wav->close())
        return failWith(wav->errorString());
    return 0;
}
