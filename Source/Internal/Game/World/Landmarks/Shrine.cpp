/*
 * Turns a shrine template into a static element with extra parts on its main hull, and keeps those
 * parts in step with it. Construction reads the offsets and makes the thisauros prompters at once,
 * while the wheel is only noted as wanted; buildProgressWheel makes it later, so the code here
 * allows for a null wheel. The visual overrides run the element's version first, then carry the
 * change on to the parts. Gate offsets are held multiplied by the scale and the sacred, wheel and
 * thisauros offsets as read, so saving divides only the gates' back.
 */
#include "Game/World/Landmarks/Shrine.h"

#include "Game/Rules/GoalManager.h"
#include "Game/World/Elements/GlyphNumeral.h"
#include "Game/World/Landmarks/Milestone.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/TextPair.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"

const char* const Shrine::thisaurosFont = "Koine";
const char* const Shrine::thisaurosScheme = "Glow";

namespace
{
// An offset read unscaled from the file, as the shrine keeps it: multiplied per axis by the scale.
Ogre::Vector3 readScaledOffset(XmlElement* block, const char* name, const Ogre::Vector3& scale)
{
    Ogre::Vector3 offset = Ogre::Vector3::ZERO;
    block->queryVector3Attribute(name, &offset);
    // Ogre multiplies vectors axis by axis: an offset of (1, 2, 3) at scale (2, 2, 0.5) is kept as
    // (2, 4, 1.5).
    return offset * scale;
}

// The stored offset back in file units; an axis of scale 0 is written as stored.
Ogre::Vector3 unscaled(const Ogre::Vector3& offset, const Ogre::Vector3& scale)
{
    Ogre::Vector3 result = offset;
    // The axes are divided one by one, so a flattened axis does not put an infinity or NaN into
    // the file. A stored (2, 4, 1.5) at scale (2, 2, 0.5) goes out as (1, 2, 3).
    for (int axis = 0; axis < 3; ++axis)
        if (scale[axis] != 0.0f)
            result[axis] /= scale[axis];
    return result;
}
}

Shrine::Shrine(const std::string& path, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
    : StaticElement(nullptr, path, position, orientation)
{
    // The prompters made below hang on the main hull, so nothing more is read once the base
    // element reports that it was not built.
    if (!isBuilt())
        return;
    const XmlReadScope reading(path); // what is built from the file names it in the log
    XmlDocument document;
    XmlElement* root = XmlFile::loadRoot(&document, path, "SHRINE");
    if (!root || !loadShrineData(root))
    {
        // Without its data block the sacred position cannot be read: no shrine at all.
        logLine("Shrine file \"" + path + "\" has no \"SHRINE\" root with \"ShrineData\"; the shrine is not built", 1);
        // A constructor returns nothing, so the cleared flag is what carries the failure to the
        // manager: createShrine tests the shrine with discardIfNotBuilt before pooling it.
        built = false;
        return;
    }
    enableSimulation(isUnitOrProjectile());
    clearCollisionFlags();
    wheelStartPending = false;
}

Shrine::~Shrine()
{
    // Prompters and wheel are created with new in this class and held by raw pointer, so they are
    // released here. delete accepts the null of a wheel that was never built.
    for (Prompter* prompter : thisaurosPrompters)
        delete prompter;
    delete progressWheel;
}

bool Shrine::loadShrineData(XmlElement* root)
{
    // The required block is tested before the optional ones, so a rejected file has created no
    // prompters by the time false goes back.
    XmlElement* data = root->firstChildElement("ShrineData");
    if (!data)
        return false;
    data->queryVector3Attribute("SacredPositionOffset", &sacredPositionOffset);
    if (XmlElement* wheel = root->firstChildElement("ProgressWheelData"))
    {
        wheel->queryVector3Attribute("ProgressWheelOffset", &progressWheelOffset);
        // The wheel itself waits for buildProgressWheel. saveData tests this flag and not the
        // pointer, so a wheel that was asked for but does not stand yet is still written.
        progressWheelWanted = true;
    }
    // The scale the shrine has in play: its hull takes the file's initial scale only when the
    // shrine enters its pool, after this reader.
    const Ogre::Vector3 scale = getInitialScale();
    if (XmlElement* gate = root->firstChildElement("FirstGateData"))
    {
        // The block's presence alone asks for the gate; an offset of zero still gives one, at the
        // shrine's own position.
        firstGate = true;
        firstGateOffset = readScaledOffset(gate, "FirstGateOffset", scale);
    }
    if (XmlElement* gate = root->firstChildElement("SecondGateData"))
    {
        secondGate = true;
        secondGateOffset = readScaledOffset(gate, "SecondGateOffset", scale);
    }
    readThisaurosLocations(root);
    return true;
}

void Shrine::readThisaurosLocations(XmlElement* root)
{
    XmlElement* block = root->firstChildElement("THISAUROSLOCATIONS");
    if (!block)
        return;
    int number = 0;
    block->queryIntAttribute("Number", &number);
    // Zero or a negative number gives no prompters, whatever locations the block holds.
    if (number <= 0)
        return;
    // No room is reserved by "Number": a file may promise far more than it holds.
    XmlElement* location = block->firstChildElement("ThisaurosLocation");
    // Either limit ends the loop: a number of 2 with three locations makes two prompters, a number
    // of 5 with three locations makes three and a log line.
    for (; location && static_cast<int>(thisaurosPrompters.size()) < number;
         location = location->nextSiblingElement("ThisaurosLocation"))
    {
        Ogre::Vector3 offset = Ogre::Vector3::ZERO;
        location->queryVector3Attribute("ThisaurosOffset", &offset);
        // The offset goes in without the scale; syncWithItems multiplies the prompter's base
        // offset by the shrine's largest scale when it shows a text.
        thisaurosPrompters.push_back(new Prompter(thisaurosFont, thisaurosScheme, getMainHull(), offset,
                                                  thisaurosCharacterHeight, Ogre::ColourValue::White,
                                                  Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f), false, false));
    }
    // A block that promises more locations than it holds gets prompters for those it holds.
    if (static_cast<int>(thisaurosPrompters.size()) < number)
        logFileLine(block, "\"THISAUROSLOCATIONS\" promises " + std::to_string(number) + " locations and holds " +
                    std::to_string(thisaurosPrompters.size()) + "; only those get prompters",
                1);
}

