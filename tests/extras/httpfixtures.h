#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTcpServer>

// A web server on 127.0.0.1 for the weather fetch, with the ways a server
// can misbehave. Every connection is answered the way mode says.
class TestWebServer : public QTcpServer
{
    Q_OBJECT
public:
    enum class Mode {
        Answer,     // status, content type and body, then close
        Stream,     // body followed by padding up to streamBytes, sent as the client reads
        Silent,     // reads the request and never answers
        CloseEarly, // announces more than it sends, then closes
        Stall,      // announces more than it sends, then waits
    };

    explicit TestWebServer(QObject *parent = nullptr);

    Mode mode = Mode::Answer;
    int status = 200;
    QByteArray contentType = "text/html";
    QByteArray body;
    qint64 streamBytes = 0;

    // Request targets ("/forecast.cgi?Name=...") in arrival order.
    QStringList targets;
    qint64 bytesSent = 0;
    bool clientLeftEarly = false;

private:
    void serve(class QTcpSocket *socket, const QByteArray &request);
    void streamMore(class QTcpSocket *socket);
};

// A small HTTP proxy on 127.0.0.1: passes each request on to the server it
// names, or refuses it.
class TestProxy : public QTcpServer
{
    Q_OBJECT
public:
    explicit TestProxy(QObject *parent = nullptr);

    bool refuse = false;
    // The request lines as the proxy received them.
    QStringList requestLines;

private:
    void relay(class QTcpSocket *client, const QByteArray &request);
};
