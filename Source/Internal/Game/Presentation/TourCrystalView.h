#pragma once
// The tour view that presents the current area: its icon and then its avatar float in front of
// the camera, fading in and out, while the prompter types the area's four texts. The per-area
// models are rebuilt on every level entry (buildMarkers). Without a scene it builds no models.

#include "Game/Presentation/TourView.h"

#include <cstdint>
#include <vector>

class ModelObject;
class Prompter;

class TourCrystalView : public TourView
{
public:
    TourCrystalView();
    ~TourCrystalView() override;

    // The icon and avatar models of the catalogue's areas, made again.
    void buildMarkers();
    void reset() override;
    void start() override;
    void update() override;

    // The game-language texts of an area (four from 156 for areas 0 to 4, none for the others).
    static std::vector<int32_t> textIdsFor(int areaIndex);
    // The fade of a show phase over its progress: in over 0.3, out from 0.7.
    static float envelope(float p);

    ModelObject* globe = nullptr;
    std::vector<ModelObject*> areaIcons;
    std::vector<ModelObject*> areaAvatars;
    Prompter* prompter = nullptr;
    std::vector<int32_t> promptTextIds;
    int buildCount = 0;

private:
    void deleteMarkers();
    // The current area's icon and avatar; null when the index names none of the built ones.
    ModelObject* currentIcon() const;
    ModelObject* currentAvatar() const;
    void placeAt(ModelObject* model, float distance, bool pitched) const;
};
