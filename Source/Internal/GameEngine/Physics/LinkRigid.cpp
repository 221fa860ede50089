#include "GameEngine/Physics/LinkRigid.h"

#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Physics/Hull.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

namespace
{
// Whether ancestor is object or one of its model parents.
bool isAncestor(const ModelObject* ancestor, const ModelObject* object)
{
    for (; object; object = object->getParent())
        if (object == ancestor)
            return true;
    return false;
}
}

LinkRigid::LinkRigid(ComponentOwner* owner, Structure* structure, XmlElement* element) : Link(owner, structure, element)
{
}

LinkRigid::~LinkRigid()
{
    if (connected)
        disconnect(false);
}

void LinkRigid::connect()
{
    Hull* first = firstHull();
    Hull* second = secondHull();
    if (first && second && second->getParent() != first)
    {
        const std::string name =
            "Link from hull " + std::to_string(hullIndexFirst) + " to hull " + std::to_string(hullIndexSecond);
        // A loop of links would hang a hull under itself.
        if (isAncestor(second, first))
            logRefusal(name + " would close a loop of links; it joins nothing");
        // A hull merged into a second parent would leave its shape in the first one's body, to
        // be deleted once by each when the structure goes.
        else if (second->getParent())
            logRefusal(name + ": hull " + std::to_string(hullIndexSecond) +
                       " already hangs from another hull by a link; it joins nothing");
        else
            first->attachChildInPlace(second, true, addsMass, false);
    }
    connected = true;
}

void LinkRigid::logRefusal(const std::string& text)
{
    if (!refusalLogged)
        logSourceLine(sourcePath, text, 1);
    refusalLogged = true;
}

void LinkRigid::disconnect(bool withEffects)
{
    if (withEffects)
        playBreakEffects();
    Hull* first = firstHull();
    Hull* second = secondHull();
    if (connected && first && second && second->getParent() == first)
        first->detachChild(second);
    connected = false;
}
