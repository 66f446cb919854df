#include "clientwindow.h"

#include <QTextCursor>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <xcb/xcb.h>

namespace vocalia::clients {

namespace {

const QString SafetyNotice =
    QStringLiteral("Never give out your password or credit card number in an instant message conversation.");

} // namespace

void setWindowClass(QWidget *window, const QString &windowClass)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    // WM_CLASS holds the instance name and the class name, each NUL-ended.
    const QByteArray name = windowClass.toLatin1();
    const QByteArray value = name + '\0' + name + '\0';
    xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                        XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<uint32_t>(value.size()),
                        value.constData());
    xcb_flush(x11->connection());
}

ClientWindow::ClientWindow(Form form, const QString &windowClass, const QString &title, Layout layout)
    : m_form(form), m_log(new QPlainTextEdit(this)), m_compose(new QLineEdit(this))
{
    setWindowTitle(title);
    m_log->setReadOnly(true);
    // Long lines unwrapped: laying out megabytes of text would stall the client.
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *send = new QPushButton(QStringLiteral("Send"), this);
    m_layout = new QVBoxLayout(this);
    if (layout == Layout::TypingLineFirst) {
        // First among the window's children too, which is the order others
        // see them in.
        m_compose->lower();
        m_layout->addWidget(m_compose);
        m_layout->addWidget(m_log, 1);
    } else {
        m_layout->addWidget(m_log, 1);
        m_layout->addWidget(m_compose);
    }
    m_layout->addWidget(send);
    resize(420, 300);
    setWindowClass(this, windowClass);
    if (m_form == Form::Msn)
        m_lines << SafetyNotice + QStringLiteral("\r\n\r\n\r\n");
    m_log->setPlainText(render());
}

void ClientWindow::say(const QString &from, const QString &text)
{
    if (m_form == Form::Msn)
        showLine(from + QStringLiteral(" says:\r\n") + text + QStringLiteral("\r\n"));
    else
        showLine(QStringLiteral("<B><FONT COLOR=\"#ff0000\">") + from + QStringLiteral("</FONT></B>: ") +
                 text);
}

void ClientWindow::showLine(const QString &line)
{
    m_lines << line;
    m_log->setPlainText(render());
}

void ClientWindow::insertLine(const QString &text)
{
    auto *line = new QLabel(text, this);
    m_layout->insertWidget(0, line);
    line->lower();
    line->show();
}

void ClientWindow::clear()
{
    m_lines.clear();
    if (m_form == Form::Msn)
        m_lines << SafetyNotice + QStringLiteral("\r\n\r\n\r\n");
    m_log->setPlainText(render());
}

void ClientWindow::setRawText(const QString &text)
{
    m_lines.clear();
    m_log->setPlainText(text);
}

void ClientWindow::appendRawText(const QString &text)
{
    m_lines.clear();
    QTextCursor end(m_log->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
}

QString ClientWindow::render() const
{
    switch (m_form) {
    case Form::AolMessage:
        return QStringLiteral("<HTML><BODY BGCOLOR=\"#ffffff\"><FONT FACE=\"Arial\" SIZE=2>") +
               m_lines.join(QStringLiteral("<BR>")) + QStringLiteral("</FONT></BODY></HTML>");
    case Form::AolChat:
        return QStringLiteral("<HTML><BODY BGCOLOR=\"#ffffff\">") + m_lines.join(QStringLiteral("<BR>")) +
               QStringLiteral("</BODY></HTML>");
    case Form::Msn:
        return m_lines.join(QString());
    }
    return QString();
}

} // namespace vocalia::clients
