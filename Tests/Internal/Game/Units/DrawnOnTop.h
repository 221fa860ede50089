#pragma once
// A check the HUD-piece tests share: whether a piece shows over the ship whatever lies between.

#include "GameEngine/Scene/ModelObject.h"

#include <OgreEntity.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

#include <gtest/gtest.h>

// Every part of the piece is drawn after the ship's hull and without the depth test, that is over
// the ship and whatever else lies in front of it.
inline void expectDrawnOnTop(const ModelObject& piece, const ModelObject& hull)
{
    Ogre::Entity* entity = piece.getEntity();
    ASSERT_NE(entity, nullptr);
    EXPECT_GT(entity->getRenderQueueGroup(), hull.getEntity()->getRenderQueueGroup());
    for (size_t index = 0; index < entity->getNumSubEntities(); ++index)
        EXPECT_FALSE(entity->getSubEntity(index)->getMaterial()->getTechnique(0)->getPass(0)->getDepthCheckEnabled());
}
