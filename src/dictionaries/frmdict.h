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
}

namespace vocalia::dictionaries {

class frmTrans;

// "Edit / Add Entry": one dictionary entry typed or changed. It writes
// straight into the editor's table and sorts it; the editor writes the file
// once the dialog has closed. Its speaker button speaks the box being edited
// unchanged, through a speech control of its own.
class frmDict : public QDialog
{
    Q_OBJECT
public:
    using SpeechFactory = std::function<std::unique_ptr<SpeechControl>()>;

    frmDict(frmTrans &editor, SpeechFactory speechFactory, QWidget *parent = nullptr);
    ~frmDict() override;

    // Set by the editor before the dialog is shown: 0 adds an entry, 1
    // changes one; Row is the editor's table row the dialog writes.
    uint8_t Mode = 0;
    int32_t Row = 0;

    QLineEdit *txtW() const { return m_txtW; }
    QLineEdit *txtT() const { return m_txtT; }
    QPushButton *cmdNext() const { return m_cmdNext; }
    QPushButton *cmdOK() const { return m_cmdOK; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }
    QToolButton *TS() const { return m_ts; }
    // The box last focused or edited; null until one has been.
    QLineEdit *CurrentBox() const { return m_currentBox; }
    // The preview's speech control; null until the speaker was first used.
    SpeechControl *speech() const { return m_speech.get(); }

    void cmdOK_Click();
    void cmdNext_Click();
    void cmdCancel_Click();
    // Speaks the current box and waits for the speech to end while the
    // dialog goes on handling events.
    void TS_Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void writeEntry();

    frmTrans &m_editor;
    SpeechFactory m_speechFactory;
    std::unique_ptr<SpeechControl> m_speech;
    QLineEdit *m_txtW;
    QLineEdit *m_txtT;
    QPushButton *m_cmdNext;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;
    QToolButton *m_ts;
    QPointer<QLineEdit> m_currentBox;
};

} // namespace vocalia::dictionaries
