#pragma once

#include "base/clipboard.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

struct xcb_connection_t;
class QSocketNotifier;

namespace vocalia {

// The X server's clipboard watched on a connection of its own, told of
// each new holder by XFixes: the clipboard of a Wayland session that runs
// Xwayland (GNOME passes every copy to it) while the program's own windows
// are Wayland's, whose clipboard shows only the copies made while they have
// the focus.
//
// As WaylandClipboard: each copy is read once in the background (large
// ones in pieces, as X11 hands them over), text() answers the text read
// last, a holder that hands nothing over for StallMs is said once and asked
// again every QuietSeconds, a copy over MaxBytes is cut and said, a copy
// without text reads empty.
class X11ClipboardWatch : public QObject, public Clipboard
{
    Q_OBJECT
public:
    static constexpr qsizetype MaxBytes = 32 * 1024 * 1024;
    static constexpr int StallMs = 2000;
    static constexpr int QuietSeconds = 10;

    // On $DISPLAY (or the display given); nothing when no X server answers
    // there or it has no XFixes.
    static std::unique_ptr<X11ClipboardWatch> connect(const QByteArray &display = QByteArray());
    ~X11ClipboardWatch() override;
    X11ClipboardWatch(const X11ClipboardWatch &) = delete;
    X11ClipboardWatch &operator=(const X11ClipboardWatch &) = delete;

    QString text() const override { return m_text; }
    void clear() override;
    bool watchChanges(std::function<void()> changed) override;

    bool connected() const;

private:
    X11ClipboardWatch() = default;
    bool setUp(const QByteArray &display);
    void readEvents();
    void handleEvent(const void *event);
    void ask(std::uint32_t target, std::uint32_t time);
    void takeAnswer(std::uint32_t property);
    void chooseTarget(const void *targetsReply);
    void takePiece();
    void finish(bool cut);
    void stalled();
    void setText(const QString &text);

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_window = 0;
    std::uint8_t m_xfixesEvent = 0;
    std::uint32_t m_clipboard = 0;
    std::uint32_t m_targets = 0;
    std::uint32_t m_utf8 = 0;
    // The text targets, the best first.
    std::vector<std::uint32_t> m_textTargets;
    std::uint32_t m_incr = 0;
    std::uint32_t m_property = 0;
    QSocketNotifier *m_notifier = nullptr;
    // The read under way: the type asked for, whether it comes in pieces,
    // and what has come.
    std::uint32_t m_asked = 0;
    bool m_inPieces = false;
    bool m_reading = false;
    QByteArray m_bytes;
    QTimer m_stall;
    QTimer m_askAgain;
    bool m_stallSaid = false;
    bool m_lostSaid = false;
    QString m_text;
    std::function<void()> m_changed;
};

} // namespace vocalia
