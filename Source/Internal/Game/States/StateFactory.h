#pragma once
// Builds the handler of a state id: null for ids without one (24, and ids outside 1 to 38).

class StateSceneHandler;

StateSceneHandler* createStateSceneHandler(int stateId);
