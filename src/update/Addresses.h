#pragma once

#include <QString>
#include <QUrl>

// The maker's addresses, fixed by the build. Only the update server can be pointed elsewhere while
// the program runs, so that tests can serve the update document from 127.0.0.1.
namespace Addresses {
// Plain HTTP, path "/Updates/glimmerline.xml" on the update server.
QUrl updateDocument();
QUrl webSite();
QUrl download();
QUrl authorMail(); // "mailto:" the author

void setUpdateServer(const QString& host, int port);
void resetUpdateServer(); // back to the build's server
} // namespace Addresses
