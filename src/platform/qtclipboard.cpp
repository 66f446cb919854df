#include "platform/qtclipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vocalia {

namespace {

// Without a GUI application there is no clipboard to read: it then reads as
// holding no text.
QClipboard *systemClipboard()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                         : nullptr;
}

} // namespace

QtClipboard::QtClipboard()
{
    if (QClipboard *clipboard = systemClipboard()) {
        m_changed = QObject::connect(clipboard, &QClipboard::changed, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                m_text.reset();
        });
    }
}

QtClipboard::~QtClipboard()
{
    QObject::disconnect(m_changed);
}

QString QtClipboard::Text() const
{
    QClipboard *clipboard = systemClipboard();
    if (!clipboard)
        return QString();
    // Without the change reports nothing read can be trusted to stay.
    if (!m_changed)
        return clipboard->text(QClipboard::Clipboard);
    if (!m_text)
        m_text = clipboard->text(QClipboard::Clipboard);
    return *m_text;
}

void QtClipboard::Clear()
{
    m_text.reset();
    if (QClipboard *clipboard = systemClipboard())
        clipboard->clear(QClipboard::Clipboard);
}

} // namespace vocalia
