#include "platform/wayland/waylandclipboard.h"

#include "base/logcategories.h"
#include "base/transcript.h"
#include "platform/wayland/pipetransfer.h"

#include <QSocketNotifier>

#include "wlr-data-control-unstable-v1-client-protocol.h"
#include <wayland-client.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vocalia {

namespace {

// The types a text is offered in, the best first; the X11 names are those
// Xwayland's programs offer.
struct TextType
{
    const char *mime;
    bool latin1;
};
constexpr TextType TextTypes[] = {
    {"text/plain;charset=utf-8", false},
    {"UTF8_STRING", false},
    {"text/plain", false},
    {"STRING", true},
    {"TEXT", false},
};

void note(const QString &text)
{
    qCWarning(logging::clipboard, "%s", qPrintable(text));
    Transcript::instance().note(text);
}

} // namespace

// One offer of the compositor's: the types it can be had in.
struct WaylandClipboard::Offer
{
    zwlr_data_control_offer_v1 *proxy = nullptr;
    QStringList types;

    ~Offer() { zwlr_data_control_offer_v1_destroy(proxy); }
};

struct WaylandClipboard::Listeners
{
    static void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
    {
        auto *self = static_cast<WaylandClipboard *>(data);
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->m_seat) {
            self->m_seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0 &&
                   !self->m_manager) {
            // Version 1: the clipboard only, no primary selection.
            self->m_manager = static_cast<zwlr_data_control_manager_v1 *>(
                wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
        }
    }
    static void globalRemove(void *, wl_registry *, uint32_t) {}

    static void offerType(void *data, zwlr_data_control_offer_v1 *, const char *mimeType)
    {
        static_cast<Offer *>(data)->types.append(QString::fromUtf8(mimeType));
    }

    static void dataOffer(void *data, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *proxy)
    {
        auto *self = static_cast<WaylandClipboard *>(data);
        // Its types follow; the selection event then names it.
        delete self->m_incoming;
        self->m_incoming = new Offer{proxy, {}};
        static const zwlr_data_control_offer_v1_listener listener{&Listeners::offerType};
        zwlr_data_control_offer_v1_add_listener(proxy, &listener, self->m_incoming);
    }

    static void selection(void *data, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *proxy)
    {
        auto *self = static_cast<WaylandClipboard *>(data);
        // The copy already read, named again: it is not read twice.
        if (proxy && self->m_selection && self->m_selection->proxy == proxy)
            return;
        Offer *offer = nullptr;
        if (proxy && self->m_incoming && self->m_incoming->proxy == proxy)
            offer = std::exchange(self->m_incoming, nullptr);
        else if (proxy)
            zwlr_data_control_offer_v1_destroy(proxy); // never announced: nothing known of it
        self->takeSelection(offer);
    }

    static void finished(void *data, zwlr_data_control_device_v1 *device)
    {
        auto *self = static_cast<WaylandClipboard *>(data);
        zwlr_data_control_device_v1_destroy(device);
        self->m_device = nullptr;
        self->lost(QStringLiteral("The compositor has taken the clipboard's seat away: copies are no "
                                  "longer read."));
    }
};

std::unique_ptr<WaylandClipboard> WaylandClipboard::connect(const QByteArray &display, QString *whyNot)
{
    wl_display *connection = wl_display_connect(display.isEmpty() ? nullptr : display.constData());
    if (!connection) {
        if (whyNot)
            *whyNot = QStringLiteral("no Wayland compositor answers");
        return nullptr;
    }
    std::unique_ptr<WaylandClipboard> clipboard(new WaylandClipboard(connection));
    if (!clipboard->bind(whyNot))
        return nullptr;
    return clipboard;
}

WaylandClipboard::WaylandClipboard(wl_display *display) : m_display(display)
{
    m_askAgain.setSingleShot(true);
    QObject::connect(&m_askAgain, &QTimer::timeout, this, [this] {
        if (m_selection && !m_transfer)
            readSelection();
    });
}

bool WaylandClipboard::bind(QString *whyNot)
{
    static const wl_registry_listener registryListener{&Listeners::global, &Listeners::globalRemove};
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &registryListener, this);
    if (wl_display_roundtrip(m_display) < 0 || !m_manager || !m_seat) {
        if (whyNot)
            *whyNot = m_manager ? QStringLiteral("the compositor has no seat")
                                : QStringLiteral("the compositor does not let programs watch the clipboard "
                                                 "(it offers no data-control protocol)");
        return false;
    }
    static const zwlr_data_control_device_v1_listener deviceListener{
        &Listeners::dataOffer, &Listeners::selection, &Listeners::finished, nullptr};
    m_device = zwlr_data_control_manager_v1_get_data_device(m_manager, m_seat);
    zwlr_data_control_device_v1_add_listener(m_device, &deviceListener, this);
    m_notifier = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, this);
    QObject::connect(m_notifier, &QSocketNotifier::activated, this, &WaylandClipboard::dispatch);
    flush();
    qCDebug(logging::clipboard, "the clipboard is watched through the compositor's data-control protocol");
    return true;
}

