#pragma once

#include <QByteArray>

#include <cstdint>

struct xcb_connection_t;

namespace vocalia {

// Whether the program that holds the clipboard answers at all: asked once
// for the list of what it offers, on a connection of its own, with a time
// limit. Qt's own X11 clipboard gives an owner that never answers five
// seconds for each of the three questions it asks, with the program frozen
// meanwhile; this question is asked first and costs a third of a second at
// most.
class X11SelectionProbe
{
public:
    // Connects to $DISPLAY (or the display given).
    explicit X11SelectionProbe(const QByteArray &display = QByteArray(), int timeoutMs = 300);
    ~X11SelectionProbe();
    X11SelectionProbe(const X11SelectionProbe &) = delete;
    X11SelectionProbe &operator=(const X11SelectionProbe &) = delete;

    bool connected() const;
    // True when nobody holds the clipboard or its holder answered in time
    // (also when there is no X server to ask).
    bool ownerAnswers();

private:
    xcb_connection_t *m_connection = nullptr;
    int m_timeoutMs;
    std::uint32_t m_window = 0;
    std::uint32_t m_clipboard = 0;
    std::uint32_t m_targets = 0;
    std::uint32_t m_property = 0;
};

} // namespace vocalia
