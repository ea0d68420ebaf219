#pragma once

#include "ui/InstanceWindow.h"

class QLabel;
class QPushButton;

// The about box: name, version, credits, and the author's and maker's addresses.
class AboutBox : public InstanceWindow {
    Q_OBJECT
public:
    AboutBox();
    static AboutBox* instance();
    static AboutBox* existing(); // null when it is not open

    void showVersion();
    void emailAuthor();  // Email Author
    void visitWebSite(); // Visit Web Site

    QLabel* titleLabel;
    QLabel* versionCaption;
    QLabel* versionLabel;
    QLabel* creditsLabel;
    QPushButton* emailButton;
    QPushButton* webSiteButton;
};