WaylandClipboard::~WaylandClipboard()
{
    delete m_transfer;
    delete m_selection;
    delete m_incoming;
    if (m_device)
        zwlr_data_control_device_v1_destroy(m_device);
    if (m_manager)
        zwlr_data_control_manager_v1_destroy(m_manager);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_registry)
        wl_registry_destroy(m_registry);
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

bool WaylandClipboard::connected() const
{
    return m_device && wl_display_get_error(m_display) == 0;
}

bool WaylandClipboard::watchChanges(std::function<void()> changed)
{
    m_changed = std::move(changed);
    return true;
}

void WaylandClipboard::dispatch()
{
    // Reads what has come without waiting for more, then hands it out.
    while (wl_display_prepare_read(m_display) != 0) {
        if (wl_display_dispatch_pending(m_display) < 0) {
            flush();
            return;
        }
    }
    if (wl_display_read_events(m_display) == 0)
        wl_display_dispatch_pending(m_display);
    flush();
}

void WaylandClipboard::flush()
{
    wl_display_flush(m_display);
    if (const int error = wl_display_get_error(m_display); error != 0 && m_notifier->isEnabled())
        lost(QStringLiteral("The compositor can no longer be reached (%1): copies are no longer read.")
                 .arg(QString::fromLocal8Bit(std::strerror(error))));
}

void WaylandClipboard::lost(const QString &why)
{
    if (m_notifier)
        m_notifier->setEnabled(false);
    note(why);
}

void WaylandClipboard::takeSelection(Offer *offer)
{
    delete std::exchange(m_transfer, nullptr);
    delete std::exchange(m_selection, offer);
    m_askAgain.stop();
    m_stallSaid = false;
    if (!offer) {
        setText(QString());
        return;
    }
    readSelection();
}

void WaylandClipboard::readSelection()
{
    const TextType *type = nullptr;
    for (const TextType &candidate : TextTypes) {
        if (m_selection->types.contains(QLatin1String(candidate.mime))) {
            type = &candidate;
            break;
        }
    }
    if (!type) {
        qCDebug(logging::clipboard, "a copy without text (%s)",
                qUtf8Printable(m_selection->types.join(u' ')));
        setText(QString());
        return;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        note(QStringLiteral("A copy cannot be read: %1.").arg(QString::fromLocal8Bit(std::strerror(errno))));
        setText(QString());
        return;
    }
    zwlr_data_control_offer_v1_receive(m_selection->proxy, type->mime, fds[1]);
    flush();
    ::close(fds[1]);
    m_transfer = new PipeTransfer(fds[0], MaxBytes, StallMs, this);
    const bool latin1 = type->latin1;
    QObject::connect(m_transfer, &PipeTransfer::ended, this, [this, latin1](PipeTransfer::End end) {
        PipeTransfer *transfer = std::exchange(m_transfer, nullptr);
        transfer->deleteLater();
        const QByteArray &bytes = transfer->bytes();
        QString text = latin1 ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
        switch (end) {
        case PipeTransfer::End::Done:
            break;
        case PipeTransfer::End::TooLarge:
            // The last character may have been cut in two.
            if (text.endsWith(QChar::ReplacementCharacter))
                text.chop(1);
            note(QStringLiteral("A copy of more than %1 MB: only its first %1 MB are read.")
                     .arg(MaxBytes / (1024 * 1024)));
            break;
        case PipeTransfer::End::Stalled:
            if (!m_stallSaid)
                note(QStringLiteral("The program holding the clipboard does not answer; what it holds is "
                                    "not read, and it is asked again every %1 seconds.")
                         .arg(QuietSeconds));
            m_stallSaid = true;
            m_askAgain.start(QuietSeconds * 1000);
            text.clear();
            break;
        case PipeTransfer::End::Failed:
            qCDebug(logging::clipboard, "the copy's holder broke off");
            text.clear();
            break;
        }
        setText(text);
    });
}

void WaylandClipboard::setText(const QString &text)
{
    m_text = text;
    if (m_changed)
        m_changed();
}

void WaylandClipboard::clear()
{
    delete std::exchange(m_transfer, nullptr);
    m_askAgain.stop();
    m_text.clear();
    if (m_device) {
        zwlr_data_control_device_v1_set_selection(m_device, nullptr);
        flush();
    }
}

} // namespace vocalia
