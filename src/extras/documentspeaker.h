#pragma once

#include <QString>

namespace vocalia {
struct RunState;
class SpeakRoutine;
class UserPrompts;
} // namespace vocalia

namespace vocalia::extras {

class TextWindowWriter;

// Speak Document: a text document read aloud field by field, each field
// shown in the text window and spoken to its end (or the speak wait's
// bound) before the next is read. Stop ends the reading before the next
// field.
class DocumentSpeaker
{
public:
    DocumentSpeaker(RunState &state, UserPrompts &prompts, SpeakRoutine &speaker,
                    TextWindowWriter &textWindow);

    // menuOpen: asks for a document, then reads it aloud.
    void speakDocument();
    // Reads the document at path aloud. A file that cannot be opened or
    // read ends the reading silently; one that is not text at all is
    // refused with a message, as speaking its bytes would be noise.
    void speakFile(const QString &path);

    // The open-file dialog's one filter.
    static QString documentFilter() { return QStringLiteral("Text Document (*.txt)"); }

private:
    RunState &m_state;
    UserPrompts &m_prompts;
    SpeakRoutine &m_speaker;
    TextWindowWriter &m_textWindow;
};

} // namespace vocalia::extras
