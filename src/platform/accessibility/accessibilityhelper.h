#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <utility>

namespace vocalia {

// The accessibility helper's side (vocalia-accessibility): reads other
// programs through the accessibility bus for the program at the other end of
// socket, answering each question in turn (see helperprotocol). Needs a
// QCoreApplication; returns its exit code once the program hung up (0) or
// the bus went away (BusGone): the accessibility library cannot connect
// again within one process, so reading goes on in a new helper.
struct AccessibilityHelperOptions
{
    int timeoutMs = 300;
    int nodesKept = 4096;
    std::uint32_t ownProcess = 0; // the program asking, whose windows are never read
    // What to turn on so that a client joins the bus, by its window class.
    QList<std::pair<QString, QString>> turnOnAdvice;
};

int serveAccessibility(int socket, const AccessibilityHelperOptions &options);

inline constexpr int BusGone = 3;

} // namespace vocalia
