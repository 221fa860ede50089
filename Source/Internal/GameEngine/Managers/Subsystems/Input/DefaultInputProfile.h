#pragma once
// The game's built-in input profile: 42 general actions and three controller blocks of 35.
// The shipped "defaultinput.xml" holds the same table; the input manager falls back to this one
// when neither the player's profile nor the default file can be read.

class InputManager;

namespace DefaultInputProfile
{
// Appends the built-in table to the manager's (empty) table and sets the block size.
void build(InputManager& manager);
}
