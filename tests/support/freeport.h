#pragma once

#include <QHostAddress>
#include <QTcpServer>

namespace vocalia::test {

// A port free on 127.0.0.1 a moment ago, for a server the test starts; 0
// when none could be had. Someone may take it before the server does: a
// server's start tries again with another.
inline quint16 freeLocalPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace vocalia::test
