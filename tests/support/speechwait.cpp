#include "support/speechwait.h"

#include <QEventLoop>
#include <QTimer>

namespace vocalia {

int waitWhileSpeaking(SpeechControl &speech, std::chrono::milliseconds timeout)
{
    if (speech.SpeakingState() != SpeechControl::Speaking)
        return speech.SpeakingState();
    QEventLoop loop;
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    QObject::connect(&speech, &SpeechControl::stateChanged, &loop, [&] {
        if (speech.SpeakingState() != SpeechControl::Speaking)
            loop.quit();
    });
    loop.exec();
    return speech.SpeakingState();
}

} // namespace vocalia
