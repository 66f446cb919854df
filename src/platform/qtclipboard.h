#pragma once

#include "base/clipboard.h"

#include <QDeadlineTimer>
#include <QMetaObject>

#include <functional>
#include <optional>

namespace vocalia {

// The desktop's clipboard through Qt; needs a QGuiApplication.
//
// The clipboard source reads the text on every poll tick. Reading it means a
// round trip to the window system, and on X11 one to the program that owns
// the clipboard, which wakes up to answer. So the text read is kept until Qt
// reports a change of the clipboard (on X11 through the XFixes selection
// events), and only then read again.
//
// Qt gives a program that holds the clipboard and never answers five seconds
// for each of the three questions it asks, the whole program frozen
// meanwhile. So where a quick check of the holder is to be had (X11), the
// holder is asked that first; one that does not answer leaves the clipboard
// reading empty, is said once in the log, and is checked again only after
// QuietSeconds or another copy.
class QtClipboard : public Clipboard
{
public:
    // holderAnswers: whether the program holding the clipboard answers (or
    // nobody holds it); without it the holder is trusted to answer.
    explicit QtClipboard(std::function<bool()> holderAnswers = {});
    ~QtClipboard() override;
    QtClipboard(const QtClipboard &) = delete;
    QtClipboard &operator=(const QtClipboard &) = delete;

    QString text() const override;
    void clear() override;
    bool watchChanges(std::function<void()> changed) override;
    QString limitation() const override { return m_limitation; }
    // Where Qt's clipboard sees copies only while the program has the focus.
    void setLimitation(const QString &why) { m_limitation = why; }

    static constexpr int QuietSeconds = 10;

private:
    QString fetch() const;

    std::function<bool()> m_holderAnswers;
    QString m_limitation;
    std::function<void()> m_changedHandler;
    QMetaObject::Connection m_changed;
    // What was read, and when a holder that did not answer is asked again;
    // reading the clipboard changes nothing the interface shows.
    mutable std::optional<QString> m_text;
    mutable std::optional<QDeadlineTimer> m_askAgain;
};

} // namespace vocalia
