// The model objects' deferred scene commands under Xvfb: every kind changes the scene at once
// while the render-idle flag is set, and otherwise queues one command of its kind that brings
// the same result when the queue runs; commands of a deleted object never run.

#include "GameEngine/DelayedFunction.h"
#include "Internal/GameEngine/Support/ModelObjectFixture.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>

#include <functional>

namespace
{
class ModelObjectCommands : public ModelObjectFixture
{
};

using Probe = std::function<std::vector<float>(ModelObject*)>;

std::vector<float> colours(ModelObject* object)
{
    const Ogre::Pass* pass = firstPass(object);
    std::vector<float> values;
    for (const Ogre::ColourValue& c : {pass->getDiffuse(), pass->getSelfIllumination(), pass->getAmbient()})
        values.insert(values.end(), {c.r, c.g, c.b, c.a});
    return values;
}

struct KindCase
{
    int kind;
    std::function<void(ModelObject*)> prepare; // while the flag is set
    std::function<void(ModelObject*)> change;
    Probe probe;
};

const Ogre::ColourValue green(0.0f, 1.0f, 0.0f, 1.0f);
const Ogre::ColourValue blue(0.0f, 0.0f, 1.0f, 1.0f);

std::vector<KindCase> kindCases()
{
    const auto shown = [](ModelObject* o) { o->setAlpha(1.0f); };
    return {
        {2, [](ModelObject* o) { o->setAlpha(1.0f), o->setColours(green, blue, nullptr, false); },
         [](ModelObject* o) { o->restoreColours(); }, colours},
        {3, shown, [](ModelObject* o) { o->setLightingEnabled(true, nullptr); },
         [](ModelObject* o) { return std::vector<float>{float(firstPass(o)->getLightingEnabled())}; }},
        {4, shown, [](ModelObject* o) { o->setPassColours(green, blue, Ogre::ColourValue(1, 0, 1, 1), nullptr, false); },
         colours},
        {5, shown, [](ModelObject* o) { o->setColours(green, blue, nullptr, false); }, colours},
        {6, shown, [](ModelObject* o) { o->blendColours(0.5f, 0.0f, 0.0f, 1.0f, nullptr, false, false); }, colours},
        {7, shown, [](ModelObject* o) { o->setRenderLayer(9, false); },
         [](ModelObject* o) {
             return std::vector<float>{float(o->getEntity()->getRenderQueueGroup()),
                                       float(firstPass(o)->getDepthCheckEnabled())};
         }},
        {8, shown, [](ModelObject* o) { o->setQueryFlags(4); },
         [](ModelObject* o) { return std::vector<float>{float(o->getQueryFlags())}; }},
        {11, shown, [](ModelObject* o) { o->setNodePosition(Ogre::Vector3(1.0f, 2.0f, 3.0f)); },
         [](ModelObject* o) {
             const Ogre::Vector3 p = o->getNode()->getPosition();
             return std::vector<float>{p.x, p.y, p.z};
         }},
        {12, shown,
         [](ModelObject* o) { o->setNodeOrientation(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y)); },
         [](ModelObject* o) {
             const Ogre::Quaternion q = o->getNode()->getOrientation();
             return std::vector<float>{q.w, q.x, q.y, q.z};
         }},
        {13, shown, [](ModelObject* o) { o->setLocalScale(Ogre::Vector3(2.0f, 3.0f, 4.0f)); },
         [](ModelObject* o) {
             const Ogre::Vector3 s = o->getNode()->getScale();
             return std::vector<float>{s.x, s.y, s.z};
         }},
        {14, shown, [](ModelObject* o) { o->setAlpha(0.5f); },
         [](ModelObject* o) {
             const Ogre::Pass* pass = firstPass(o);
             return std::vector<float>{pass->getDiffuse().a, float(pass->getSourceBlendFactor()),
                                       float(pass->getDepthWriteEnabled())};
         }},
        {15, shown, [](ModelObject* o) { o->setAlphaKeepDepth(0.5f); },
         [](ModelObject* o) {
             const Ogre::Pass* pass = firstPass(o);
             return std::vector<float>{pass->getDiffuse().a, float(pass->getSourceBlendFactor()),
                                       float(pass->getDepthWriteEnabled())};
         }},
        {16, [](ModelObject* o) { o->setAlpha(1.0f), o->setAlpha(0.0f); }, [](ModelObject* o) { o->reattachNode(); },
         [](ModelObject* o) { return std::vector<float>{float(o->getNode()->getParent() != nullptr)}; }},
        {17, shown, [](ModelObject* o) { o->detachNode(); },
         [](ModelObject* o) { return std::vector<float>{float(o->getNode()->getParent() != nullptr)}; }},
    };
}
}

TEST_F(ModelObjectCommands, EachKindChangesAtOnceOrQueuesItselfForTheSameResult)
{
    for (const KindCase& c : kindCases())
    {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        const size_t before = queue->size();

        ModelObject* now = square(Ogre::Vector3(0.0f, 0.0f, 10.0f));
        c.prepare(now);
        const std::vector<float> unchanged = c.probe(now);
        c.change(now);
        const std::vector<float> changed = c.probe(now);
        EXPECT_NE(changed, unchanged);
        EXPECT_EQ(queue->size(), before);

        ModelObject* later = square(Ogre::Vector3(0.0f, 0.0f, 10.0f));
        c.prepare(later);
        ASSERT_EQ(c.probe(later), unchanged);
        clock->renderIdle = false;
        c.change(later);
        clock->renderIdle = true;
        ASSERT_EQ(queue->size(), before + 1);
        const DelayedFunction* command = queue->peek(before);
        EXPECT_EQ(command->getType(), c.kind);
        EXPECT_EQ(command->getObject(), later);
        EXPECT_EQ(c.probe(later), unchanged);
        queue->run();
        EXPECT_EQ(c.probe(later), changed);
        delete later;
        delete now;
    }
}

