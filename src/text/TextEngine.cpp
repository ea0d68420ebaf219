/*
 * Makes engines through one process-wide factory when one is set, and a QtTextEngine otherwise;
 * setFactory swaps the factory and hands back the one it replaces.
 */
#include "text/TextEngine.h"

#include "text/QtTextEngine.h"

namespace {
TextEngine::Factory& factory()
{
    static TextEngine::Factory f;
    return f;
}
} // namespace

std::unique_ptr<TextEngine> TextEngine::create()
{
    if (factory())
        return factory()();
    return std::make_unique<QtTextEngine>();
}

TextEngine::Factory TextEngine::setFactory(Factory f)
{
    Factory previous = std::move(factory());
    factory() = std::move(f);
    return previous;
}
