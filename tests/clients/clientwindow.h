#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace vocalia::clients {

// Gives a window its own X class (WM_CLASS), as the real clients' windows
// have one per kind; Qt would give every window of a process the same one.
// Call before the window is shown.
void SetWindowClass(QWidget *window, const QString &windowClass);

// A conversation window of an imitation client: the conversation on top as
// the client's control holds it (HTML for the AOL client, plain text with
// CR LF line ends for the MSN one), a line to type in below.
class ClientWindow : public QWidget
{
public:
    enum class Form { AolMessage, AolChat, Msn };

    ClientWindow(Form form, const QString &windowClass, const QString &title);

    void Say(const QString &from, const QString &text);
    void Show(const QString &line);
    void Clear();
    // The whole conversation text, exactly as given.
    void SetRawText(const QString &text);
    QString ConversationText() const { return m_log->toPlainText(); }

private:
    QString render() const;

    Form m_form;
    QStringList m_lines;
    QPlainTextEdit *m_log;
    QLineEdit *m_compose;
};

} // namespace vocalia::clients
