#pragma once

// What every benchmark program needs: a private home, a desktop without modal boxes, a median.

#include "desktop/QtDialogs.h"
#include "desktop/QtDisplays.h"
#include "desktop/QtModifierKeys.h"

#include <QTemporaryDir>
#include <algorithm>
#include <vector>

// Points the settings folder at a temporary home for the program's life; create it before the
// application object, so no benchmark touches the user's real files.
class BenchHome {
public:
    BenchHome()
    {
        qputenv("HOME", m_dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/.config")).toUtf8());
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// The real desktop, minus the modal boxes a benchmark cannot answer.
class QuietDialogs : public QtDialogs {
public:
    void messageBox(const QString&, QWidget*) override {}
    bool confirm(const QString&, QWidget*) override { return true; }
};

// The dialogs (`D`), displays and keys a benchmark's program asks, installed as main installs them.
template <class D = QuietDialogs> class BenchServices {
public:
    BenchServices()
    {
        Dialogs::install(&dialogs);
        Displays::install(&m_displays);
        ModifierKeys::install(&m_keys);
    }
    BenchServices(const BenchServices&) = delete;
    BenchServices& operator=(const BenchServices&) = delete;
    D dialogs;

private:
    QtDisplays m_displays;
    QtModifierKeys m_keys;
};

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
