/*
 * Runs a small web server and a proxy on the local machine for tests of HTTP clients. Both wait
 * for the end of the request head, record what was asked for and then act on it. The server
 * answers according to its mode, which can also stay silent, stop halfway or stream a long body,
 * while the proxy refuses the request or passes it on to a local server. Sockets delete themselves
 * once disconnected, and the work runs on signals, so an event loop is needed.
 */
#include "httpfixtures.h"

#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

namespace {

// Calls done with the request head once the blank line after it has come.
template <typename Done> void readRequest(QTcpSocket *socket, Done done)
{
    // Shared because the head may arrive in several pieces and must outlast each call of the
    // handler.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, done] {
        // The head has been handled already. Later bytes are read and thrown away, so done runs
        // once per connection.
        if (buffer->contains("\r\n\r\n")) {
            socket->readAll();
            return;
        }
        buffer->append(socket->readAll());
        if (buffer->contains("\r\n\r\n"))
            done(socket, *buffer);
    });
}

// The length is what the client is told to expect, and the caller may send less on purpose.
QByteArray head(int status, const QByteArray &contentType, qint64 length)
{
    const QByteArray reason = status == 200 ? "OK" : status == 403 ? "Forbidden" : "Not Found";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
}

} // namespace

TestWebServer::TestWebServer(QObject *parent) : QTcpServer(parent)
{
    // Port 0 lets the system pick a free port, so servers can run side by side.
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            readRequest(socket, [this](QTcpSocket *s, const QByteArray &request) { serve(s, request); });
        }
    });
}

void TestWebServer::serve(QTcpSocket *socket, const QByteArray &request)
{
    // "GET /a HTTP/1.1" splits into three parts, of which the second is the target. value() gives
    // an empty one if the line is too short.
    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
    targets << QString::fromLatin1(line.value(1));
    switch (mode) {
    case Mode::Answer:
        socket->write(head(status, contentType, body.size()) + body);
        socket->disconnectFromHost();
        break;
    case Mode::Silent:
        break;
    // Announces twice the length of the body and keeps the connection open, so with 100 bytes the
    // client waits for 100 more.
    case Mode::Stall:
        socket->write(head(status, contentType, body.size() * 2) + body);
        break;
    // Makes the same announcement but closes after the first half, which the client sees as a body
    // cut short.
    case Mode::CloseEarly:
        socket->write(head(status, contentType, body.size() * 2) + body);
        socket->flush();
        socket->disconnectFromHost();
        break;
    case Mode::Stream:
        socket->write(head(status, contentType, streamBytes) + body);
        // Counts bytes handed to the socket. The count belongs to the server and not the
        // connection, so it describes one stream at a time.
        bytesSent = body.size();
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { streamMore(socket); });
        // The server closes the connection itself only once the full amount is queued, so a lower
        // count here means that the client left first.
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            if (bytesSent < streamBytes)
                clientLeftEarly = true;
        });
        break;
    }
}

void TestWebServer::streamMore(QTcpSocket *socket)
{
    // Only a little is ever queued, so the server holds no large page.
    if (socket->bytesToWrite() > 256 * 1024 || bytesSent >= streamBytes)
        return;
    // The last piece is cut to fit: with 150 KiB to go, the pieces are 64, 64 and 22 KiB.
    const qint64 n = std::min<qint64>(64 * 1024, streamBytes - bytesSent);
    socket->write(QByteArray(n, 'x'));
    bytesSent += n;
    // Bytes still queued are sent before the connection closes.
    if (bytesSent >= streamBytes)
        socket->disconnectFromHost();
}

TestProxy::TestProxy(QObject *parent) : QTcpServer(parent)
{
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            readRequest(socket, [this](QTcpSocket *s, const QByteArray &request) { relay(s, request); });
        }
    });
}

void TestProxy::relay(QTcpSocket *client, const QByteArray &request)
{
    const QByteArray requestLine = request.left(request.indexOf("\r\n"));
    requestLines << QString::fromLatin1(requestLine);
    const QList<QByteArray> parts = requestLine.split(' ');
    const QUrl target = QUrl::fromEncoded(parts.value(1));
    // Only plain GET requests to the local machine are passed on, so a CONNECT is refused as well.
    // The 7 is the length of "refused".
    if (refuse || parts.value(0) != "GET" || target.host() != QStringLiteral("127.0.0.1")) {
        client->write(head(403, "text/plain", 7) + "refused");
        client->disconnectFromHost();
        return;
    }
    // The client owns this socket, so both go away together.
    auto *origin = new QTcpSocket(client);
    // Becomes null when the client is destroyed, so a late signal from the origin socket does not
    // touch a dead object.
    QPointer<QTcpSocket> guardedClient(client);
    // The client sends a full URL, but the origin gets just the path and query, such as /a?b=1,
    // with host and port in the Host header. The client's other headers are not passed on.
    connect(origin, &QTcpSocket::connected, origin, [origin, target] {
        origin->write("GET " + target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) +
                      " HTTP/1.1\r\nHost: " + target.authority().toLatin1() +
                      "\r\nConnection: close\r\n\r\n");
    });
    connect(origin, &QTcpSocket::readyRead, origin, [origin, guardedClient] {
        if (guardedClient)
            guardedClient->write(origin->readAll());
    });
    connect(origin, &QTcpSocket::disconnected, origin, [guardedClient] {
        if (guardedClient)
            guardedClient->disconnectFromHost();
    });
    // Port 80 is used when the URL names none.
    origin->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(target.port(80)));
}
