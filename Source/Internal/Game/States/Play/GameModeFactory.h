#pragma once
// Builds the game mode of a play-state id: 29 story, 30 boss trial, 31 versus, 32 dream levels,
// 33 test levels, 34 score attack, 35 arcade; null for any other id.

class StateSceneHandler;

StateSceneHandler* createGameMode(int stateId);
