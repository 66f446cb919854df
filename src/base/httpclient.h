#pragma once

#include <QObject>
#include <QString>

namespace vocalia::extras {

// The one component through which the program fetches web pages. A transfer
// starts with GetDocument() and runs on the event loop: the page arrives as
// text pieces through DocumentOutput(), in order, and IsBusy() turns false
// once the transfer has ended, successfully or not.
class HttpClient : public QObject
{
    Q_OBJECT
public:
    // What DocumentOutput() carries; only Data holds page text.
    enum OutputState { Connecting = 1, Headers = 2, Data = 3, Done = 5 };

    using QObject::QObject;
    ~HttpClient() override = default;

    // Starts fetching url and returns at once; a transfer still running is
    // ended first. False when the transfer could not even start.
    virtual bool GetDocument(const QString &url) = 0;
    virtual bool IsBusy() const = 0;
    // Ends a running transfer; what has arrived stays delivered.
    virtual void Cancel() = 0;

    // The proxy used from the next transfer on; an empty host means none.
    virtual void SetProxy(const QString &host, int port) = 0;

Q_SIGNALS:
    // One piece of the transfer. For Data, text is the next piece of the page.
    void DocumentOutput(int outputState, const QString &text);
    // IsBusy() has changed; waits block on this instead of polling.
    void BusyChanged();
};

// The proxy set-up done once at start: the proxy in effect for the run, or
// none when no host is set.
void ApplyProxySettings(HttpClient &client, const QString &proxyHost, int proxyPort);

} // namespace vocalia::extras
