#include "desktop/Desktop.h"

#include "desktop/NativeKeys.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <cstdio>

namespace {
std::unique_ptr<Desktop>& current()
{
    static std::unique_ptr<Desktop> desktop;
    return desktop;
}

// The displays of the X screen the program runs on, the main one first. A server with several X
// screens (a multi-head server, Xvfb -screen 0 -screen 1) gives each its own virtual desktop with
// coordinates of its own, and Qt lists them all; the overlays and the control panel live on the main
// display's, so only its displays count.
QList<QScreen*> displays()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return {};
    // Qt lists the primary screen first on X11 but not everywhere; keep the main display at 0.
    QList<QScreen*> screens = primary->virtualSiblings();
    screens.removeAll(primary);
    screens.prepend(primary);
    return screens;
}

QScreen* screenAt(int index)
{
    const QList<QScreen*> screens = displays();
    return index >= 0 && index < screens.size() ? screens.at(index) : nullptr;
}
} // namespace

Desktop& Desktop::instance()
{
    if (!current())
        current() = std::make_unique<QtDesktop>();
    return *current();
}

std::unique_ptr<Desktop> Desktop::install(std::unique_ptr<Desktop> desktop)
{
    std::unique_ptr<Desktop> old = std::move(current());
    current() = std::move(desktop);
    return old;
}

void QtDesktop::messageBox(const QString& text, QWidget* parent)
{
    if (unattended(text))
        return;
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    parent);
    // Message texts and file names are the user's: never rendered as rich text, images or links.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString Desktop::keepLastWordsTogether(const QString& text)
{
    const qsizetype space = text.lastIndexOf(QLatin1Char(' '));
    if (space <= 0 || text.size() - space > 12)
        return text;
    QString kept = text;
    kept[space] = QChar(0x00A0);
    return kept;
}

void QtDesktop::alertBox(const QString& text, Icon icon, QWidget* parent)
{
    if (unattended(text))
        return;
    const QMessageBox::Icon shown = icon == Icon::Caution    ? QMessageBox::Warning
                                    : icon == Icon::Stop     ? QMessageBox::Critical
                                    : icon == Icon::Note     ? QMessageBox::Information
                                    : icon == Icon::Question ? QMessageBox::Question
                                                             : QMessageBox::NoIcon;
    QMessageBox box(shown, QGuiApplication::applicationDisplayName(), keepLastWordsTogether(text),
                    QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtDesktop::confirm(const QString& text, QWidget* parent)
{
    if (unattended())
        return false;
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

Desktop::ThreeButtonResult QtDesktop::threeButton(const QString& title, const QString& message,
                                                  const QString& explanation, const QString& alternateCaption,
                                                  Icon icon, QWidget* parent)
{
    if (unattended())
        return ThreeButtonResult::Cancel;
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(message);
    box.setInformativeText(explanation);
    // The texts may come from outside (a downloaded description): show them as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    switch (icon) {
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Caution:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Stop:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Note:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::None:
        break;
    }
    QPushButton* action = box.addButton(QMessageBox::Ok);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    QPushButton* alternate = box.addButton(alternateCaption, QMessageBox::ActionRole);
    box.setDefaultButton(action);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == action)
        return ThreeButtonResult::Action;
    if (box.clickedButton() == alternate)
        return ThreeButtonResult::Alternate;
    return ThreeButtonResult::Cancel;
}

QString QtDesktop::openFile(const QString& title, const QString& folder, QWidget* parent)
{
    if (unattended())
        return {};
    return QFileDialog::getOpenFileName(parent, title, folder, QObject::tr("All Files (*)"));
}

QString QtDesktop::saveFile(const QString& folder, const QString& suggestedName, QWidget* parent)
{
    if (unattended())
        return {};
    return QFileDialog::getSaveFileName(parent, QString(), folder + QLatin1Char('/') + suggestedName,
                                        QObject::tr("All Files (*)"));
}

bool QtDesktop::pickColor(QColor& color, const QString& prompt, QWidget* parent)
{
    if (unattended())
        return false;
    QColor chosen = QColorDialog::getColor(color, parent, prompt);
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}

bool QtDesktop::printDialog(QPrinter& printer, QWidget* parent)
{
    if (unattended())
        return false;
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void QtDesktop::endDialogs()
{
    m_ending = true;
    // Qt's own dialogs (files, colours, printing) and ours included; each one's event loop unwinds as
    // its caller gets the answer.
    QList<QPointer<QDialog>> open;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible() && dialog->isModal())
            open.append(dialog);
    for (const QPointer<QDialog>& dialog : std::as_const(open))
        if (dialog)
            dialog->done(QDialog::Rejected);
}

bool QtDesktop::unattended(const QString& text) const
{
    if (!m_ending)
        return false;
    if (!text.isEmpty())
        std::fprintf(stderr, "glimmerline: %s\n", text.simplified().toLocal8Bit().constData());
    return true;
}

void QtDesktop::openUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

void QtDesktop::beep()
{
    QApplication::beep();
}

Desktop::KeyState QtDesktop::keyState()
{
    // Kept current from the window system's events where it can; Qt asks the server at every call
    // (on xcb the global state, whichever application has the focus).
    Qt::KeyboardModifiers m;
    if (!NativeKeys::modifiers(m))
        m = QGuiApplication::queryKeyboardModifiers();
    KeyState s;
    s.ctrl = m.testFlag(Qt::ControlModifier);
    s.alt = m.testFlag(Qt::AltModifier);
    s.super = m.testFlag(Qt::MetaModifier);
    s.shift = m.testFlag(Qt::ShiftModifier);
    return s;
}

bool QtDesktop::watchKeys(std::function<void()> changed)
{
    return NativeKeys::watch(std::move(changed));
}

int QtDesktop::displayCount()
{
    return int(displays().size());
}

QRect QtDesktop::displayFrame(int index)
{
    QScreen* screen = screenAt(index);
    return screen ? screen->geometry() : QRect();
}

QRect QtDesktop::availableArea(int index)
{
    QScreen* screen = screenAt(index);
    return screen ? screen->availableGeometry() : QRect();
}
