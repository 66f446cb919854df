#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <memory>

class QPushButton;
class QToolButton;

namespace vocalia {

class SpeechControl;

// "Edit / Add Entry": one dictionary entry typed or changed. OK and Next
// hand the typed entry out through entryWritten; what becomes of it is the
// editor's business. Its speaker button speaks the box being edited
// unchanged, through a speech control of its own.
class EntryDialog : public QDialog
{
    Q_OBJECT
public:
    using SpeechFactory = std::function<std::unique_ptr<SpeechControl>()>;

    // Adding allows Next, to type one entry after the other; changing shows
    // the entry in the boxes and closes with OK.
    enum class Mode { Add, Change };

    explicit EntryDialog(SpeechFactory speechFactory, QWidget *parent = nullptr);
    ~EntryDialog() override;

    Mode mode() const { return m_mode; }
    // Set before the dialog is shown.
    void setMode(Mode mode) { m_mode = mode; }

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

Q_SIGNALS:
    void entryWritten(const QString &word, const QString &translation);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Mode m_mode = Mode::Add;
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
