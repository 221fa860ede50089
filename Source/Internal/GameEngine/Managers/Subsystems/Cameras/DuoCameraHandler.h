#pragma once
// Spectator framing that keeps two ships in view: it centres on the mean of the points of track
// list 0 and backs away until two such points fit across the view.

#include "GameEngine/Managers/Subsystems/Cameras/ObserverCameraHandler.h"

class DuoCameraHandler : public SpectatorCameraHandler
{
public:
    explicit DuoCameraHandler(CameraMount* mount);

    void updatePosition() override;
};
