/*
 * Builds a fixed-size about window from plain-text labels and two buttons, all at fixed pixel
 * positions. The version label is then handed to a free showVersion function, which may replace
 * its preset text. Each button opens an address through the desktop dialogs.
 */
#include "ui/AboutBox.h"

#include "desktop/Dialogs.h"
#include "ui/VersionLabel.h"
#include "update/Addresses.h"

#include <QLabel>
#include <QPushButton>

namespace {
// The layout's point sizes are pixels, as on the screen it was drawn for.
QFont arialBold(int size)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(size);
    font.setBold(true);
    return font;
}

QLabel* label(const QString& text, const QRect& frame, const QFont& font, Qt::Alignment alignment,
              bool multiLine, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(frame);
    l->setFont(font);
    // Plain text keeps the strings from being read as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(multiLine);
    // Wrapped labels start at the top of their frame; single-line ones are centred vertically.
    l->setAlignment(alignment | (multiLine ? Qt::AlignTop : Qt::AlignVCenter));
    QPalette palette = l->palette();
    // The text stays black whatever the desktop palette.
    palette.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(palette);
    return l;
}

QPushButton* button(const QString& caption, const QRect& frame, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(frame);
    QFont bold = b->font();
    bold.setBold(true);
    b->setFont(bold);
    b->setAutoDefault(false); // no default button: Return presses only the one with the focus
    return b;
}
} // namespace

AboutBox::AboutBox()
{
    setWindowTitle(QStringLiteral("About..."));
    setFixedSize(250, 334);

    titleLabel = label(QStringLiteral("Glimmerline"), QRect(20, 20, 210, 101), arialBold(30),
                       Qt::AlignHCenter, true, this);
    versionCaption =
        label(QStringLiteral("Version:"), QRect(65, 133, 59, 20), arialBold(12), Qt::AlignLeft, false, this);
    versionLabel = label(QStringLiteral("1.5.0 Intel"), QRect(124, 133, 61, 20), arialBold(12),
                         Qt::AlignRight, false, this);
    // Called only after versionLabel exists, since the free function is given that label.
    showVersion();
    creditsLabel = label(QStringLiteral("Developed by the Glimmerline authors. Tested by its first users."),
                         QRect(73, 156, 104, 87), QFont(), Qt::AlignHCenter, true, this);

    emailButton = button(QStringLiteral("Email Author"), QRect(65, 251, 120, 21), this);
    webSiteButton = button(QStringLiteral("Visit Web Site"), QRect(65, 289, 120, 21), this);
    connect(emailButton, &QPushButton::clicked, this, &AboutBox::emailAuthor);
    connect(webSiteButton, &QPushButton::clicked, this, &AboutBox::visitWebSite);
}

// The global-scope call reaches the free function, not this member, which would otherwise call
// itself.
void AboutBox::showVersion()
{
    ::showVersion(versionLabel);
}

void AboutBox::emailAuthor()
{
    Dialogs::instance().openUrl(Addresses::authorMail());
}

void AboutBox::visitWebSite()
{
    Dialogs::instance().openUrl(Addresses::webSite());
}
