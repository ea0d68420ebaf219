#include "ui/VersionWindow.h"

#include "desktop/Accessibility.h"
#include "ui/UpdateCheckDialog.h"
#include "ui/VersionLabel.h"

#include <QKeyEvent>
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

VersionWindow::VersionWindow()
    : AppWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Self Test"));
    // A dialog to a screen reader, which then reads out the version as it opens, not only the button.
    Accessibility::markAsDialog(this);
    setFixedSize(231, 99);
    closeWithKeys();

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
    connect(checkButton, &QPushButton::clicked, this, &VersionWindow::checkForUpdates);
}

void VersionWindow::showVersion()
{
    ::showVersion(versionLabel);
}

void VersionWindow::checkForUpdates()
{
    // The update window closes this one as it opens (its deletion waits until this handler has
    // returned), and it is not shown again afterwards.
    UpdateCheckDialog::showModal(this);
}

void VersionWindow::keyPressEvent(QKeyEvent* event)
{
    // A plain window has no default button of its own: Return presses "Check for Updates".
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        checkButton->click();
        return;
    }
    AppWindow::keyPressEvent(event);
}
