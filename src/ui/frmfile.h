#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QScrollBar;

namespace vocalia {

class NormalGeometry;
class SettingsStore;
struct RunState;

// The text window: shows in large type what is being spoken. It remembers
// its size, place, font and font size. Creating it (shown or not) sets
// TextWindowOpen; closing it for any reason stores its state, asks running
// waits and readings to stop and clears TextWindowOpen. It deletes itself
// when closed.
class FrmFile : public QWidget
{
    Q_OBJECT
public:
    FrmFile(SettingsStore &store, RunState &state, QWidget *parent = nullptr);

    // Replaces the whole text and shows it at once.
    void SetText(const QString &text);
    QString Text() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    void keepFrameOnScreen();
    void ComboF_Click(const QString &family);
    void HScroll1_Change(int size);

    SettingsStore &m_store;
    RunState &m_state;
    QPlainTextEdit *m_txtWords;
    QWidget *m_Frame1;
    QComboBox *m_ComboF;
    QScrollBar *m_HScroll1;
    QLabel *m_lblSize;
    NormalGeometry *m_normalGeometry = nullptr;
    bool m_unloaded = false;
    bool m_shown = false;
};

} // namespace vocalia
