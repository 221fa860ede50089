#include "Platform/Platform.h"

#include <iostream>

int main()
{
    Platform::raiseThreadPriority();
    std::cout << "The game object and its window are not built yet; the foundation libraries and tests are." << std::endl;
    return 0;
}
