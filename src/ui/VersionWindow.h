#pragma once

#include "ui/AppWindow.h"

class QLabel;
class QPushButton;

// The version window ("Self Test"): shows the version and starts the update check.
class VersionWindow : public AppWindow {
    Q_OBJECT
public:
    VersionWindow();

    void showVersion();
    void checkForUpdates();

    QLabel* versionCaption;
    QLabel* versionLabel;
    QPushButton* checkButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
