#pragma once
// The scene object of the game: an OGRE entity made from a mesh, hung on a scene node of its
// own, with position, orientation, scale, an optional parent model object, an alpha and a
// per-object material set. Base of the physical objects and of every world element.
//
// Every change of the scene graph follows one rule: made at once while the clock's renderIdle
// flag is set, queued on the delayed-function queue otherwise ("now or deferred" below).

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Ogre
{
class Entity;
class SceneManager;
class SceneNode;
}

class DelayedFunctionQueue;
class PhysicalObject;
class SubEntitySet;
class Trail;
class XmlElement;

class ModelObject
{
public:
    // The range a scale read from a file is kept in: a scale of 0 or below has no size, and a
    // larger one overflows the scene's bounds.
    static constexpr float smallestScale = 0.001f;
    static constexpr float largestScale = 100000.0f;

    ModelObject(const std::string& meshFileName, const Ogre::Vector3& scale, ModelObject* parent,
                const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
    // Unparented object read from the "ObjectData" child of element.
    explicit ModelObject(XmlElement* element);
    virtual ~ModelObject();

    ModelObject(const ModelObject&) = delete;
    ModelObject& operator=(const ModelObject&) = delete;

    virtual void reset();
    virtual void update() {}
    virtual void createEntity();
    virtual void readData(XmlElement* element);
    virtual void writeData(XmlElement* element);
    virtual void attachChild(ModelObject* child, const Ogre::Vector3& localPosition,
                             const Ogre::Quaternion& localOrientation);
    virtual void attachChildInPlace(ModelObject* child);
    virtual void detachChild(ModelObject* child);
    virtual void detachFromParent();
    virtual Ogre::Vector3 getNodePosition() const;
    virtual Ogre::Quaternion getNodeOrientation() const;
    virtual Ogre::Vector3 getWorldPosition() const;
    virtual Ogre::Quaternion getWorldOrientation() const;
    virtual Ogre::Vector3 getBaseScale() const { return baseScale; }
    virtual Ogre::Vector3 getBaseScaleForWorld() const { return baseScale; }
    virtual Ogre::Vector3 getInitialPosition() const { return position; }
    virtual Ogre::Quaternion getInitialOrientation() const { return orientation; }
    virtual void setNodePosition(const Ogre::Vector3& p);
    virtual void setNodeOrientation(const Ogre::Quaternion& q);
    // Called by the queued position and orientation commands once they have set the node.
    void queuedPositionApplied();
    void queuedOrientationApplied();
    virtual void setWorldPosition(const Ogre::Vector3& p);
    virtual void setWorldOrientation(const Ogre::Quaternion& q);
    virtual Ogre::Vector3 localToWorldPosition(const Ogre::Vector3& p) const;
    virtual Ogre::Vector3 worldToLocalPosition(const Ogre::Vector3& p) const;
    virtual Ogre::Quaternion localToWorldOrientation(const Ogre::Quaternion& q) const;
    virtual Ogre::Quaternion worldToLocalOrientation(const Ogre::Quaternion& q) const;
    virtual void setBaseScale(const Ogre::Vector3& v) { baseScale = v; }
    virtual void setInitialPosition(const Ogre::Vector3& p) { position = p; }
    virtual void setInitialOrientation(const Ogre::Quaternion& q) { orientation = q; }
    // q is a rotation in the parent's frame, applied on top of the current orientation.
    virtual void rotate(const Ogre::Quaternion& q);
    // Turns about the object's own X, Y or Z axis.
    virtual void pitch(float angle);
    virtual void yaw(float angle);
    virtual void roll(float angle);
    virtual Ogre::Vector3 getLocalScale() const;
    virtual Ogre::Vector3 getWorldScale() const;
    virtual void setWorldScale(const Ogre::Vector3& v);
    virtual void setLocalScale(const Ogre::Vector3& v);
    virtual void setScale(const Ogre::Vector3& v, bool world);
    virtual Ogre::Vector3 getLocalScaleFactor() const;
    virtual Ogre::Vector3 getWorldScaleFactor() const;
    virtual float getMaxScale() const;
    virtual float getMinScale() const;
    virtual float getMeanScale() const;
    virtual float getScaleVolume() const;
    // Trails are handed out by the trail manager; the object only keeps and releases them.
    virtual void addTrail(int kind, int pointCount, float length, float width, const Ogre::ColourValue& colour,
                          const Ogre::Vector3& offset, bool turbulence);
    virtual void destroyTrails();
    virtual void setTrailColour(const Ogre::ColourValue& colour);
    virtual void translate(const Ogre::Vector3& d);
    virtual float getAlpha() const { return alpha; }
    // getAlpha answers the alpha last asked for at once, also while its change is queued.
    virtual void setAlpha(float a);
    // As setAlpha, but transparent passes keep writing depth.
    virtual void setAlphaKeepDepth(float a);
    virtual void storeAlpha(float a);
    virtual bool hasEntity() const { return entity != nullptr; }
    // The colour operations select materials by name fragments (names beginning with one of
    // them; null or empty: every material) and act through the material set.
    virtual void restoreColours();
    virtual void setLightingEnabled(bool on, const std::vector<std::string>* names);
    virtual void setColours(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                            const std::vector<std::string>* names, bool makeDefault);
    virtual void setPassColours(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                const Ogre::ColourValue& ambient, const std::vector<std::string>* names,
                                bool makeDefault);
    virtual void blendColours(float t, float red, float green, float blue, const std::vector<std::string>* names,
                              bool skipDiffuse, bool skipEmissive);
    virtual void setRenderLayer(int layer, bool depthCheck);
    // The entity's query flags, with which ray queries tell objects apart; 1 without entity.
    virtual std::uint32_t getQueryFlags() const;
    virtual void setQueryFlags(std::uint32_t flags);
    virtual bool isVisible() const;
    virtual void setVisible(bool on);
    virtual PhysicalObject* asPhysicalObject() { return nullptr; }
    virtual void* asAliveObject() { return nullptr; }
    virtual void* asThirdKind() { return nullptr; }
    virtual void* asFourthKind() { return nullptr; }
    virtual void applyScale(const Ogre::Vector3& v, bool world);
    virtual void applyWorldScale(const Ogre::Vector3& v);
    virtual void applyLocalScale(const Ogre::Vector3& v);

    // Builds the node (both constructors).
    void createMesh();
    void attachChildNow(ModelObject* child, const Ogre::Vector3& localPosition, const Ogre::Quaternion& localOrientation);
    void detachChildNow(ModelObject* child);

    // The render-queue group of a render layer 0 to 13 (50 for any other layer).
    static int renderQueueGroupOfLayer(int layer);

    // Bodies of the deferred commands.
    void applyAlpha(float a);
    void applyAlphaKeepDepth(float a);
    void applyRenderQueueLayer(int layer, bool depthCheck);
    void applyVisible(bool on);
    // Takes the node out of, or puts it back under, the node it hangs under; now or deferred.
    void detachNode();
    void reattachNode();
    // Gives the node a scale (applyScale), now or deferred.
    void scaleNode(const Ogre::Vector3& v, bool world);

    ModelObject* getParent() const { return parent; }
    const std::vector<ModelObject*>& getChildren() const { return children; }
    Ogre::SceneNode* getNode() const { return node; }
    Ogre::SceneNode* getParentNode() const { return parentNode; }
    Ogre::Entity* getEntity() const { return entity; }
    SubEntitySet* getMaterialSet() const { return materialSet; }
    const std::string& getMeshFileName() const { return meshFileName; }
    float getAppliedAlpha() const { return appliedAlpha; }
    const std::vector<Trail*>* getTrails() const { return trails; }

    // True while the render thread may draw: scene changes must then be queued.
    static bool sceneChangesDeferred();
    // The queue for scene changes made while the render thread may draw; null (and a log line:
    // the change is dropped) when there is none.
    static DelayedFunctionQueue* changeQueue();
    // The scene manager of the graphics manager's current scene, null without one.
    static Ogre::SceneManager* currentSceneManager();

protected:
    // Takes one of this object's nodes from a parent node, now or deferred.
    void detachNodeFrom(Ogre::SceneNode* parentNode, Ogre::SceneNode* childNode);
    void applyAlphaSteps(float a, bool keepDepth);
    void turnAboutOwnAxis(int axis, float angle);
    // The node this object's node hangs under while it is in the scene graph.
    Ogre::SceneNode* hangingNode() const;
    // Keeps track of the objects that name this one as parent or holder.
    void adoptChild(ModelObject* child);
    void forgetChildUnlessRelated(ModelObject* child);
    // Called by the destructor: every child still hanging under this object moves to the root
    // node, keeping its world pose and scale, and no longer names this object.
    void releaseChildren();

    ModelObject* parent = nullptr;
    Ogre::SceneNode* node = nullptr;
    Ogre::SceneNode* parentNode = nullptr;
    Ogre::Entity* entity = nullptr;
    SubEntitySet* materialSet = nullptr;
    float appliedAlpha = 0.0f;
    float alpha = 0.0f;
    Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
    Ogre::Vector3 parentScale = Ogre::Vector3::UNIT_SCALE;
    Ogre::Vector3 baseScale = Ogre::Vector3::UNIT_SCALE;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    std::string meshFileName;
    // The data file this object was built from (empty when none): what it logs later about the
    // file's values, when the file's read scope has gone, names it.
    std::string sourcePath;
    std::vector<Trail*>* trails = nullptr;
    Ogre::SceneManager* sceneManager = nullptr; // where node and entity were created
    // The object whose node parentNode is: the parent, or the former parent until a queued detach
    // has run; null while parentNode is the root node.
    ModelObject* holder = nullptr;
    // The objects whose parent or holder this object is.
    std::vector<ModelObject*> children;
    // The latest position and orientation handed to the change queue and how many of those
    // commands have not set the node yet. While some wait, the node still shows an older pose,
    // so the pose getters answer the queued one: a turn or roll made after a queued change in the
    // same step builds on that change instead of undoing it. Logic thread only, as the queue.
    Ogre::Vector3 queuedPosition = Ogre::Vector3::ZERO;
    Ogre::Quaternion queuedOrientation = Ogre::Quaternion::IDENTITY;
    int queuedPositions = 0;
    int queuedOrientations = 0;
};
