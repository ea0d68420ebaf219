/*
 * Prepares the help tests' program in a German locale with empty settings, its prints going to a
 * PDF file of the case's own.
 */
#include "support/HelpFixture.h"

#include "app/App.h"
#include "settings/Settings.h"
#include "ui/WindowKeeper.h"

#include <QDateTime>
#include <QPrinter>

void HelpFixture::setUp()
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    m_desktop = &m_program.setup();
    m_program.application().settings().setValues({});
    // A millisecond stamp keeps this case's PDF apart from an earlier case's file.
    m_pdf = m_dir.filePath(QString("help-%1.pdf").arg(QDateTime::currentMSecsSinceEpoch()));
    m_desktop->preparePrinter = [this](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdf);
    };
}

void HelpFixture::tearDown()
{
    QLocale::setDefault(m_systemLocale);
    m_program.stop();
}

HelpWindow* HelpFixture::help()
{
    return windows().openHelp();
}
