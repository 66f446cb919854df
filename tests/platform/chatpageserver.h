#pragma once

// The test's own chat page on 127.0.0.1: serves data/chatpage.html and hands
// the page the steps the test queues (rows to add, a list to draw again),
// one long-poll at a time.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace vocalia::test {

class ChatPageServer : public QObject
{
public:
    explicit ChatPageServer(const QString &page) : m_page(page)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/chat.html").arg(m_server.serverPort()); }
    // Whether the page has asked for its steps (it is loaded and running).
    bool pageRunning() const { return m_asked > 0; }

    void queue(const QJsonObject &step)
    {
        m_steps.append(step);
        answer();
    }
    void addRow(const QString &list, const QString &id, const QString &sender, const QString &body)
    {
        queue({{"op", "add"}, {"list", list}, {"id", id}, {"sender", sender}, {"body", body}});
    }

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray line = request.left(request.indexOf("\r\n"));
        m_requests.remove(socket);
        if (line.startsWith("GET /next")) {
            ++m_asked;
            m_waiting = socket;
            answer();
            return;
        }
        QFile page(m_page);
        if (line.startsWith("GET /chat.html") && page.open(QIODevice::ReadOnly))
            reply(socket, "200 OK", "text/html; charset=utf-8", page.readAll());
        else
            reply(socket, "404 Not Found", "text/plain", "no such page");
    }

    void answer()
    {
        if (!m_waiting || m_steps.isEmpty())
            return;
        reply(m_waiting, "200 OK", "application/json", QJsonDocument(m_steps).toJson(QJsonDocument::Compact));
        m_waiting.clear();
        m_steps = {};
    }

    static void reply(QTcpSocket *socket, const QByteArray &status, const QByteArray &type,
                      const QByteArray &body)
    {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                      "\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QString m_page;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_requests;
    QPointer<QTcpSocket> m_waiting;
    QJsonArray m_steps;
    int m_asked = 0;
};

} // namespace vocalia::test
