#pragma once
// The links between the hulls of one structure, read from the "LINKS" block inside "HULL".
// Iteration (connect, update, save, break) follows the links sorted by first hull index; the
// index-based operations name the i-th link of the file.

#include "GameEngine/Physics/PartContainer.h"

#include <OgreColourValue.h>

#include <string>
#include <vector>

class Link;
class Structure;

class LinkSet : public PartContainer
{
public:
    // Reads the first "LINKS" element inside hullElement; children beyond the last one present
    // are not looked for, a missing "Number" reads no link.
    LinkSet(ComponentOwner* owner, Structure* structure, XmlElement* hullElement);
    // Every link disconnected without effects, last first, then deleted.
    ~LinkSet() override;

    void reset() override;
    // Appends "LINKS" with one "Link" per link, in the sorted order.
    void save(XmlElement* hullElement) override;
    void update() override;
    void updateVisuals() override;
    void destroy(bool withEffects) override { disconnectAll(withEffects); }
    void setScale(const Ogre::Vector3& factor) override;
    void setMaterialParameters(const Ogre::ColourValue& diffuse) { setColour(diffuse, true); }
    // Blends the stored colour towards (red, green, blue, 1) by factor.
    void setMaterialColour(float factor, float red, float green, float blue);
    void translate(const Ogre::Vector3& d);

    void connectAll();
    void disconnectAll(bool withEffects);
    void breakDestructible(bool withEffects);
    // The destructible links that have hull i on either side.
    void breakDestructibleOf(int i, bool withEffects);
    // The second hull of every link whose first hull is i.
    std::vector<int> getChildIndices(int i) const;
    // The first hull of the first connected link with both hulls that has i as second; i when none.
    int getParentIndex(int i) const;
    bool isConnectedToMain(int i) const;
    // Some link from hull i leads to a vital hull that is alive.
    bool hasLiveVitalChild(int i) const;
    float getRopeMass() const;
    void connectIfNeeded();
    void disconnectConnected();
    void setColour(const Ogre::ColourValue& colour, bool store);
    bool hasIterationsLeft(int i, int movement) const;
    bool linkHasIterationsLeft(int i) const;
    bool anyIterationsLeft() const;
    bool hasPositiveIterations(int i, int movement) const;
    bool linkHasPositiveIterations(int i) const;
    bool anyPositiveIterations() const;
    void setIterations(int i, int movement, int n);
    void setLinkIterations(int i, int n);
    void setAllIterations(int n);
    void sortLinks();

    const std::vector<Link*>& getLinks() const { return links; }
    const std::vector<Link*>& getLinksByIndex() const { return linksByIndex; }
    const Ogre::ColourValue& getColour() const { return colour; }
    // Children that made no link (a kind outside 0..3).
    int getSkippedLinks() const { return skippedLinks; }

private:
    Link* createLink(XmlElement* element);
    // The i-th link of the file, or null.
    Link* linkAt(int i) const;
    bool hullAlive(int i) const;

    Structure* structure = nullptr; // not owned
    std::vector<Link*> links;        // owned
    std::vector<Link*> linksByIndex; // not owned
    Ogre::ColourValue colour = Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f);
    int skippedLinks = 0;
};
