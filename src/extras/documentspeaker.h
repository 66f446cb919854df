#pragma once

#include <QFile>
#include <QObject>
#include <QString>

#include <memory>

namespace vocalia {
struct RunState;
class SpeechQueue;
class UserPrompts;
} // namespace vocalia

namespace vocalia::extras {

class CommaFieldReader;
class TextWindowWriter;

// Speak Document: a text document read aloud field by field, each field
// shown in the text window and queued once the queue is done with the one
// before (spoken to its end or to the speaking bound). Stop ends the
// reading before the next field.
class DocumentSpeaker : public QObject
{
    Q_OBJECT
public:
    DocumentSpeaker(RunState &state, UserPrompts &prompts, SpeechQueue &queue, TextWindowWriter &textWindow,
                    QObject *parent = nullptr);
    ~DocumentSpeaker() override;

    // menuOpen: asks for a document, then reads it aloud.
    void speakDocument();
    // Starts reading the document at path aloud; the fields follow one
    // another from the event loop. A file that cannot be opened or read
    // ends the reading silently; one that is not text at all is refused
    // with a message, as speaking its bytes would be noise. A reading still
    // going on ends first.
    void speakFile(const QString &path);
    // A document is being read.
    bool isReading() const { return m_reader != nullptr; }

    // The open-file dialog's one filter.
    static QString documentFilter() { return QStringLiteral("Text Document (*.txt)"); }

Q_SIGNALS:
    // The reading has ended: at the end of the document, by Stop, by a
    // close or by a failing read.
    void finished();

private:
    void speakNextField();
    void finish();

    RunState &m_state;
    UserPrompts &m_prompts;
    SpeechQueue &m_queue;
    TextWindowWriter &m_textWindow;
    QFile m_file;
    std::unique_ptr<CommaFieldReader> m_reader;
    // Told apart so that a continuation of an earlier reading is ignored.
    quint64 m_reading = 0;
};

} // namespace vocalia::extras
