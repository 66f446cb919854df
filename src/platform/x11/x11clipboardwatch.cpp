#include "platform/x11/x11clipboardwatch.h"

#include "base/logcategories.h"
#include "base/transcript.h"

#include <QSocketNotifier>

#include <algorithm>

#include "platform/x11/xcbconnection.h"
#include <xcb/xfixes.h>

namespace vocalia {

namespace {
void note(const QString &text)
{
    qCWarning(logging::clipboard, "%s", qPrintable(text));
    Transcript::instance().note(text);
}
} // namespace

std::unique_ptr<X11ClipboardWatch> X11ClipboardWatch::connect(const QByteArray &display)
{
    std::unique_ptr<X11ClipboardWatch> watch(new X11ClipboardWatch);
    if (!watch->setUp(display))
        return nullptr;
    return watch;
}

bool X11ClipboardWatch::setUp(const QByteArray &display)
{
    const xcb_screen_t *screen = connectXcb(display, m_connection);
    if (!screen)
        return false;
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(m_connection, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return false;
    ownXcb(
        xcb_xfixes_query_version_reply(m_connection, xcb_xfixes_query_version(m_connection, 5, 0), nullptr));
    m_xfixesEvent = xfixes->first_event;
    m_window = xcb_generate_id(m_connection);
    // Its property changes bring the pieces of a large copy.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    m_clipboard = internAtom(m_connection, "CLIPBOARD");
    m_targets = internAtom(m_connection, "TARGETS");
    m_utf8 = internAtom(m_connection, "UTF8_STRING");
    for (const char *name : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT"})
        m_textTargets.push_back(internAtom(m_connection, name));
    m_incr = internAtom(m_connection, "INCR");
    m_property = internAtom(m_connection, "VOCALIA_CLIPBOARD");
    xcb_xfixes_select_selection_input(m_connection, m_window, m_clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(m_connection);
    if (xcb_connection_has_error(m_connection))
        return false;
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    QObject::connect(m_notifier, &QSocketNotifier::activated, this, &X11ClipboardWatch::readEvents);
    m_stall.setSingleShot(true);
    m_stall.setInterval(StallMs);
    QObject::connect(&m_stall, &QTimer::timeout, this, &X11ClipboardWatch::stalled);
    m_askAgain.setSingleShot(true);
    QObject::connect(&m_askAgain, &QTimer::timeout, this, [this] { ask(m_targets, XCB_CURRENT_TIME); });
    // XFixes tells the holder there is now; the answers to the set-up may
    // have brought events along already.
    QTimer::singleShot(0, this, &X11ClipboardWatch::readEvents);
    qCDebug(logging::clipboard, "the clipboard is watched on the X server");
    return true;
}

X11ClipboardWatch::~X11ClipboardWatch()
{
    xcb_disconnect(m_connection);
}

bool X11ClipboardWatch::connected() const
{
    return m_window != 0 && !xcb_connection_has_error(m_connection);
}

bool X11ClipboardWatch::watchChanges(std::function<void()> changed)
{
    m_changed = std::move(changed);
    return true;
}

void X11ClipboardWatch::readEvents()
{
    while (auto event = ownXcb(xcb_poll_for_event(m_connection)))
        handleEvent(event.get());
    if (xcb_connection_has_error(m_connection) && !m_lostSaid) {
        m_lostSaid = true;
        m_notifier->setEnabled(false);
        note(QStringLiteral("The X server can no longer be reached: copies are no longer read."));
    }
}

void X11ClipboardWatch::handleEvent(const void *event)
{
    const auto *generic = static_cast<const xcb_generic_event_t *>(event);
    const std::uint8_t type = generic->response_type & 0x7f;
    if (type == m_xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto *owner = static_cast<const xcb_xfixes_selection_notify_event_t *>(event);
        if (owner->selection != m_clipboard)
            return;
        m_askAgain.stop();
        m_stallSaid = false;
        if (owner->owner == XCB_NONE) {
            m_reading = false;
            m_stall.stop();
            setText(QString());
        } else {
            // What it offers first: a picture may be handed over for any type asked.
            ask(m_targets, owner->selection_timestamp);
        }
    } else if (type == XCB_SELECTION_NOTIFY) {
        const auto *answer = static_cast<const xcb_selection_notify_event_t *>(event);
        if (answer->requestor == m_window && answer->selection == m_clipboard && m_reading &&
            answer->target == m_asked)
            takeAnswer(answer->property);
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto *change = static_cast<const xcb_property_notify_event_t *>(event);
        if (change->window == m_window && change->atom == m_property &&
            change->state == XCB_PROPERTY_NEW_VALUE && m_reading && m_inPieces)
            takePiece();
    }
}

void X11ClipboardWatch::ask(std::uint32_t target, std::uint32_t time)
{
    m_asked = target;
    m_reading = true;
    m_inPieces = false;
    m_bytes.clear();
    xcb_delete_property(m_connection, m_window, m_property);
    xcb_convert_selection(m_connection, m_window, m_clipboard, target, m_property, time);
    xcb_flush(m_connection);
    m_stall.start();
}

void X11ClipboardWatch::takeAnswer(std::uint32_t property)
{
    if (property == XCB_NONE) {
        // A holder that lists nothing is asked for UTF-8 text straight away.
        if (m_asked == m_targets) {
            ask(m_utf8, XCB_CURRENT_TIME);
            return;
        }
        m_reading = false;
        m_stall.stop();
        qCDebug(logging::clipboard, "a copy without text");
        setText(QString());
        return;
    }
    const std::uint32_t words = static_cast<std::uint32_t>(MaxBytes / 4 + 1);
    auto reply = ownXcb(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, words),
        nullptr));
    xcb_flush(m_connection);
    if (!reply) {
        finish(false);
        return;
    }
    if (m_asked == m_targets) {
        chooseTarget(reply.get());
        return;
    }
    if (reply->type == m_incr) {
        // Deleting the property asked for the first piece.
        m_inPieces = true;
        m_stall.start();
        return;
    }
    m_bytes = QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                         xcb_get_property_value_length(reply.get()));
    finish(reply->bytes_after > 0 || m_bytes.size() > MaxBytes);
}

void X11ClipboardWatch::chooseTarget(const void *targetsReply)
{
    const auto *reply = static_cast<const xcb_get_property_reply_t *>(targetsReply);
    const auto *offered = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
    const int count = reply->format == 32 ? xcb_get_property_value_length(reply) / 4 : 0;
    for (const std::uint32_t target : m_textTargets) {
        if (std::find(offered, offered + count, target) != offered + count) {
            ask(target, XCB_CURRENT_TIME);
            return;
        }
    }
    m_reading = false;
    m_stall.stop();
    qCDebug(logging::clipboard, "a copy without text");
    setText(QString());
}

void X11ClipboardWatch::takePiece()
{
    auto reply = ownXcb(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
        nullptr));
    xcb_flush(m_connection);
    if (!reply) {
        finish(false);
        return;
    }
    const int length = xcb_get_property_value_length(reply.get());
    if (length == 0) {
        finish(false);
        return;
    }
    m_stall.start();
    m_bytes.append(static_cast<const char *>(xcb_get_property_value(reply.get())), length);
    if (m_bytes.size() > MaxBytes)
        finish(true);
}

