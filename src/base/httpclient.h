#pragma once

#include <QObject>
#include <QString>

namespace vocalia::extras {

// The one component through which the program fetches web pages. A transfer
// starts with getDocument() and runs on the event loop: the page arrives as
// text pieces through documentOutput(), in order, and isBusy() turns false
// once the transfer has ended, successfully or not.
class HttpClient : public QObject
{
    Q_OBJECT
public:
    // What documentOutput() carries; only Data holds page text.
    enum OutputState { Connecting = 1, Headers = 2, Data = 3, Done = 5 };

    using QObject::QObject;
    ~HttpClient() override = default;

    // Starts fetching url and returns at once; a transfer still running is
    // ended first. False when the transfer could not even start.
    virtual bool getDocument(const QString &url) = 0;
    virtual bool isBusy() const = 0;
    // Ends a running transfer; what has arrived stays delivered.
    virtual void cancel() = 0;

    // The proxy used from the next transfer on; an empty host means none.
    virtual void setProxy(const QString &host, int port) = 0;

Q_SIGNALS:
    // One piece of the transfer. For Data, text is the next piece of the page.
    void documentOutput(int outputState, const QString &text);
    // isBusy() has changed; waits block on this instead of polling.
    void busyChanged();
};

// The proxy set-up done once at start: the proxy in effect for the run, or
// none when no host is set.
void applyProxySettings(HttpClient &client, const QString &proxyHost, int proxyPort);

} // namespace vocalia::extras
