#pragma once
// A rigid link: the second hull becomes a rigid child of the first, its shapes (and mass) merged
// into the first hull's compound body, until the link breaks and it falls away as a body of its own.

#include "GameEngine/Physics/Link.h"

class LinkRigid : public Link
{
public:
    LinkRigid(ComponentOwner* owner, Structure* structure, XmlElement* element);
    ~LinkRigid() override;

    bool isConnected() const override { return connected; }
    // Attaches the second hull to the first in place when both exist; connected in every case.
    void connect() override;
    void disconnect(bool withEffects) override;

protected:
    // Says once, naming the link's file, why it joins nothing.
    void logRefusal(const std::string& text);

    // Whether connecting adds the second hull's mass to the first hull's body.
    bool addsMass = true;
    bool connected = false;
};
