#include "support/TestEnv.h"

#include "settings/Settings.h"
#include "ui/AppWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>

TestHome::TestHome()
{
    qputenv("HOME", m_dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", configDir().toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", documentsDir().toUtf8());
    QDir().mkpath(configDir());
    QDir().mkpath(documentsDir());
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
    QList<QPointer<AppWindow>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<AppWindow*>(w))
            windows << window;
    for (const QPointer<AppWindow>& window : windows)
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
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(),
             qPrintable(path));
}
