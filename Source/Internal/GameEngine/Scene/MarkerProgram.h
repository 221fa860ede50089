#pragma once
// A timed light pattern over a row of small marker models attached to an object (a component):
// running lights, blinking, static halves, swinging wings, rising sparks, growing rings,
// breathing, shuttles. A "MarkersSet" block lists the markers and may force one pattern that then
// runs from construction and after every reset and cannot be replaced. The marker registry owns
// every program; the owner's structure steps it once per frame.

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

class MarkerOwner;
class ModelObject;
class XmlElement;

class MarkerProgram
{
public:
    // Marker states.
    static constexpr int stateOff = 0;
    static constexpr int stateOn = 1;
    static constexpr int stateAnimated = 2;
    static constexpr int highestKind = 20;

    // Reads the set element and builds one marker model per entry, attached to owner; then restarts.
    MarkerProgram(XmlElement* setElement, ModelObject* owner);
    virtual ~MarkerProgram();

    MarkerProgram(const MarkerProgram&) = delete;
    MarkerProgram& operator=(const MarkerProgram&) = delete;

    // Every marker model's reset, then restart.
    virtual void resetMarkers();
    // Reads "ForcedProgram" and "Markers" of a "MarkersSet" element (names and positions only).
    virtual void loadData(XmlElement* setElement);
    // Writes "ForcedProgram" and "Markers" into a "MarkersSet" element, the shape loadData reads.
    virtual void saveData(XmlElement* setElement);
    // Appearance changes passed to every marker model.
    virtual void setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                       const std::vector<std::string>* names, bool makeDefault);
    virtual void setMaterialColour(float factor, float red, float green, float blue,
                                   const std::vector<std::string>* names, bool skipDiffuse, bool skipEmissive);
    virtual void setQueryFlags(std::uint32_t flags);
    // Lit markers take v, the others v times their own alpha.
    virtual void setAlpha(float v);
    virtual void setAlphaDepthWrite(float v);
    virtual void setScale(const Ogre::Vector3& value);
    virtual void rotateX(float angle);
    virtual void rotateY(float angle);
    virtual void rotateZ(float angle);

    // Starts a kind with explicit values; nothing while another kind is forced, and nothing runs
    // without markers.
    void start(float seconds, int kind, int repetitions, int speed);
    // Starts a kind with its default repetitions (see defaultRepetitions).
    void startKind(int kind, float seconds);
    // Stops the program; every marker fades out.
    void reset();
    // Every state and alpha 0, reset, and the forced kind started again.
    void restart();
    void setAllMarkers(int value);
    // One marker's state (indexes past the markers are ignored).
    void setMarker(size_t i, int value)
    {
        if (i < states.size())
            states[i] = value;
    }
    // Once per frame: advances by speed x render-step length x time scale and fades lit and unlit
    // markers (in over 0.25 s, out over 0.5 s, times the parent's alpha).
    void step();
    // Advances the running kind by dt seconds.
    void update(float dt);

    // 0 for kinds 0, 4, 5 and 6, 1 for kind 12, -1 (endless) for the other kinds to 20, 0 above.
    static int defaultRepetitions(int kind);
    // Kinds that animate inside a cycle, not only at its end.
    static bool isContinuous(int kind);

    void setListOwner(MarkerOwner* owner) { listOwner = owner; }
    MarkerOwner* getListOwner() const { return listOwner; }
    const std::vector<ModelObject*>& getMarkers() const { return markers; }
    const std::vector<int>& getStates() const { return states; }
    const std::vector<std::string>& getModelNames() const { return modelNames; }
    const std::vector<Ogre::Vector3>& getLocalPositions() const { return localPositions; }
    int getKind() const { return kind; }
    int getCycleCount() const { return cycleCount; }
    int getRepetitions() const { return repetitions; }
    float getCycleSeconds() const { return cycleSeconds; }
    int getSpeed() const { return speed; }
    int getForcedKind() const { return forcedKind; }
    float getForcedCycleSeconds() const { return forcedCycleSeconds; }
    int getForcedSpeed() const { return forcedSpeed; }
    // The pose the program last gave marker i, relative to its parent.
    const Ogre::Vector3& getMarkerPosition(size_t i) const { return poses[i].position; }
    const Ogre::Quaternion& getMarkerOrientation(size_t i) const { return poses[i].orientation; }
    float getMarkerScale(size_t i) const { return poses[i].scale; }

private:
    // The program keeps the pose it gives each marker, so that its animations read back what they
    // wrote even while the scene changes themselves wait for the render thread.
    struct Pose
    {
        Ogre::Vector3 position = Ogre::Vector3::ZERO;
        Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
        float scale = 1.0f;
    };

    int markerCount() const { return static_cast<int>(markers.size()); }
    // max(1, n - 1): the divisor of the endless counter and of the ring spacing.
    int spacingDivisor() const;
    // A counted program (repetitions not -1) has run all its cycles.
    bool ranAllCycles() const;
    void applyKind(bool cycleEnd, float dt);
    void fadeMarkers(float dt);
    void rotateStates(bool towardHigher);
    void turnMarker(size_t i, int axis, float angle);
    void placeMarker(size_t i, const Ogre::Vector3& position);
    void orientMarker(size_t i, const Ogre::Quaternion& orientation);
    void scaleMarker(size_t i, float scale);
    void setMarkerAlpha(size_t i, float alpha);
    float markerAlpha(size_t i) const;

    void swingWings(float dt);                 // kind 7
    void riseSparks(float dt, float rise);     // kinds 8 and 19
    void growRings(float dt, bool followBody); // kinds 9 and 20
    void breathe(bool cycleEnd);               // kind 10
    void spinIn(float dt);                     // kind 11
    void shuttle(float dt);                    // kind 17
    void placeShuttle(size_t i, float z);

    std::vector<std::string> modelNames;
    std::vector<Ogre::Vector3> localPositions;
    std::vector<ModelObject*> markers; // owned
    std::vector<int> states;
    std::vector<Pose> poses;
    int kind = 0;
    int cycleCount = -1;
    int repetitions = 0;
    float cycleSeconds = 0.0f;
    float elapsed = 0.0f;
    int speed = 1;
    int phase = 0;
    int forcedKind = -1;
    float forcedCycleSeconds = 1.0f;
    int forcedSpeed = 1;
    MarkerOwner* listOwner = nullptr; // the object that lists this program, told when it is deleted
};
