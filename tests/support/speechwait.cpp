#include "support/speechwait.h"

#include <QEventLoop>
#include <QTimer>

namespace vocalia {

int waitWhileSpeaking(SpeechControl &speech, std::chrono::milliseconds timeout)
{
    if (speech.speakingState() != SpeechControl::Speaking)
        return speech.speakingState();
    QEventLoop loop;
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    QObject::connect(&speech, &SpeechControl::stateChanged, &loop, [&] {
        if (speech.speakingState() != SpeechControl::Speaking)
            loop.quit();
    });
    loop.exec();
    return speech.speakingState();
}

} // namespace vocalia
