#pragma once

#include "monitor/clipboard.h"

#include <QMetaObject>

#include <optional>

namespace vocalia {

// The desktop's clipboard through Qt; needs a QGuiApplication.
//
// The clipboard source reads the text on every poll tick. Reading it means a
// round trip to the window system, and on X11 one to the program that owns
// the clipboard, which wakes up to answer. So the text read is kept until Qt
// reports a change of the clipboard (on X11 through the XFixes selection
// events), and only then read again.
class QtClipboard : public Clipboard
{
public:
    QtClipboard();
    ~QtClipboard() override;
    QtClipboard(const QtClipboard &) = delete;
    QtClipboard &operator=(const QtClipboard &) = delete;

    QString Text() const override;
    void Clear() override;

private:
    QMetaObject::Connection m_changed;
    mutable std::optional<QString> m_text;
};

} // namespace vocalia
