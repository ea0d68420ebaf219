#include "ui/HelpPrint.h"

#include "desktop/Dialogs.h"
#include "ui/StyledTextPrinter.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

namespace {

// The page as the layout assumes it, in points, whatever paper is chosen.
constexpr qreal kPageWidth = 540;
constexpr qreal kPageHeight = 720;
constexpr qreal kLeft = 36;
constexpr qreal kTop = 36;
constexpr qreal kWrapWidth = kPageWidth - 48;
constexpr qreal kBlockHeight = kPageHeight - 48;

QFont surfaceFont(const QString& family, bool bold, QFont::StyleHint hint)
{
    QFont font(family, 10);
    font.setStyleHint(hint); // where neither the face nor a metric twin is installed
    font.setBold(bold);
    return font;
}

// The surface's font between the footers. The help text does not take it: it prints in its own fonts.
QFont pageFont()
{
    return surfaceFont(QStringLiteral("Courier"), true, QFont::TypeWriter);
}

QFont footerFont()
{
    return surfaceFont(QStringLiteral("Arial"), false, QFont::SansSerif);
}

void drawFooter(QPainter& painter, int page, const QString& stamp)
{
    // Positions are in points; the surface counts in its own device units.
    const qreal k = painter.device()->logicalDpiX() / 72.0;
    const qreal ky = painter.device()->logicalDpiY() / 72.0;
    painter.setFont(footerFont());
    painter.drawText(QPointF(40 * k, 720 * ky), QStringLiteral("page ") + QString::number(page));
    painter.drawText(QPointF(100 * k, 720 * ky), stamp);
}

} // namespace

QString helpTimeStamp(const QDateTime& when)
{
    const QLocale locale;
    return locale.toString(when.time(), QLocale::ShortFormat) + QStringLiteral(", ") +
           locale.toString(when.date(), QLocale::ShortFormat);
}

void printHelpText(const QTextDocument& text, QWidget* parent)
{
    const QString stamp = helpTimeStamp(QDateTime::currentDateTime());

    QPrinter printer(QPrinter::HighResolution);
    if (!Dialogs::instance().printDialog(printer, parent))
        return;
    // The surface's origin half an inch in from the paper's corner: the 540 x 720 page then sits
    // exactly on US Letter and inside A4.
    printer.setPageMargins(QMarginsF(36, 36, 36, 36), QPageLayout::Point);

    QPainter painter;
    if (!painter.begin(&printer)) {
        // Only an output the system refuses at once (say, a PDF file that cannot be written);
        // saying so beats a print that silently never happened.
        Dialogs::instance().messageBox(QStringLiteral("The help could not be printed."), parent);
        return;
    }
    painter.setPen(QColor(0, 0, 0));
    painter.setFont(pageFont());

    StyledTextPrinter printed(text, painter, kWrapWidth);
    int page = 1;
    while (!printed.atEnd()) {
        printed.drawBlock(kLeft, kTop, kBlockHeight);
        if (!printed.atEnd()) {
            drawFooter(painter, page, stamp);
            painter.setFont(pageFont());
            printer.newPage();
            ++page;
        }
    }
    drawFooter(painter, page, stamp);
    painter.end();
}
