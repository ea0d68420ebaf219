#pragma once

#include "ui/AppDialog.h"

class QLabel;
class QPushButton;

// "Self Test": shows the version and starts the update check.
class SelfTestDialog : public AppDialog {
    Q_OBJECT
public:
    SelfTestDialog();

    void showVersion();
    void checkForUpdates();

    QLabel* versionCaption;
    QLabel* versionLabel;
    QPushButton* checkButton;
};
