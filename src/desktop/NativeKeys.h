#pragma once

#include <Qt>
#include <functional>

// The global modifier state, whichever application has the focus.
namespace NativeKeys {

// Sets `state` and returns true where the window system keeps us told of every change (no request per
// call); false where it cannot, and the caller asks Qt.
bool modifiers(Qt::KeyboardModifiers& state);

// Calls `changed` on the GUI thread after every change of the modifier state (a later call replaces it);
// false where the window system does not tell.
bool watch(std::function<void()> changed);

} // namespace NativeKeys
