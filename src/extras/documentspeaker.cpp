#include "extras/documentspeaker.h"

#include "base/runstate.h"
#include "base/userprompts.h"
#include "extras/commafieldreader.h"
#include "extras/textwindowwriter.h"
#include "speech/speakroutine.h"

#include <QFile>
#include <QFileInfo>

namespace vocalia::extras {

namespace {

// A text document holds no NUL byte near its start; a program, a picture or
// an archive nearly always does.
bool looksBinary(QFile &file)
{
    const QByteArray start = file.peek(4096);
    return start.contains('\0');
}

} // namespace

DocumentSpeaker::DocumentSpeaker(RunState &state, UserPrompts &prompts, SpeakRoutine &speaker,
                                 TextWindowWriter &textWindow)
    : m_state(state), m_prompts(prompts), m_speaker(speaker), m_textWindow(textWindow)
{
}

void DocumentSpeaker::speakDocument()
{
    const QString path = m_prompts.askFileToOpen(QStringLiteral("Speak Document"), documentFilter());
    if (path.isEmpty())
        return;
    speakFile(path);
}

void DocumentSpeaker::speakFile(const QString &path)
{
    m_state.stopRequested = false;
    // Only a plain file: a pipe or a device could block the reading forever.
    if (!QFileInfo(path).isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (looksBinary(file)) {
        m_prompts.showMessage(QStringLiteral("%1 is not a text document, so it cannot be read aloud.")
                                  .arg(QFileInfo(path).fileName()),
                              UserPrompts::Icon::Critical);
        return;
    }

    CommaFieldReader reader(file);
    while (!reader.atEnd() && !m_state.stopRequested && !m_state.mainClosing) {
        const QString field = reader.nextField();
        if (reader.hasError())
            break;
        m_textWindow.writeWords(field);
        m_speaker.speakOut(field, true);
    }
}

} // namespace vocalia::extras
