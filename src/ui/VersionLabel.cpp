/*
 * Puts the build's long version text into the label, gives it a spoken name built from that text,
 * then sizes the label to fit.
 */
#include "ui/VersionLabel.h"

#include "ui/LabelFit.h"
#include "update/Version.h"

#include <QLabel>

void showVersion(QLabel* label)
{
    label->setText(Version::longText());
    label->setAccessibleName(QStringLiteral("Glimmerline version %1").arg(Version::longText()));
    fitToText(label);
}
