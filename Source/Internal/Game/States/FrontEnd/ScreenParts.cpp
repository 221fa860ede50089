/*
 * Stateless helpers in three groups: numbers become weighted scores and star captions, colours are
 * scaled or handed to the session and the overlay, and scene objects (text pairs, model materials)
 * are built, recoloured and released. Code that reaches a singleton checks it for null first, so a
 * call without a session, graphics manager or scene does less or nothing. A pair from makeText
 * belongs to the caller until deleteText.
 */
#include "Game/States/FrontEnd/ScreenParts.h"

#include "Game/Rules/ColourScaling.h"
#include "GameEngine/Foundation/Singleton.h"
#include "Game/Rules/SessionManager.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/OverlayManager.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/TextPair.h"

#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSceneNode.h>
#include <OgreSubMesh.h>

#include <limits>

int64_t ScreenParts::difficultyWeight(int difficulty)
{
    return difficulty == 2 ? 2 : difficulty == 3 ? 4 : 1;
}

int64_t ScreenParts::weightedScore(int64_t score, int difficulty)
{
    int64_t product = 0;
    // The weight is positive, so an overflowing product has the score's sign and clamps to that
    // end: at difficulty 3 a score of 2^61 would give 2^63, one past the maximum, and returns the
    // maximum.
    if (__builtin_mul_overflow(score, difficultyWeight(difficulty), &product))
        return score < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return product;
}

std::string ScreenParts::progressStars(int progress)
{
    if (progress <= 0)
        return std::string();
    if (progress <= 5)
        return std::string(static_cast<size_t>(progress), '*') + " ";
    // From 6 up, one star and the number replace the row: 3 gives "*** ", 7 gives "*.7 ".
    return "*." + std::to_string(progress) + " ";
}

std::string ScreenParts::slotStars(int zizir)
{
    if (zizir == 0)
        return " ";
    if (zizir >= 1 && zizir <= 5)
        return std::string(static_cast<size_t>(zizir), '*') + "\n\n\n\n";
    // Negative values land here too: -1 gives "-1*." and the line feeds.
    return std::to_string(zizir) + "*.\n\n\n\n";
}

Ogre::ColourValue ScreenParts::atBrightness(Ogre::ColourValue colour, float brightness)
{
    scaleColourToBrightness(colour, brightness);
    return colour;
}

Ogre::ColourValue ScreenParts::halved(const Ogre::ColourValue& colour)
{
    return Ogre::ColourValue(colour.r * 0.5f, colour.g * 0.5f, colour.b * 0.5f, colour.a);
}

void ScreenParts::setMainColour(const Ogre::ColourValue& colour)
{
    if (SessionManager* session = Singleton<SessionManager>::instance)
        session->firstColour = colour;
    // The session keeps the colour as given; only the overlay's copy is scaled.
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (graphics && graphics->overlayManager)
        graphics->overlayManager->setPendingTextColour(atBrightness(colour, 1.0f));
}

Ogre::ColourValue ScreenParts::lightsColour(const Ogre::ColourValue& colour)
{
    // A channel from 0 to 1 lands between 0.2 and 1, so black still gives a dim grey light.
    return Ogre::ColourValue(0.8f * colour.r + 0.2f, 0.8f * colour.g + 0.2f, 0.8f * colour.b + 0.2f, 1.0f);
}

bool ScreenParts::sceneAvailable()
{
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics && graphics->getCurrentScene();
}

TextPair* ScreenParts::makeText(const Ogre::UTFString& caption, const std::string& font, float height,
                                const Ogre::ColourValue& colour, const Ogre::ColourValue& rimColour,
                                ModelObject* anchor, const Ogre::Vector3& offset, int horizontal, int vertical)
{
    if (!sceneAvailable())
        return nullptr;
    auto* pair = new TextPair(caption, font, "Glow", height, colour, rimColour);
    pair->setTextAlignment(horizontal, vertical);
    pair->setOffset(offset);
    pair->attachTo(anchor);
    return pair;
}

void ScreenParts::deleteText(TextPair*& pair)
{
    if (!pair)
        return;
    // Both texts leave their nodes while the pair still exists, because they are reached through
    // it.
    for (MovableText* text : {pair->main, pair->second})
        if (text && text->getParentSceneNode())
            text->getParentSceneNode()->detachObject(text);
    delete pair;
    // Clearing the caller's own pointer makes a second call return at once.
    pair = nullptr;
}

void ScreenParts::setTextColour(TextPair* pair, const Ogre::ColourValue& colour)
{
    if (pair && pair->main)
        pair->main->setColour(colour, 0.6f);
}

void ScreenParts::setColoursExcept(ModelObject* model, const Ogre::ColourValue& diffuse,
                                   const Ogre::ColourValue& emissive, const Ogre::ColourValue& ambient,
                                   const std::vector<std::string>& excluded)
{
    if (!model || !model->hasEntity() || !Ogre::MeshManager::getSingletonPtr())
        return;
    // The model's materials are clones named after the mesh's own: the mesh's names select them.
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().getByName(model->getMeshFileName(), "General");
    // getByName finds a mesh but does not load it, so an unknown mesh leaves the model unchanged.
    if (!mesh)
        return;
    std::vector<std::string> names;
    for (const Ogre::SubMesh* subMesh : mesh->getSubMeshes())
    {
        const std::string& name = subMesh->getMaterialName();
        bool keep = true;
        // A case-sensitive substring test: "Eye" also excludes "EyeRim", and an empty part
        // excludes every material.
        for (const std::string& part : excluded)
            if (name.find(part) != std::string::npos)
                keep = false;
        if (keep && !name.empty())
            names.push_back(name);
    }
    if (names.empty())
        return;
    model->setPassColours(diffuse, emissive, ambient, &names, false);
}
