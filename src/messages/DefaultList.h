#pragma once

#include <QStringList>

// The built-in list: five categories of five messages each, 30 rows.
QStringList defaultMessageList();
