#include "Game/Presentation/ProgressFlags.h"

void ProgressFlags::update()
{
    // Not logged: it runs on every rendered pass.
    ++updateCount;
}
