#pragma once
// Fifty thin ray models in a small region just around the players that stretch along the travel
// direction as they go faster; rays left behind come back mirrored ahead, more per frame the
// faster the players move, and each fades out towards the edge of the region. The field also
// tints the three star-dust materials with the area's colours. Ray positions are kept on the
// logic side, so a move queued while the render thread draws is measured at once.

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <vector>

class ModelObject;

class EtherField
{
public:
    static constexpr int rayCount = 50;

    EtherField();
    ~EtherField();
    EtherField(const EtherField&) = delete;
    EtherField& operator=(const EtherField&) = delete;

    // "Ether" white, then the rays of "etherray.mesh" around the tracked point, hidden.
    void build();
    // Tints "StarDust0..2" and colours every ray.
    void setColour(const Ogre::ColourValue& colour);
    // Every ray hidden until the next update shows those in range.
    void reset();
    // On render steps while the time scale is not 0 (the caller decides).
    void update();
    void shiftOrigin(const Ogre::Vector3& offset);

    const std::vector<ModelObject*>& getRays() const { return rays; }
    const std::vector<Ogre::Vector3>& getRayPositions() const { return rayPositions; }
    // Rays moved by the last update.
    int getMovedCount() const { return movedCount; }

private:
    std::vector<ModelObject*> rays; // owned
    std::vector<Ogre::Vector3> rayPositions;
    int movedCount = 0;
};
