#pragma once
// Builds the handler of a state id: null for ids without one (24, and ids outside 1 to 38).

#include <string>
#include <vector>

class StateSceneHandler;

StateSceneHandler* createStateSceneHandler(int stateId);

// Where the game goes when a state's handler could not be built: the home menu, or the end of the
// program when the home menu itself is the one missing.
int stateInPlaceOfMissingScreen(int stateId);

// Start options: the next handler built for the test levels (33) is the sandbox with the named
// scene (all scenes for an empty name), once; the lines are logged (level 1) right before the
// first handler is built, when the log is open.
void requestSandboxStart(const std::string& sceneName);
void setStartProblems(const std::vector<std::string>& lines);
