#pragma once

#include "ui/MenuCommand.h"

#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>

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

// The menu command with this layout name; a name that is none ends the test program.
MenuCommand commandNamed(const QString& name);

// Resets every piece of shared state and closes every window (between test cases).
void resetProgramState();

// While it lives, no file may grow past `bytes`: a write beyond fails as on a full disk (SIGXFSZ is
// ignored so the process survives). Works without root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// What a hostile world may leave where one of the program's files should be.
enum class HostileFile { Pipe, LinkToZero, LinkToRandom, Folder, TooLarge };
// Puts it at `path` (TooLarge: a regular file of `tooLargeBytes`), failing the running test when it
// cannot.
void makeHostileFile(const QString& path, HostileFile kind, qint64 tooLargeBytes = 0);
// What is at `path`, read without ever opening a pipe or a device: its kind, a link's target, a
// regular file's SHA-256. Equal before and after means untouched.
QString fileFingerprint(const QString& path);
