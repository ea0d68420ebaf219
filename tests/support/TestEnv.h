#pragma once

#include <QTemporaryDir>

// Points the settings and Documents folders at a fresh temporary home for the whole test program,
// so that no test ever touches the user's real files.
class TestHome {
public:
    TestHome();
    QString path() const { return m_dir.path(); }
    QString configDir() const;
    QString documentsDir() const;

private:
    QTemporaryDir m_dir;
};

// A file's whole content, or "<missing>" when it cannot be read.
QByteArray readFile(const QString& path);
// Replaces a file's content; fails the running test when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);

// Resets every piece of shared state and closes every window (between test cases).
void resetProgramState();
