#pragma once

#include "ui/AppWindow.h"

class QLabel;
class QPushButton;

// The version window ("Self Test"): shows the version and starts the update check.
class VersionWindow : public AppWindow {
    Q_OBJECT
public:
    VersionWindow();

    void StaticText2_Open();
    void PushButton1_Action();

    QLabel* StaticText1;
    QLabel* StaticText2;
    QPushButton* PushButton1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
