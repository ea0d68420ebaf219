#pragma once

#include "ui/AppDialog.h"

class QLabel;
class QPushButton;

// The about box: name, version, credits, and the author's and maker's addresses.
class AboutBox : public AppDialog {
    Q_OBJECT
public:
    AboutBox();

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
