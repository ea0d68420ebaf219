#pragma once

#include "ui/InstanceWindow.h"

class QLabel;
class QPushButton;

// The version window ("Self Test"): shows the version and starts the update check.
class VersionWindow : public InstanceWindow {
    Q_OBJECT
public:
    VersionWindow();
    static VersionWindow* instance();
    static VersionWindow* existing(); // null when it is not open

    void showVersion();
    void checkForUpdates();

    QLabel* versionCaption;
    QLabel* versionLabel;
    QPushButton* checkButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
