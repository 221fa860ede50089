#pragma once
// Brings the runtime kernel up and down: the installed log and allocator, the timer, and the
// display-driver check; stop ends every runtime thread and system singleton in a fixed order.

namespace CVR {

class Allocator;
class Log;

class RuntimeSystem
{
public:
    // False (changing nothing) when already started; otherwise installs everything and returns
    // whether the display-driver shim is active.
    static bool start(Log* log, Allocator* allocator);
    static void stop();
    static bool isStarted();
    static bool isDisplayShimActive();

    // The display side of start and stop, installed by display discovery: checkDisplay starts
    // discovery and returns whether the driver shim became active; shutdownDisplay undoes it.
    // Without them there is no display driver: compatibility mode, shim inactive.
    struct DisplayHooks
    {
        bool (*checkDisplay)() = nullptr;
        void (*shutdownDisplay)() = nullptr;
    };
    static void setDisplayHooks(const DisplayHooks& hooks);

private:
    static bool checkDisplayDriver();
};

} // namespace CVR
