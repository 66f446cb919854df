#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

namespace vocalia::clients {

// Gives a window its own X class (WM_CLASS), as the real clients' windows
// have one per kind; Qt would give every window of a process the same one.
// Call before the window is shown.
void setWindowClass(QWidget *window, const QString &windowClass);

// A conversation window of an imitation client: the conversation on top as
// the client's control holds it (HTML for the AOL client, plain text with
// CR LF line ends for the MSN one), a line to type in below (or above).
class ClientWindow : public QWidget
{
public:
    enum class Form { AolMessage, AolChat, Msn };
    enum class Layout { ConversationFirst, TypingLineFirst };

    ClientWindow(Form form, const QString &windowClass, const QString &title,
                 Layout layout = Layout::ConversationFirst);

    void say(const QString &from, const QString &text);
    void showLine(const QString &line);
    void clear();
    // The whole conversation text, exactly as given.
    void setRawText(const QString &text);
    // Adds text at the end of what the window shows, as it stands.
    void appendRawText(const QString &text);
    // Text in the line typed into.
    void type(const QString &text) { m_compose->setText(text); }
    // A line shown above everything else, the first of the window's
    // controls from now on.
    void insertLine(const QString &text);
    QString conversationText() const { return m_log->toPlainText(); }

private:
    QString render() const;

    Form m_form;
    QStringList m_lines;
    QPlainTextEdit *m_log;
    QLineEdit *m_compose;
    QVBoxLayout *m_layout = nullptr;
};

} // namespace vocalia::clients
