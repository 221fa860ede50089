#pragma once
// Three shells of large camera-facing cloud billboards around the point the altar backdrop
// follows: near, middle and far. A cloud that falls too far behind comes back mirrored into the
// half space ahead, and every cloud fades by the sine of its squared distance. The layer keeps
// the clouds' positions and alphas on the logic side and hands them to the billboard sets while
// the render thread is idle, else on the next render step.

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <vector>

class BillboardGroup;
struct BillboardEntry;

class CloudLayer
{
public:
    struct Ring
    {
        float radius;
        float alphaFactor;
    };
    // A cloud's logic-side state; what the billboard shows after the next hand-over.
    struct CloudState
    {
        Ogre::Vector3 position = Ogre::Vector3::ZERO;
        float alpha = 1.0f;
        float rotation = 0.0f;
        float size = 0.0f;
    };

    static constexpr int shellCount = 3;
    static constexpr int cloudsPerShell = 10;
    static constexpr int renderQueueGroup = 94;
    // Below this alpha a cloud changes no pixel (its texture's alpha is at most 1 and colours have
    // 8 bits), so its billboard gets zero size. Every cloud is a quad about the screen's size,
    // blended: hiding the invisible ones (at the rim of their shell, fading in or waiting to be
    // brought back ahead) saves the software renderer a full screen of blending each.
    static constexpr float invisibleAlpha = 0.5f / 255.0f;

    CloudLayer();
    ~CloudLayer();
    CloudLayer(const CloudLayer&) = delete;
    CloudLayer& operator=(const CloudLayer&) = delete;

    // The three shells "CloudBillboardSet0..2" on "Cloud0..2" around the tracked point. Needs the
    // current scene; without one the layer stays empty.
    void build();
    // Tints "Cloud0" and "Cloud1"; the far shell keeps its own colour.
    void setColour(const Ogre::ColourValue& colour);
    // Once per pass: clouds refreshed on logic steps or after the tracked point moved a unit.
    void update();
    void shiftPositions(const Ogre::Vector3& offset);

    const Ogre::Vector3& getCentre() const { return centre; }
    const std::vector<CloudState>& getClouds() const { return states; }
    // The size a cloud's billboard shows: its own, or 0 while it is invisible.
    static float shownSize(const CloudState& state);
    const std::vector<Ring>& getRings() const { return rings; }
    const std::vector<BillboardGroup*>& getGroups() const { return groups; }

private:
    // Refreshes one cloud against the tracked point F and travel direction N.
    void refreshCloud(size_t index, const Ogre::Vector3& point, const Ogre::Vector3& normal);
    // Hands every changed group's clouds to its billboard set and turns them to the viewpoint.
    void showClouds(const Ogre::Vector3& viewpoint);

    Ogre::Vector3 centre = Ogre::Vector3::ZERO;
    std::vector<BillboardGroup*> groups;  // owned
    std::vector<BillboardEntry*> clouds;  // owned by the groups
    std::vector<Ring> rings;
    std::vector<CloudState> states;
    std::vector<bool> groupChanged; // per group: its clouds moved since the set's bounds were computed
};