// Node commands look at the flag again when they run: found clear, they queue a fresh copy and
// change nothing, so a run made while a frame is drawn never touches the graph.
TEST_F(ModelObjectCommands, NodeCommandsRunWhileDrawingQueueThemselvesAgain)
{
    ModelObject* object = square(Ogre::Vector3(0.0f, 0.0f, 10.0f));
    object->setAlpha(1.0f);
    Ogre::Node* hanging = object->getNode()->getParent();
    ASSERT_NE(hanging, nullptr);
    const size_t before = queue->size();
    clock->renderIdle = false;
    object->setAlpha(0.0f); // kinds 14 ...
    queue->run();           // ... and 17, queued by the alpha change
    ASSERT_EQ(queue->size(), before + 1);
    EXPECT_EQ(queue->peek(before)->getType(), 17);
    queue->run(); // still drawing: queued anew
    ASSERT_EQ(queue->size(), before + 1);
    EXPECT_EQ(queue->peek(before)->getType(), 17);
    EXPECT_EQ(queue->peek(before)->getObject(), object);
    EXPECT_EQ(object->getNode()->getParent(), hanging);
    clock->renderIdle = true;
    queue->run();
    EXPECT_EQ(queue->size(), before);
    EXPECT_EQ(object->getNode()->getParent(), nullptr);
    delete object;
}

// An object deleted while its changes wait takes them with it, also the node commands of a
// child that name its node; nothing left in the queue refers to it.
TEST_F(ModelObjectCommands, ADeletedObjectsCommandsNeverRun)
{
    const size_t before = queue->size();
    std::vector<ModelObject*> objects;
    for (const KindCase& c : kindCases())
    {
        ModelObject* object = square(Ogre::Vector3(0.0f, 0.0f, 10.0f));
        c.prepare(object);
        objects.push_back(object);
    }
    ModelObject* parent = square(Ogre::Vector3(0.0f, 0.0f, 10.0f));
    ModelObject* child = square(Ogre::Vector3(1.0f, 0.0f, 0.0f), parent);
    handOver();
    const std::vector<KindCase> cases = kindCases();
    for (size_t index = 0; index < cases.size(); ++index)
        cases[index].change(objects[index]);
    child->setAlpha(1.0f);
    EXPECT_EQ(queue->size(), before + cases.size() + 1);
    settle();
    queue->run(); // the child's node now hangs under the parent's node
    EXPECT_EQ(child->getNode()->getParent(), parent->getNode());
    handOver();
    child->detachNode(); // kind 17 naming the parent's node
    for (ModelObject* object : objects)
        delete object;
    const Ogre::SceneNode* parentNode = parent->getNode();
    delete parent; // mid-frame: waits for the frame, and drops the child's commands naming its node
    EXPECT_TRUE(clock->renderIdle);
    for (size_t index = before; index < queue->size(); ++index)
        if (const DelayedFunction* command = queue->peek(index))
        {
            for (ModelObject* object : objects)
                EXPECT_FALSE(command->refersTo(object));
            EXPECT_FALSE(command->refersTo(parent));
            EXPECT_FALSE(command->refersTo(parentNode));
        }
    queue->run();
    queue->run();
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getNode()->getParent(), scene->getRootSceneNode()); // shown, under the root
    delete child;
}

// A turn made after a queued pose change in the same step builds on that change: while the
// commands wait, the pose getters answer the queued pose, not the node's older one (a ray aimed
// and then rolled used to lose its aim for a frame).
TEST_F(ModelObjectCommands, TurnsBuildOnAQueuedPose)
{
    ModelObject* object = square(Ogre::Vector3(0.0f, 0.0f, 10.0f));
    object->setAlpha(1.0f);
    const Ogre::Quaternion aim(Ogre::Degree(90), Ogre::Vector3::UNIT_Y);
    const Ogre::Vector3 place(4.0f, 5.0f, 6.0f);

    clock->renderIdle = false;
    object->setNodePosition(place);
    object->setNodeOrientation(aim);
    EXPECT_TRUE(object->getNodePosition().positionEquals(place));
    EXPECT_TRUE(object->getNodeOrientation().equals(aim, Ogre::Degree(0.1f)));
    object->roll(0.5f);
    clock->renderIdle = true;
    queue->run();

    const Ogre::Quaternion expected = aim * Ogre::Quaternion(Ogre::Radian(0.5f), Ogre::Vector3::UNIT_Z);
    EXPECT_TRUE(object->getNode()->getOrientation().equals(expected, Ogre::Degree(0.1f)));
    EXPECT_TRUE(object->getNode()->getPosition().positionEquals(place));
    // Once applied, the getters read the node again.
    object->getNode()->setOrientation(Ogre::Quaternion::IDENTITY);
    EXPECT_TRUE(object->getNodeOrientation().equals(Ogre::Quaternion::IDENTITY, Ogre::Degree(0.1f)));
    delete object;
}
