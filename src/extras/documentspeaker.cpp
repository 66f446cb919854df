/*
 * Reads a text file aloud one field at a time, each field's speech setting off the next. speakFile
 * opens and checks the file, then speakNextField shows a field and queues it with a callback that
 * comes back for the next one or calls finish. The reading number ties callbacks to their own
 * reading.
 */
#include "extras/documentspeaker.h"

#include "base/runstate.h"
#include "base/userprompts.h"
#include "extras/commafieldreader.h"
#include "extras/textwindowwriter.h"
#include "speech/speechqueue.h"

#include <QFileInfo>
#include <QPointer>

namespace vocalia::extras {

namespace {

// A text document holds no NUL byte near its start; a program, a picture or
// an archive nearly always does.
bool looksBinary(QFile &file)
{
    // Peeking leaves the read position alone, so the reader still starts at the first byte. UTF-16
    // text with plain ASCII letters holds NUL bytes and counts as binary too.
    const QByteArray start = file.peek(4096);
    return start.contains('\0');
}

} // namespace

DocumentSpeaker::DocumentSpeaker(RunState &state, UserPrompts &prompts, SpeechQueue &queue,
                                 TextWindowWriter &textWindow, QObject *parent)
    : QObject(parent), m_state(state), m_prompts(prompts), m_queue(queue), m_textWindow(textWindow)
{
}

DocumentSpeaker::~DocumentSpeaker() = default;

void DocumentSpeaker::speakDocument()
{
    const QString path = m_prompts.askFileToOpen(QStringLiteral("Speak Document"), documentFilter());
    if (path.isEmpty())
        return;
    speakFile(path);
}

void DocumentSpeaker::speakFile(const QString &path)
{
    if (isReading())
        finish();
    // A Stop left over from earlier speech would otherwise end this reading before its first
    // field.
    m_state.stopRequested = false;
    // Only a plain file: a pipe or a device could block the reading forever.
    if (!QFileInfo(path).isFile())
        return;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return;
    if (looksBinary(m_file)) {
        m_file.close();
        m_prompts.showMessage(QStringLiteral("%1 is not a text document, so it cannot be read aloud.")
                                  .arg(QFileInfo(path).fileName()),
                              UserPrompts::Icon::Critical);
        return;
    }
    m_reader = std::make_unique<CommaFieldReader>(m_file);
    ++m_reading;
    speakNextField();
}

void DocumentSpeaker::speakNextField()
{
    if (m_reader->atEnd() || m_state.stopRequested || m_state.mainClosing) {
        finish();
        return;
    }
    const QString field = m_reader->nextField();
    if (m_reader->hasError()) {
        finish();
        return;
    }
    m_textWindow.writeWords(field);
    // If reading 1 is finished and another started, m_reading is 3, so a late callback holding 1
    // does nothing.
    m_queue.enqueue(plainUtterance(field), [self = QPointer(this), reading = m_reading](bool stopped) {
        if (!self || reading != self->m_reading)
            return;
        if (stopped)
            self->finish();
        else
            self->speakNextField();
    });
}

void DocumentSpeaker::finish()
{
    ++m_reading;
    // The reader refers to m_file, so it goes first. The signal comes last, when isReading() is
    // already false and a slot can start another document.
    m_reader.reset();
    m_file.close();
    Q_EMIT finished();
}

} // namespace vocalia::extras
