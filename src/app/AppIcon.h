#pragma once

#include <QIcon>

// The program's icon in every size it ships, from the resources built into the library.
QIcon applicationIcon();
