#include "base/httpclient.h"

namespace vocalia::extras {

void ApplyProxySettings(HttpClient &client, const QString &proxyHost, int proxyPort)
{
    client.SetProxy(proxyHost, proxyHost.isEmpty() ? 0 : proxyPort);
}

} // namespace vocalia::extras
