// The visual and pose operations of model objects on real OGRE materials and nodes under Xvfb:
// alpha per recorded pass alpha, colours and their records, selection of materials by name
// prefix, scale and turns, and highlight effects ended by reset and deletion.

#include "GameEngine/Managers/HighlightAnimator.h"
#include "Internal/GameEngine/Support/ModelObjectFixture.h"

#include <OgreEntity.h>
#include <OgreMath.h>
#include <OgreSceneNode.h>

#include <memory>

namespace
{
class ModelObjectVisuals : public ModelObjectFixture
{
};

bool sameColour(const Ogre::ColourValue& a, const Ogre::ColourValue& b)
{
    return std::fabs(a.r - b.r) < 1e-5f && std::fabs(a.g - b.g) < 1e-5f && std::fabs(a.b - b.b) < 1e-5f &&
           std::fabs(a.a - b.a) < 1e-5f;
}

bool sameOrientation(const Ogre::Quaternion& a, const Ogre::Quaternion& b)
{
    return std::fabs(a.Dot(b)) > 0.99999f; // q and -q are the same turn
}
}

// x = recorded pass alpha x alpha: below 1 alpha-blended (writing depth only above queue group
// 80, or always in the depth-writing form), exactly 1 opaque with depth writes, above 1 as it was.
TEST_F(ModelObjectVisuals, AlphaFollowsTheRecordedAlphaOfEachPass)
{
    struct Case
    {
        const char* mesh;
        int layer;
        bool keepDepth;
        std::vector<float> alphas;
        Ogre::SceneBlendFactor source;
        bool depthWrite;
        float diffuseAlpha;
    };
    const Ogre::SceneBlendFactor blended = Ogre::SBF_SOURCE_ALPHA;
    const std::vector<Case> cases = {
        {"SceneTestSquare.mesh", 3, false, {1.0f}, Ogre::SBF_ONE, true, 1.0f},
        {"SceneTestSquare.mesh", 3, false, {1.0f, 0.5f}, blended, false, 0.5f},
        {"SceneTestSquare.mesh", 9, false, {1.0f, 0.5f}, blended, true, 0.5f},
        {"SceneTestSquare.mesh", 3, true, {1.0f, 0.5f}, blended, true, 0.5f},
        {"SceneTestSquare.mesh", 9, true, {1.0f, 0.5f}, blended, true, 0.5f},
        {"SceneTestSquare.mesh", 3, false, {0.5f, 1.0f}, Ogre::SBF_ONE, true, 1.0f},
        {"SceneTestSquare.mesh", 3, false, {1.0f, 0.999995f}, Ogre::SBF_ONE, true, 1.0f}, // below 1e-5: nothing
        {"SceneTestSquare.mesh", 3, false, {0.5f, 2.0f}, blended, false, 2.0f},          // x above 1: kept
        {"SceneTestHalfSquare.mesh", 3, false, {1.0f}, blended, false, 0.5f},
        {"SceneTestHalfSquare.mesh", 3, false, {1.0f, 2.0f}, Ogre::SBF_ONE, true, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mesh) + " layer " + std::to_string(c.layer) + " last alpha " +
                     std::to_string(c.alphas.back()));
        ModelObject* object = square(Ogre::Vector3(0.0f, 0.0f, 10.0f), nullptr, c.mesh);
        object->setRenderLayer(c.layer, false);
        for (float alpha : c.alphas)
            c.keepDepth ? object->setAlphaKeepDepth(alpha) : object->setAlpha(alpha);
        const Ogre::Pass* pass = firstPass(object);
        EXPECT_EQ(pass->getSourceBlendFactor(), c.source);
        EXPECT_EQ(pass->getDepthWriteEnabled(), c.depthWrite);
        EXPECT_FLOAT_EQ(pass->getDiffuse().a, c.diffuseAlpha);
        delete object;
    }
}