void X11ClipboardWatch::finish(bool cut)
{
    m_reading = false;
    m_stall.stop();
    if (cut) {
        m_bytes.truncate(MaxBytes);
        note(QStringLiteral("A copy of more than %1 MB: only its first %1 MB are read.")
                 .arg(MaxBytes / (1024 * 1024)));
    }
    QString text = m_asked == XCB_ATOM_STRING ? QString::fromLatin1(m_bytes) : QString::fromUtf8(m_bytes);
    if (cut && text.endsWith(QChar::ReplacementCharacter))
        text.chop(1);
    m_bytes.clear();
    setText(text);
}

void X11ClipboardWatch::stalled()
{
    m_reading = false;
    m_bytes.clear();
    if (!m_stallSaid)
        note(QStringLiteral(
                 "The program holding the clipboard does not answer; what it holds is not read, and "
                 "it is asked again every %1 seconds.")
                 .arg(QuietSeconds));
    m_stallSaid = true;
    m_askAgain.start(QuietSeconds * 1000);
    setText(QString());
}

void X11ClipboardWatch::setText(const QString &text)
{
    m_text = text;
    if (m_changed)
        m_changed();
}

void X11ClipboardWatch::clear()
{
    m_reading = false;
    m_stall.stop();
    m_askAgain.stop();
    m_text.clear();
    xcb_set_selection_owner(m_connection, XCB_NONE, m_clipboard, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
}

} // namespace vocalia
