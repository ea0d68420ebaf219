/*
 * Supplies the test programs' shared helpers. TestHome is a temporary home whose settings and
 * Documents folders are set through the environment. Other helpers read and write whole files and
 * put a pipe, a device link, a folder or an oversized file where a program file belongs.
 * fileFingerprint describes what lies at a path without opening anything but a regular file, and
 * resetProgramState closes the program's windows between cases.
 */
#include "support/TestEnv.h"

#include "settings/Settings.h"
#include "ui/AppDialog.h"
#include "ui/AppWindow.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>
#include <sys/stat.h>

TestHome::TestHome()
{
    qputenv("HOME", m_dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", configDir().toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", documentsDir().toUtf8());
    QDir().mkpath(configDir());
    QDir().mkpath(documentsDir());
    // With test mode off, QStandardPaths resolves its locations from the variables set above
    // instead of from its own separate test folders.
    QStandardPaths::setTestModeEnabled(false);
}

QString TestHome::configDir() const
{
    return m_dir.path() + QStringLiteral("/.config");
}

QString TestHome::documentsDir() const
{
    return m_dir.path() + QStringLiteral("/Documents");
}

void resetProgramState()
{
    // Close without running the closing handlers: a test decides itself what it closes properly.
    // Deleting one window may delete others (children that are windows of their own).
    QList<QPointer<QWidget>> windows;
    // Pointers are gathered first and guarded, because deleting one window can delete another; the
    // QPointer to that one is then null, and deleting null does nothing.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<AppWindow*>(w) || qobject_cast<AppDialog*>(w))
            windows << w;
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
}

MenuCommand commandNamed(const QString& name)
{
    const std::optional<MenuCommand> command = menuCommandNamed(name);
    if (!command)
        qFatal("no menu command %s", qPrintable(name));
    return *command;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // The marker text makes a missing or unreadable file differ in comparisons from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Comparing the written count with the size also catches a short write; QVERIFY2 returns from
    // this function on failure.
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(),
             qPrintable(path));
}

void makeHostileFile(const QString& path, HostileFile kind, qint64 tooLargeBytes)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case HostileFile::Pipe:
        QVERIFY2(::mkfifo(name.constData(), 0600) == 0, name.constData());
        break;
    case HostileFile::LinkToZero:
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        break;
    case HostileFile::LinkToRandom:
        QVERIFY(QFile::link(QStringLiteral("/dev/urandom"), path));
        break;
    case HostileFile::Folder:
        QVERIFY(QDir().mkdir(path));
        break;
    case HostileFile::TooLarge: {
        // Lines of messages, as a real file would hold, up to the size asked.
        QByteArray chunk;
        // Whole 36-byte lines are added until the chunk reaches at least 64 KiB: 1821 lines, 65556
        // bytes.
        while (chunk.size() < 64 * 1024)
            chunk += "You are one of very many messages\t1\n";
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The last write is cut to what is left, so the file is exactly tooLargeBytes long: 100000
        // gives writes of 65556 and 34444 bytes, and 0 gives an empty file.
        for (qint64 left = tooLargeBytes; left > 0; left -= chunk.size())
            QVERIFY(f.write(chunk.constData(), std::min<qint64>(left, chunk.size())) > 0);
        break;
    }
    }
}

QString fileFingerprint(const QString& path)
{
    const QFileInfo info(path);
    // Checked first so that a link itself is described rather than followed.
    if (info.isSymLink())
        return QStringLiteral("link to ") + info.symLinkTarget();
    struct stat st {};
    // lstat does not follow links, and pipes and folders are recognised here before any open,
    // which on a pipe with no writer could block.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("pipe");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("folder");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("other");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return QStringLiteral("file ") + QString::fromLatin1(hash.result().toHex());
}
