#include "GameEngine/DelayedFunctionQueue.h"

#include "GameEngine/DelayedFunction.h"
#include "GameEngine/Managers/LogManager.h"

#include <OgreException.h>

#include <algorithm>
#include <exception>
#include <string>

DelayedFunctionQueue::DelayedFunctionQueue()
{
    commands.reserve(reservedCommands);
}

DelayedFunctionQueue::~DelayedFunctionQueue()
{
    logLine("Delayed functions vector size = " + std::to_string(commands.capacity()), 2);
    for (DelayedFunction* function : commands)
        delete function;
}

void DelayedFunctionQueue::push(DelayedFunction* function)
{
    if (function)
        commands.push_back(function);
}

void DelayedFunctionQueue::discardFor(const void* object)
{
    if (!object)
        return;
    for (DelayedFunction*& function : commands)
        if (function && function->refersTo(object))
        {
            delete function;
            function = nullptr;
        }
    // While a run is in progress its indexes must stay valid; it skips the emptied entries.
    if (!running)
        commands.erase(std::remove(commands.begin(), commands.end(), nullptr), commands.end());
}

void DelayedFunctionQueue::run()
{
    // A command that runs the queue itself would execute entries twice; the outer run covers it.
    if (running)
        return;
    running = true;
    const std::size_t count = commands.size();
    for (std::size_t index = 0; index < count; ++index)
    {
        // Taken out before it runs: execute() may append, which can move the storage.
        DelayedFunction* function = commands[index];
        commands[index] = nullptr;
        if (!function)
            continue;
        try
        {
            function->execute();
        }
        catch (const Ogre::Exception& exception)
        {
            logLine("Delayed function of kind " + std::to_string(function->getType()) +
                        " failed and was dropped: " + exception.getDescription(), 1);
        }
        catch (const std::exception& exception)
        {
            logLine("Delayed function of kind " + std::to_string(function->getType()) +
                        " failed and was dropped: " + exception.what(), 1);
        }
        delete function;
    }
    commands.erase(commands.begin(), commands.begin() + static_cast<std::ptrdiff_t>(count));
    running = false;
}