TEST_F(ModelObjectVisuals, AlphaZeroTakesTheNodeOutAndTheNextAlphaPutsItBack)
{
    ModelObject* object = square(Ogre::Vector3(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(object->getNode()->getParent(), nullptr); // a new object waits for its first alpha
    object->setAlpha(1.0f);
    EXPECT_EQ(object->getNode()->getParent(), scene->getRootSceneNode());
    object->setAlpha(0.0f);
    EXPECT_EQ(object->getNode()->getParent(), nullptr);
    object->setAlpha(0.5f);
    EXPECT_EQ(object->getNode()->getParent(), scene->getRootSceneNode());
    EXPECT_EQ(firstPass(object)->getSourceBlendFactor(), Ogre::SBF_SOURCE_ALPHA);

    ModelObject* empty = new ModelObject("", Ogre::Vector3::UNIT_SCALE, nullptr, Ogre::Vector3::ZERO,
                                         Ogre::Quaternion::IDENTITY);
    empty->setAlpha(0.0f); // no material set: ignored
    EXPECT_EQ(empty->getNode()->getParent(), scene->getRootSceneNode());
    EXPECT_EQ(empty->getQueryFlags(), 1u);
    empty->setQueryFlags(4);
    EXPECT_EQ(empty->getQueryFlags(), 1u);
    delete empty;
    delete object;
}

TEST_F(ModelObjectVisuals, ColoursKeepTheirRecordsAndTheFade)
{
    ModelObject* object = square(Ogre::Vector3(0.0f, 0.0f, 10.0f));
    object->setAlpha(1.0f);
    Ogre::Pass* pass = firstPass(object);
    const Ogre::ColourValue ambient = pass->getAmbient();
    const Ogre::ColourValue recordedDiffuse = pass->getDiffuse();

    // (0, 0, 0, 0) leaves a colour as it is; (0, 0, 0, 1) is black.
    object->setPassColours(Ogre::ColourValue::ZERO, Ogre::ColourValue(0.5f, 0.5f, 0.5f), Ogre::ColourValue::ZERO,
                           nullptr, false);
    EXPECT_FLOAT_EQ(pass->getSelfIllumination().r, 0.5f);
    EXPECT_TRUE(sameColour(pass->getDiffuse(), recordedDiffuse));
    object->setPassColours(Ogre::ColourValue(0.0f, 1.0f, 0.0f, 0.3f), Ogre::ColourValue(0, 0, 0, 1),
                           Ogre::ColourValue::ZERO, nullptr, false);
    EXPECT_TRUE(sameColour(pass->getDiffuse(), Ogre::ColourValue(0.0f, 1.0f, 0.0f, 1.0f))); // its alpha kept
    EXPECT_TRUE(sameColour(pass->getSelfIllumination(), Ogre::ColourValue(0, 0, 0, pass->getSelfIllumination().a)));
    EXPECT_TRUE(sameColour(pass->getAmbient(), ambient));

    // Blends start from the records: twice is once.
    object->blendColours(0.5f, 1.0f, 0.0f, 0.0f, nullptr, false, false);
    const Ogre::ColourValue once = pass->getDiffuse();
    object->blendColours(0.5f, 1.0f, 0.0f, 0.0f, nullptr, false, false);
    EXPECT_TRUE(sameColour(pass->getDiffuse(), once));
    EXPECT_FLOAT_EQ(once.g, recordedDiffuse.g * 0.5f);

    // A restore gives the recorded colours back and keeps the fade.
    object->setAlpha(0.5f);
    object->restoreColours();
    EXPECT_TRUE(sameColour(pass->getDiffuse(),
                           Ogre::ColourValue(recordedDiffuse.r, recordedDiffuse.g, recordedDiffuse.b, 0.5f)));

    // Re-recording while faded keeps the base alpha: back at alpha 1 the pass is opaque again.
    object->setColours(Ogre::ColourValue(0.0f, 0.0f, 1.0f), Ogre::ColourValue::ZERO, nullptr, true);
    object->setAlpha(1.0f);
    EXPECT_FLOAT_EQ(pass->getDiffuse().a, 1.0f);
    EXPECT_EQ(pass->getSourceBlendFactor(), Ogre::SBF_ONE);
    object->blendColours(0.0f, 1.0f, 0.0f, 0.0f, nullptr, false, false);
    EXPECT_TRUE(sameColour(pass->getDiffuse(), Ogre::ColourValue(0.0f, 0.0f, 1.0f, 1.0f))); // the new record
    delete object;
}

// A fragment names the start of a material name (clones are "<material>_<number>"); no list,
// an empty list or an empty fragment select every material.
TEST_F(ModelObjectVisuals, NameFragmentsSelectMaterialsByPrefix)
{
    struct Case
    {
        std::unique_ptr<std::vector<std::string>> names;
        bool red, glow;
    };
    Case cases[] = {
        {nullptr, true, true},
        {std::make_unique<std::vector<std::string>>(), true, true},
        {std::make_unique<std::vector<std::string>>(std::vector<std::string>{""}), true, true},
        {std::make_unique<std::vector<std::string>>(std::vector<std::string>{"SceneTestG"}), false, true},
        {std::make_unique<std::vector<std::string>>(std::vector<std::string>{"Glow", "Red"}), false, false},
        {std::make_unique<std::vector<std::string>>(std::vector<std::string>{"SceneTestRed", "SceneTestR"}), true,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.names ? c.names->size() : 99);
        ModelObject* object = square(Ogre::Vector3(0.0f, 0.0f, 10.0f), nullptr, "SceneTestGlowingSquare.mesh");
        object->setColours(Ogre::ColourValue(0.0f, 0.25f, 0.0f), Ogre::ColourValue::ZERO, c.names.get(), false);
        object->setLightingEnabled(true, c.names.get());
        EXPECT_EQ(firstPass(object, 0)->getDiffuse().g == 0.25f, c.red);
        EXPECT_EQ(firstPass(object, 1)->getDiffuse().g == 0.25f, c.glow);
        EXPECT_EQ(firstPass(object, 0)->getLightingEnabled(), c.red);
        EXPECT_EQ(firstPass(object, 1)->getLightingEnabled(), c.glow);
        delete object;
    }
}

TEST_F(ModelObjectVisuals, ScaleUnderAParentAndTurnsAboutOwnAxes)
{
    // A child recorded under a parent of scale 2, with scale 2 stored: local 1, and world 3
    // once the parent is scaled 3.
    ModelObject* parent = new ModelObject("", Ogre::Vector3(2.0f, 2.0f, 2.0f), nullptr, Ogre::Vector3(0, 0, 10),
                                          Ogre::Quaternion::IDENTITY);
    ModelObject* child = new ModelObject("", Ogre::Vector3(2.0f, 2.0f, 2.0f), nullptr, Ogre::Vector3(1, 0, 10),
                                         Ogre::Quaternion::IDENTITY);
    parent->attachChildInPlace(child);
    EXPECT_TRUE(child->getLocalScale().positionEquals(Ogre::Vector3::UNIT_SCALE, 1e-5f));
    parent->setLocalScale(Ogre::Vector3(3.0f, 3.0f, 3.0f));
    EXPECT_TRUE(child->getWorldScale().positionEquals(Ogre::Vector3(3.0f, 3.0f, 3.0f), 1e-5f));
    const Ogre::Vector3 attachedAt = child->getNodePosition();
    child->translate(Ogre::Vector3(5.0f, 0.0f, 0.0f)); // attached: stays
    EXPECT_TRUE(child->getNodePosition().positionEquals(attachedAt));

    // Top-level conversions answer their input.
    const Ogre::Vector3 point(1.0f, -2.0f, 3.0f);
    const Ogre::Quaternion turn(Ogre::Degree(30), Ogre::Vector3::UNIT_Z);
    EXPECT_EQ(parent->worldToLocalPosition(point), point);
    EXPECT_EQ(parent->localToWorldPosition(point), point);
    EXPECT_EQ(parent->worldToLocalOrientation(turn), turn);
    EXPECT_EQ(parent->localToWorldOrientation(turn), turn);

    // rotate applies a rotation of the parent's frame on top; pitch turns about the object's
    // own X axis, and back again.
    const Ogre::Quaternion yawed(Ogre::Degree(90), Ogre::Vector3::UNIT_Y);
    const Ogre::Quaternion pitched(Ogre::Degree(90), Ogre::Vector3::UNIT_X);
    parent->setNodeOrientation(yawed);
    parent->rotate(pitched);
    EXPECT_TRUE(sameOrientation(parent->getNodeOrientation(), pitched * yawed));
    parent->setNodeOrientation(yawed);
    parent->pitch(Ogre::Math::HALF_PI);
    EXPECT_TRUE(sameOrientation(parent->getNodeOrientation(), yawed * pitched));
    parent->pitch(-Ogre::Math::HALF_PI);
    EXPECT_TRUE(sameOrientation(parent->getNodeOrientation(), yawed));
    parent->roll(Ogre::Math::HALF_PI);
    EXPECT_TRUE(sameOrientation(parent->getNodeOrientation(), yawed * Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Z)));
    delete child;
    delete parent;
}

// Reset and deletion end the object's highlight effects in the real animator: reset gives back
// the stored scale and the recorded colours, and a deleted object leaves no record behind.
TEST_F(ModelObjectVisuals, ResetAndDeletionEndHighlightEffects)
{
    const bool ownsAnimator = !Singleton<HighlightAnimator>::instance;
    if (ownsAnimator)
        Singleton<HighlightAnimator>::create();
    HighlightAnimator* animator = Singleton<HighlightAnimator>::instance;
    const GameClock saved = *clock;
    clock->renderStep = true;
    clock->renderStepSeconds = 0.125f;

    const auto startEffects = [&](ModelObject* object) {
        animator->addObjectGlowFlash(1.0f, object, Ogre::ColourValue(0.0f, 1.0f, 0.0f));
        animator->addObjectScalePop(object, Ogre::ColourValue::White);
        for (int step = 0; step < 2; ++step)
            animator->updateObjectEffects();
    };
    ModelObject* object = new ModelObject("SceneTestSquare.mesh", Ogre::Vector3(2.0f, 2.0f, 2.0f), nullptr,
                                          Ogre::Vector3(0.0f, 0.0f, 10.0f), Ogre::Quaternion::IDENTITY);
    object->setAlpha(1.0f);
    const Ogre::ColourValue recorded = firstPass(object)->getDiffuse();
    startEffects(object);
    EXPECT_EQ(animator->objectEffectCount(), 2u);
    EXPECT_GT(object->getNode()->getScale().x, 2.0f); // swelling
    EXPECT_LT(firstPass(object)->getDiffuse().r, recorded.r); // flashing green

    object->reset();
    EXPECT_EQ(animator->objectEffectCount(), 0u);
    EXPECT_TRUE(object->getNode()->getScale().positionEquals(Ogre::Vector3(2.0f, 2.0f, 2.0f)));
    EXPECT_FLOAT_EQ(firstPass(object)->getDiffuse().r, recorded.r);
    animator->updateObjectEffects(); // nothing left to undo the reset
    EXPECT_TRUE(object->getNode()->getScale().positionEquals(Ogre::Vector3(2.0f, 2.0f, 2.0f)));

    object->setAlpha(1.0f);
    startEffects(object);
    ModelObject* other = square(Ogre::Vector3(0.0f, 0.0f, 10.0f));
    other->setAlpha(1.0f);
    animator->addObjectGlowFlash(1.0f, other, Ogre::ColourValue::Blue);
    delete object;
    EXPECT_EQ(animator->objectEffectCount(), 1u);
    EXPECT_EQ(animator->getObjectEffects().front().target, other);
    animator->updateObjectEffects(); // steps only the live object
    delete other;
    EXPECT_EQ(animator->objectEffectCount(), 0u);

    *clock = saved;
    if (ownsAnimator)
        Singleton<HighlightAnimator>::destroy();
}
