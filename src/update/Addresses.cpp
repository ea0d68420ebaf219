/*
 * Builds the program's URLs from build-time values. Only the update server's host and port are
 * kept in a function-local static, which tests may change and reset.
 */
#include "update/Addresses.h"

#include "BuildInfo.h"

namespace Addresses {
namespace {
struct Server {
    QString host = QStringLiteral(GLIMMERLINE_UPDATE_HOST);
    int port = GLIMMERLINE_UPDATE_PORT;
};

Server& server()
{
    static Server s;
    return s;
}
} // namespace

QUrl updateDocument()
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(server().host);
    // Port 80 is the http default, so it is left out of the URL.
    if (server().port != 80)
        url.setPort(server().port);
    url.setPath(QStringLiteral("/Updates/glimmerline.xml"));
    return url;
}

QUrl webSite()
{
    return QUrl(QStringLiteral(GLIMMERLINE_WEB_SITE));
}

QUrl download()
{
    return QUrl(QStringLiteral(GLIMMERLINE_DOWNLOAD_URL));
}

QUrl authorMail()
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(QStringLiteral(GLIMMERLINE_AUTHOR_EMAIL));
    return url;
}

void setUpdateServer(const QString& host, int port)
{
    server().host = host;
    server().port = port;
}

void resetUpdateServer()
{
    // Assigning a fresh Server restores the host and port the build defines.
    server() = Server();
}
} // namespace Addresses
