#include "platform/x11/x11selectionprobe.h"

#include "base/logcategories.h"

#include <QDeadlineTimer>

#include "platform/x11/xcbconnection.h"

#include <poll.h>

namespace vocalia {

X11SelectionProbe::X11SelectionProbe(const QByteArray &display, int timeoutMs) : m_timeoutMs(timeoutMs)
{
    const xcb_screen_t *screen = connectXcb(display, m_connection);
    if (!screen)
        return;
    // The answer is put on a window of this connection's own.
    m_window = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    m_clipboard = internAtom(m_connection, "CLIPBOARD");
    m_targets = internAtom(m_connection, "TARGETS");
    m_property = internAtom(m_connection, "VOCALIA_SELECTION_PROBE");
}

X11SelectionProbe::~X11SelectionProbe()
{
    xcb_disconnect(m_connection);
}

bool X11SelectionProbe::connected() const
{
    return m_window != 0 && !xcb_connection_has_error(m_connection);
}

bool X11SelectionProbe::ownerAnswers()
{
    if (!connected())
        return true;
    auto owner = ownXcb(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr));
    if (!owner || owner->owner == XCB_NONE)
        return true;
    xcb_convert_selection(m_connection, m_window, m_clipboard, m_targets, m_property, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    const QDeadlineTimer deadline(m_timeoutMs);
    pollfd wait{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    while (true) {
        while (auto event = ownXcb(xcb_poll_for_event(m_connection))) {
            if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                continue;
            const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event.get());
            if (notify->requestor != m_window || notify->selection != m_clipboard)
                continue;
            // The answer itself is not needed, only that it came.
            if (notify->property != XCB_NONE)
                xcb_delete_property(m_connection, m_window, notify->property);
            xcb_flush(m_connection);
            return true;
        }
        const qint64 left = deadline.remainingTime();
        if (left == 0 || xcb_connection_has_error(m_connection)) {
            qCDebug(logging::x11, "the clipboard's owner did not answer within %d ms", m_timeoutMs);
            return false;
        }
        ::poll(&wait, 1, static_cast<int>(left));
    }
}

} // namespace vocalia
