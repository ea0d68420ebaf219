#pragma once

#include <QString>

// The program's version as the build supplies it.
namespace Version {
int major();
int minor();
int bugFix();
QString shortText(); // "1.0.0"
QString longText();  // "1.0.0 x86_64"
} // namespace Version
