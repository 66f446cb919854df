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
// textWindowOpen; closing it for any reason stores its state, asks running
// waits and readings to stop and clears textWindowOpen. It deletes itself
// when closed.
class TextWindow : public QWidget
{
    Q_OBJECT
public:
    TextWindow(SettingsStore &store, RunState &state, QWidget *parent = nullptr);

    // Replaces the whole text and shows it at once.
    void setText(const QString &text);
    QString text() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void layOutControls();
    void storeSettings();
    void keepFrameOnScreen();
    void setTextFont(const QString &family);
    void setTextFontSize(int size);

    SettingsStore &m_store;
    RunState &m_state;
    QPlainTextEdit *m_text;
    QWidget *m_fontBar;
    QComboBox *m_fontBox;
    QScrollBar *m_fontSizeBar;
    QLabel *m_fontSizeLabel;
    NormalGeometry *m_normalGeometry = nullptr;
    bool m_settingsStored = false;
    bool m_shown = false;
};

} // namespace vocalia