void Shrine::buildProgressWheel()
{
    // A wheel that stands is kept: it is reset with the shrine, never rebuilt.
    if (!progressWheelWanted || progressWheel || !isBuilt())
        return;
    progressWheel = new Milestone(getMainHull(), progressWheelOffset, true);
}

void Shrine::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    Element::reset(newOwner, position, orientation);
    // A pooled shrine may still show the thisauros of its last placement, so the texts are cleared
    // while the prompters themselves are kept for syncWithItems to fill again.
    for (Prompter* prompter : thisaurosPrompters)
        prompter->clear();
    if (progressWheel)
    {
        // Idle is the one phase from which startCentrepieces and updateVisuals move the wheel on
        // to Gears. Without this step a reused shrine's wheel that had already run would not start
        // again.
        progressWheel->setPhase(Milestone::Idle);
        progressWheel->refresh();
    }
    if (Prompter* own = getPrompter())
    {
        // Without a goal manager the counter is taken as 0, so the prompter still gets a numeral.
        const GoalManager* goals = Singleton<GoalManager>::instance;
        own->setText(0.0f, -1.0f, toGlyphNumeral(goals ? goals->CurrentSoulsCounter : 0), true, 0.0f);
    }
    enableSimulation(isUnitOrProjectile());
    clearCollisionFlags();
    // A start left over from the last placement must not set off the wheel in this one.
    wheelStartPending = false;
}

void Shrine::saveTemplate(const std::string& path)
{
    writeTemplate(path, "SHRINE");
}

