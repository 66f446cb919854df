#pragma once

#include "base/httpclient.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPointer>
#include <QStringDecoder>

#include <optional>

class QNetworkReply;

namespace vocalia::extras {

// HttpClient on QNetworkAccessManager. A hostile or dead server cannot hold
// a caller forever nor fill the memory: a page is kept up to a limit (the
// rest is not fetched) and a transfer that moves no bytes for a while ends.
// Only a successful answer (status 2xx) delivers page text; its bytes are
// decoded by the charset the server names, UTF-8 when it names none.
class QtHttpClient : public HttpClient
{
    Q_OBJECT
public:
    static constexpr qint64 DefaultPageLimit = 1024 * 1024;
    static constexpr int DefaultStallTimeoutMs = 30'000;

    explicit QtHttpClient(QObject *parent = nullptr);
    ~QtHttpClient() override;

    bool getDocument(const QString &url) override;
    bool isBusy() const override { return !m_reply.isNull(); }
    void cancel() override;
    void setProxy(const QString &host, int port) override;

    void setPageLimit(qint64 bytes) { m_pageLimit = bytes; }
    void setStallTimeout(int milliseconds) { m_stallTimeoutMs = milliseconds; }
    // Bytes of page delivered by the last transfer.
    qint64 receivedBytes() const { return m_received; }
    // Why the last transfer ended early; empty when it ended normally.
    QString errorString() const { return m_error; }

private:
    void onReadyRead();
    void onFinished();
    bool statusAccepted();
    void end();

    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    std::optional<QStringDecoder> m_decoder;
    qint64 m_pageLimit = DefaultPageLimit;
    int m_stallTimeoutMs = DefaultStallTimeoutMs;
    qint64 m_received = 0;
    QString m_error;
};

} // namespace vocalia::extras
