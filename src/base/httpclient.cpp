#include "base/httpclient.h"

namespace vocalia::extras {

void applyProxySettings(HttpClient &client, const QString &proxyHost, int proxyPort)
{
    client.setProxy(proxyHost, proxyHost.isEmpty() ? 0 : proxyPort);
}

} // namespace vocalia::extras
