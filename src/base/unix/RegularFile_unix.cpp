#include "base/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {
bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

QString notRegular()
{
    return QStringLiteral("It is not a regular file");
}
} // namespace

bool openForReading(QFile& file, const QString& path, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before {};
    if (::stat(name.constData(), &before) != 0)
        return fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    // A device is never opened: opening one alone may do something (a tape rewinds, a modem dials).
    if (!S_ISREG(before.st_mode))
        return fail(error, notRegular());
    // Non-blocking, in case a pipe took the file's place since: opening a pipe would wait for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return fail(error, notRegular());
    }
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(error, file.errorString());
    }
    return true;
}

} // namespace RegularFile
