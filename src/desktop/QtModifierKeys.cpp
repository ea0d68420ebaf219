#include "desktop/QtModifierKeys.h"

#include "desktop/NativeKeys.h"

#include <QGuiApplication>

ModifierKeys::State QtModifierKeys::keyState()
{
    // Kept current from the window system's events where it can; Qt asks the server at every call
    // (on xcb the global state, whichever application has the focus).
    Qt::KeyboardModifiers m;
    if (!NativeKeys::modifiers(m))
        m = QGuiApplication::queryKeyboardModifiers();
    State s;
    s.ctrl = m.testFlag(Qt::ControlModifier);
    s.alt = m.testFlag(Qt::AltModifier);
    s.super = m.testFlag(Qt::MetaModifier);
    s.shift = m.testFlag(Qt::ShiftModifier);
    return s;
}

bool QtModifierKeys::watchKeys(std::function<void()> changed)
{
    return NativeKeys::watch(std::move(changed));
}
