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

QString QtClipboard::Text() const
{
    QClipboard *clipboard = systemClipboard();
    return clipboard ? clipboard->text(QClipboard::Clipboard) : QString();
}

void QtClipboard::Clear()
{
    if (QClipboard *clipboard = systemClipboard())
        clipboard->clear(QClipboard::Clipboard);
}

} // namespace vocalia
