#pragma once
// The shared OGRE window of a test binary: one graphics manager with its render thread, Root
// and window, started on first use and shut down at the end of the run (or earlier, by a test
// that needs to start OGRE its own way). Needs a display: run under Xvfb.

#include <string>

class CompositorController;
class GraphicsManager;

namespace GraphicsTestEnvironment
{
// The started graphics manager (Singleton<GraphicsManager>::instance), with a clock and a log.
// Graphics.xml is read from and written to a temporary folder. Fails the test when set-up fails.
GraphicsManager* graphics();
// A compositor controller shared by every test of the process that needs one of its own. Its
// destructor removes every compositor definition from OGRE, as the game's does at shutdown, so it
// lives until the graphics manager is shut down: a test that deleted one would leave the tests
// after it in the process with no compositors. Null when the graphics manager cannot start.
CompositorController* compositorController();
// Shuts the shared graphics manager down, its compositor controller first (no effect when it is
// not running).
void shutDown();
// A temporary folder of this test process, created on first use and removed at the end of the run.
const std::string& temporaryFolder();
}
