#include "GameEngine/Physics/LinkRigid.h"

#include "GameEngine/Physics/Hull.h"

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
    if (first && second && first != second && second->getParent() != first)
        first->attachChildInPlace(second, true, addsMass, false);
    connected = true;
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
