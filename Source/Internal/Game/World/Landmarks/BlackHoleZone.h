#pragma once
// The influence zone of a black hole: tells the player units when they enter and leave its
// reach, veils an entering unit's camera in black, darkens the cameras that come near and beats a
// heartbeat that quickens as a camera approaches.

#include <cstdint>

class Element;

class BlackHoleZone
{
public:
    BlackHoleZone(Element* owner, float radius);
    virtual ~BlackHoleZone();
    BlackHoleZone(const BlackHoleZone&) = delete;
    BlackHoleZone& operator=(const BlackHoleZone&) = delete;

    virtual void update();
    // Inside count 0 and the heartbeat timed from now.
    void restart();

    // The veil alpha at the nearness factor n: 0 at the black hole's surface, 1 at the zone's
    // radius.
    static float veilAlpha(float n);

    Element* owner;
    float radius;
    int32_t insideCount = 0;
    uint32_t lastBeatMs = 0;
    // The nearness factor of the last update that reached the cameras.
    float nearness = 0.0f;
};
