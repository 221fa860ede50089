#pragma once
// The gas bottles (kinds 8 and 9): gauges on the player's ship whose four gas streams flow,
// staggered, while the gas is spent, turned towards the aim the human unit gives them.

#include "Game/World/Items/ItemGauge.h"

#include <array>

class ItemGasBottle : public ItemGauge
{
public:
    static constexpr int streamCount = 4;

    ItemGasBottle(Player* owner, const std::string& path, const Ogre::Vector3* position,
                  const Ogre::Quaternion* orientation);
    ~ItemGasBottle() override;

    Ogre::Vector3 streamAim = Ogre::Vector3::ZERO;
    std::array<bool, streamCount> streamActive{};
    std::array<float, streamCount> streamPhase{};
    std::array<float, streamCount> streamSize{};
    ModelObject* getStreamModel(int index) const { return streamModels[static_cast<size_t>(index)].get(); }

protected:
    std::vector<ModelObject*> gaugeModels() const override;
    void stepStreams(float s) override;
    void startStep() override;

private:
    std::array<std::unique_ptr<ModelObject>, streamCount> streamModels;
};
