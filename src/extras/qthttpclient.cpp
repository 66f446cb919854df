#include "extras/qthttpclient.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace vocalia::extras {

namespace {

QStringDecoder decoderFor(const QByteArray &contentType)
{
    // "text/html; charset=iso-8859-1": a charset Qt does not know is read as
    // Latin-1, which keeps every ASCII marker of the page intact.
    const QList<QByteArray> parts = contentType.split(';');
    for (const QByteArray &part : parts) {
        const QByteArray item = part.trimmed();
        if (!item.toLower().startsWith("charset="))
            continue;
        QByteArray name = item.mid(8).trimmed();
        if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
            name = name.mid(1, name.size() - 2);
        const auto encoding = QStringConverter::encodingForName(name.constData());
        return QStringDecoder(encoding.value_or(QStringConverter::Latin1));
    }
    return QStringDecoder(QStringConverter::Utf8);
}

} // namespace

QtHttpClient::QtHttpClient(QObject *parent) : HttpClient(parent)
{
    m_manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

QtHttpClient::~QtHttpClient()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void QtHttpClient::setProxy(const QString &host, int port)
{
    if (host.isEmpty() || port <= 0 || port > 65535)
        m_manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    else
        m_manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, host, static_cast<quint16>(port)));
}

bool QtHttpClient::getDocument(const QString &url)
{
    cancel();
    m_received = 0;
    m_error.clear();
    m_decoder.reset();

    const QUrl target(url, QUrl::StrictMode);
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || target.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        m_error = QStringLiteral("not a web address: %1").arg(url);
        return false;
    }
    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(m_stallTimeoutMs);

    QNetworkReply *reply = m_manager.get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, &QtHttpClient::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &QtHttpClient::onFinished);
    Q_EMIT documentOutput(Connecting, QString());
    Q_EMIT busyChanged();
    return true;
}

void QtHttpClient::cancel()
{
    if (!m_reply)
        return;
    if (m_error.isEmpty())
        m_error = QStringLiteral("cancelled");
    m_reply->disconnect(this);
    m_reply->abort();
    end();
}

bool QtHttpClient::statusAccepted()
{
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return true;
    const int code = status.toInt();
    // The body of a redirect is skipped while it is followed.
    if (code >= 300 && code < 400)
        return false;
    if (code < 200 || code >= 300) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("the server answered %1").arg(code);
        return false;
    }
    return true;
}

void QtHttpClient::onReadyRead()
{
    if (sender() != m_reply || !m_reply)
        return;
    if (!statusAccepted()) {
        m_reply->readAll();
        return;
    }
    if (!m_decoder) {
        m_decoder = decoderFor(m_reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
        Q_EMIT documentOutput(Headers, QString());
    }
    const QByteArray bytes = m_reply->read(std::max<qint64>(m_pageLimit - m_received, 0));
    m_received += bytes.size();
    if (!bytes.isEmpty()) {
        const QString text = m_decoder->decode(bytes);
        if (!text.isEmpty())
            Q_EMIT documentOutput(Data, text);
    }
    if (m_received >= m_pageLimit && (m_reply->bytesAvailable() > 0 || !m_reply->isFinished())) {
        m_error = QStringLiteral("the page is larger than %1 bytes").arg(m_pageLimit);
        cancel();
    }
}

void QtHttpClient::onFinished()
{
    if (sender() != m_reply || !m_reply)
        return;
    if (m_reply->bytesAvailable() > 0)
        onReadyRead();
    if (!m_reply)
        return;
    if (m_reply->error() != QNetworkReply::NoError && m_error.isEmpty())
        m_error = m_reply->errorString();
    end();
}

void QtHttpClient::end()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (reply) {
        reply->disconnect(this);
        reply->deleteLater();
    }
    Q_EMIT documentOutput(Done, QString());
    Q_EMIT busyChanged();
}

} // namespace vocalia::extras
