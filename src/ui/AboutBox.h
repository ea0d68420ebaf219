#pragma once

#include "ui/AppWindow.h"

class QLabel;
class QPushButton;

// The about box: name, version, credits, and the author's and maker's addresses.
class AboutBox : public AppWindow {
    Q_OBJECT
public:
    AboutBox();

    void StaticText4_Open();
    void PushButton1_Action(); // Email Author
    void PushButton2_Action(); // Visit Web Site

    QLabel* StaticText1;
    QLabel* StaticText3;
    QLabel* StaticText4;
    QLabel* StaticText2;
    QPushButton* PushButton1;
    QPushButton* PushButton2;
};
