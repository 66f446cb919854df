#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

class QPushButton;
class QToolButton;

namespace vocalia {

class SpeechControl;

class DictionaryEditor;

// "Edit / Add Entry": one dictionary entry typed or changed. It writes
// straight into the editor's table and sorts it; the editor writes the file
// once the dialog has closed. Its speaker button speaks the box being edited
// unchanged, through a speech control of its own.
class EntryDialog : public QDialog
{
    Q_OBJECT
public:
    using SpeechFactory = std::function<std::unique_ptr<SpeechControl>()>;

    EntryDialog(DictionaryEditor &editor, SpeechFactory speechFactory, QWidget *parent = nullptr);
    ~EntryDialog() override;

    // Set by the editor before the dialog is shown: 0 adds an entry, 1
    // changes one; Row is the editor's table row the dialog writes.
    uint8_t Mode = 0;
    int32_t Row = 0;

    QLineEdit *wordBox() const { return m_wordBox; }
    QLineEdit *translationBox() const { return m_translationBox; }
    QPushButton *nextButton() const { return m_nextButton; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QToolButton *speakButton() const { return m_speakButton; }
    // The box last focused or edited; null until one has been.
    QLineEdit *currentBox() const { return m_currentBox; }
    // The preview's speech control; null until the speaker was first used.
    SpeechControl *speech() const { return m_speech.get(); }

    void acceptEntry();
    void nextEntry();
    // Speaks the current box and waits for the speech to end while the
    // dialog goes on handling events.
    void speakCurrentBox();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void writeEntry();

    DictionaryEditor &m_editor;
    SpeechFactory m_speechFactory;
    std::unique_ptr<SpeechControl> m_speech;
    QLineEdit *m_wordBox;
    QLineEdit *m_translationBox;
    QPushButton *m_nextButton;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
    QToolButton *m_speakButton;
    QPointer<QLineEdit> m_currentBox;
};

} // namespace vocalia
