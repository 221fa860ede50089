#pragma once
// The game's built-in input profile: 42 general actions and three controller blocks of 35, the
// first block on keyboard and mouse, the second on joystick 0, the third on joystick 1. The
// shipped "defaultinput.xml" is this table as the input manager saves it (a test keeps the two
// equal; Tools/ProfileWriter writes the file again after a change here). The input manager falls
// back to this table when neither the player's profile nor the default file can be read.

class InputManager;

namespace DefaultInputProfile
{
// Appends the built-in table to the manager's (empty) table and sets the block size.
void build(InputManager& manager);
}
