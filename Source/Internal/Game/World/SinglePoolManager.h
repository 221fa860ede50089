#pragma once
// The name the gate, planet, black-hole and shrine managers give their base: the one pooled-element
// manager that every pooled world manager builds on.

#include "Game/World/PooledElementManager.h"

using SinglePoolManager = PooledElementManager;
