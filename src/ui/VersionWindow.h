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

    void StaticText2_Open();
    void PushButton1_Action();

    QLabel* StaticText1;
    QLabel* StaticText2;
    QPushButton* PushButton1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
