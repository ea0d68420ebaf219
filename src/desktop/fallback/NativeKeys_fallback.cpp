#include "desktop/NativeKeys.h"

// Qt's own query of the key state is cheap on these platforms.
bool NativeKeys::modifiers(Qt::KeyboardModifiers&)
{
    return false;
}

bool NativeKeys::watch(std::function<void()>)
{
    return false;
}
