#include "ui/SelfTestDialog.h"

#include "ui/UpdateCheckDialog.h"
#include "ui/VersionLabel.h"

#include <QLabel>
#include <QPushButton>

namespace {
QLabel* label(const QString& text, const QRect& frame, Qt::Alignment alignment, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(frame);
    l->setAlignment(alignment | Qt::AlignVCenter);
    l->setTextFormat(Qt::PlainText);
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(palette);
    return l;
}
} // namespace

SelfTestDialog::SelfTestDialog()
{
    setWindowTitle(QStringLiteral("Self Test"));
    setFixedSize(231, 99);

    versionCaption = label(QStringLiteral("Version:"), QRect(53, 19, 54, 20), Qt::AlignLeft, this);
    versionLabel = label(QStringLiteral("2.5.0 Intel"), QRect(106, 19, 71, 20), Qt::AlignRight, this);
    showVersion();

    checkButton = new QPushButton(QStringLiteral("Check for Updates"), this);
    checkButton->setGeometry(45, 51, 140, 21);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(12); // the layout's points are pixels
    arial.setBold(true);
    checkButton->setFont(arial);
    checkButton->setDefault(true);
    connect(checkButton, &QPushButton::clicked, this, &SelfTestDialog::checkForUpdates);
}

void SelfTestDialog::showVersion()
{
    ::showVersion(versionLabel);
}

void SelfTestDialog::checkForUpdates()
{
    // The update window closes this one as it opens (its deletion waits until this handler has
    // returned), and it is not shown again afterwards.
    UpdateCheckDialog::showModal(this);
}
