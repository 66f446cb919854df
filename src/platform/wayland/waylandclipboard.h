#pragma once

#include "base/clipboard.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_data_control_manager_v1;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_offer_v1;
class QSocketNotifier;

namespace vocalia {

class PipeTransfer;

// The clipboard of a Wayland compositor that offers the data-control
// protocol (KWin, sway and the other wlroots compositors), watched on a
// connection of its own: every copy is seen, whichever program has the
// focus, not only while this program's window has it as with Qt's own
// Wayland clipboard.
//
// Each new selection is read once, in the background: the text read is what
// text() answers until the next copy, and the change handler is called when
// it has arrived. The event loop never waits for the program holding the
// clipboard: one that writes nothing for StallMs is said once in the log
// and leaves the clipboard reading empty (it is asked again every
// QuietSeconds while its copy stays); a copy over MaxBytes is read up to
// there and said to be cut; a copy without text reads empty.
class WaylandClipboard : public QObject, public Clipboard
{
    Q_OBJECT
public:
    static constexpr qsizetype MaxBytes = 32 * 1024 * 1024;
    static constexpr int StallMs = 2000;
    static constexpr int QuietSeconds = 10;

    // On $WAYLAND_DISPLAY (or the display given); nothing when no compositor
    // answers there or it offers no data-control, with why in *whyNot.
    static std::unique_ptr<WaylandClipboard> connect(const QByteArray &display = QByteArray(),
                                                     QString *whyNot = nullptr);
    ~WaylandClipboard() override;
    WaylandClipboard(const WaylandClipboard &) = delete;
    WaylandClipboard &operator=(const WaylandClipboard &) = delete;

    QString text() const override { return m_text; }
    void clear() override;
    bool watchChanges(std::function<void()> changed) override;

    // Whether the compositor is still there to be read.
    bool connected() const;

private:
    struct Offer;
    struct Listeners;
    friend struct Listeners;

    explicit WaylandClipboard(wl_display *display);
    bool bind(QString *whyNot);
    void dispatch();
    void flush();
    void takeSelection(Offer *offer);
    void readSelection();
    void transferEnded(int end);
    void setText(const QString &text);
    void lost(const QString &why);

    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    wl_seat *m_seat = nullptr;
    zwlr_data_control_manager_v1 *m_manager = nullptr;
    zwlr_data_control_device_v1 *m_device = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    // The offer now the selection, and the transfer reading it.
    Offer *m_selection = nullptr;
    // The offer announced last, until the selection event names it.
    Offer *m_incoming = nullptr;
    PipeTransfer *m_transfer = nullptr;
    QTimer m_askAgain;
    bool m_stallSaid = false;
    QString m_text;
    std::function<void()> m_changed;
};

} // namespace vocalia
