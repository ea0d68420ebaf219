/*
 * Holds the installed ModifierKeys, owned by the caller; install() swaps in new keys and returns
 * the previous ones.
 */
#include "desktop/ModifierKeys.h"

#include <QtGlobal>
#include <utility>

namespace {
ModifierKeys* s_keys = nullptr;
} // namespace

ModifierKeys& ModifierKeys::instance()
{
    if (!s_keys)
        qFatal("No modifier keys installed: start-up installs them before anything reads them");
    return *s_keys;
}

ModifierKeys* ModifierKeys::install(ModifierKeys* keys)
{
    return std::exchange(s_keys, keys);
}