void Shrine::saveData(XmlElement* root)
{
    Element::saveData(root);
    if (!root)
        return;
    // Only the gate offsets need the scale, as they alone were multiplied by it on reading. Parts
    // the shrine lacks get no block at all, because on loading the mere presence of a block
    // switches its part on.
    const Ogre::Vector3 scale = getScale();
    XmlFile::addSeparator(root);
    XmlFile::addElement(root, "ShrineData")->setVector3Attribute("SacredPositionOffset", sacredPositionOffset);
    if (progressWheelWanted)
        XmlFile::addElement(root, "ProgressWheelData")->setVector3Attribute("ProgressWheelOffset", progressWheelOffset);
    if (firstGate)
        XmlFile::addElement(root, "FirstGateData")->setVector3Attribute("FirstGateOffset", unscaled(firstGateOffset, scale));
    if (secondGate)
        XmlFile::addElement(root, "SecondGateData")
            ->setVector3Attribute("SecondGateOffset", unscaled(secondGateOffset, scale));
    if (!thisaurosPrompters.empty())
    {
        XmlElement* block = XmlFile::addElement(root, "THISAUROSLOCATIONS");
        // The number comes from the prompters held, not from the file: a block that promised 5
        // locations and held three is saved with 3.
        block->setUnsignedAttribute("Number", static_cast<unsigned>(thisaurosPrompters.size()));
        for (const Prompter* prompter : thisaurosPrompters)
        {
            const TextPair* front = prompter->getFront();
            XmlFile::addElement(block, "ThisaurosLocation")
                ->setVector3Attribute("ThisaurosOffset",
                                      front && front->main ? front->main->getOffset() : prompter->getBaseOffset());
        }
    }
    XmlFile::addSeparator(root);
}

void Shrine::updateVisuals()
{
    Element::updateVisuals();
    for (Prompter* prompter : thisaurosPrompters)
        prompter->update();
    if (!progressWheel)
        return;
    // The start may have been asked for before the wheel was built. The request waits until a
    // wheel stands, is used up once, and has no effect if the wheel has already left Idle. It
    // comes before the update below, so that update already sees the new phase.
    if (wheelStartPending)
    {
        wheelStartPending = false;
        if (progressWheel->phase == Milestone::Idle)
            progressWheel->setPhase(Milestone::Gears);
    }
    progressWheel->update();
}

int Shrine::onContact(btCollisionShape*, ContactElement* other, btCollisionShape*, const Ogre::Vector3&)
{
    // The cast gives null both for a null contact and for one that is not an element, and either
    // way the answer is 0.
    const Element* element = dynamic_cast<Element*>(other);
    return element && element->hasContactResponse() ? 1 : 0;
}

// Prompters and wheel take different calls, hence one callable for each. Both run before this
// returns, which is why the lambdas below may capture arguments by reference.
template <typename OnPrompter, typename OnWheel>
void Shrine::passOn(OnPrompter onPrompter, OnWheel onWheel)
{
    for (Prompter* prompter : thisaurosPrompters)
        onPrompter(*prompter);
    if (progressWheel)
        onWheel(*progressWheel);
}

void Shrine::applyAlpha(float a)
{
    Element::applyAlpha(a);
    passOn([a](Prompter& prompter) { prompter.setAlpha(a); }, [a](Milestone& wheel) { wheel.setAlpha(a); });
}

void Shrine::translate(const Ogre::Vector3& d)
{
    Element::translate(d);
    // Only the wheel is passed the shift, so this override does without passOn.
    if (progressWheel)
        progressWheel->translate(d);
}

void Shrine::setMaterialColour(float factor, float red, float green, float blue,
                               const std::vector<std::string>* names, bool skipDiffuse, bool skipEmissive)
{
    Element::setMaterialColour(factor, red, green, blue, names, skipDiffuse, skipEmissive);
    // The prompters blend whatever the names and skip flags say, towards a colour of alpha 1; the
    // wheel gets the full filter.
    passOn([&](Prompter& prompter) { prompter.blendColour(factor, Ogre::ColourValue(red, green, blue, 1.0f)); },
           [&](Milestone& wheel) { wheel.setMaterialColour(factor, red, green, blue, names, skipDiffuse, skipEmissive); });
}

void Shrine::setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                   const std::vector<std::string>* names, bool resnapshot)
{
    Element::setMaterialParameters(diffuse, emissive, names, resnapshot);
    // The prompters take the diffuse colour without the name filter, so they change colour too
    // when the manager names only "AltarLight".
    passOn([&](Prompter& prompter) { prompter.setColour(diffuse, resnapshot); },
           [&](Milestone& wheel) { wheel.setMaterialParameters(diffuse, emissive, names, resnapshot); });
}

void Shrine::setQueryFlags(uint32_t flags)
{
    Element::setQueryFlags(flags);
    passOn([flags](Prompter& prompter) { prompter.setQueryFlags(flags); },
           [flags](Milestone& wheel) { wheel.setQueryFlags(flags); });
}
