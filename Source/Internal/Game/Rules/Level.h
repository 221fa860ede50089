#pragma once
// One level of an area: its names, its goals file (whose full path keys the level's saved run),
// its music, its dream and secondary flags and the asteroid field it asks for. Read from a
// "Level" element of a levels file; entering it loads its goals, plays its music and opens the
// gates its progress allows.

#include <OgreVector.h>

#include <string>

class XmlElement;

class Level
{
public:
    // Folder of the goals files, as the game reads it from Bin/.
    static const char* const goalsFolder;

    // Every field at its default (no goals file, no music).
    Level() = default;
    // A level from values alone, where a scene or a test sets its levels up itself.
    Level(bool isSecondary, bool isOneiric, const std::string& goals, const std::string& icon)
        : iconFile(icon), goalsFile(goals), oneiric(isOneiric), secondary(isSecondary)
    {
    }
    // Defaults, then the element's values and the goals pre-pass.
    explicit Level(const XmlElement* element);

    // Reads the markers, "BasicData" (required: without it the level keeps its defaults, and the
    // caller is told so) and "AsteroidsData", then runs the goals pre-pass: the level's goals file
    // is read once so that its objects, items and units are built into the pools, and everything
    // is recycled again.
    bool parse(const XmlElement* element);
    // Loads the goals, switches the dream look, plays the track the run asks for, unseals the
    // gates of a primary level and places the altar items.
    void enter();

    // Recycles every world object a goals file placed: units, items, black holes, blocks,
    // knockers and their puzzles, shrines, totems, gates and spawners.
    static void clearWorldObjects();
    // Clamps a scanned track id to 0..9 (others give 0).
    static int clampTrack(int track) { return track >= 0 && track <= 9 ? track : 0; }

    std::string name;
    std::string iconFile;  // mesh shown at the end of the level's spoke on a progress wheel
    std::string goalsFile; // "..//XML//Goals//" + GoalsFileName: the key of the level's saved run
    int firstMusicTrack = -1;
    int secondMusicTrack = -1;
    float musicCrossfadeDuration = 1.0f;
    bool oneiric = false;
    bool secondary = false;
    int maxAsteroids = 300;
    float asteroidDistance = 2000.0f;
    float asteroidFixedA = 10.0f;
    float asteroidScaleBase = 10.0f;
    float asteroidFixedB = 35.0f;
    float movementProbability = 0.1f;
    Ogre::Vector3 movementDirection = Ogre::Vector3::ZERO;
};
