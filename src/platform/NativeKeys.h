#pragma once

#include <Qt>

// The global modifier state, whichever application has the focus.
namespace NativeKeys {

// Sets `state` and returns true where the window system keeps us told of every change (no request per
// call); false where it cannot, and the caller asks Qt.
bool modifiers(Qt::KeyboardModifiers& state);

} // namespace NativeKeys
