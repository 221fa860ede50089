#pragma once
// The test levels' show of physical bodies: the components of one test element, read from
// "..//XML//TestLevels//Bodies.xml", fall under their own gravity onto a static floor, collide
// and bounce with the sounds of their materials; a timer hits one (tint and flash), kills it (it
// vanishes), merges one body into another and detaches it again.

#include <memory>
#include <string>
#include <vector>

class Component;
class ComponentOwner;

class BodiesSandbox
{
public:
    explicit BodiesSandbox(const std::string& path = "..//XML//TestLevels//Bodies.xml");
    ~BodiesSandbox();

    BodiesSandbox(const BodiesSandbox&) = delete;
    BodiesSandbox& operator=(const BodiesSandbox&) = delete;

    // Advances the timer by one logic step.
    void fixedUpdate();

    const std::vector<Component*>& getBodies() const { return bodies; }
    // The body of the fixture's component of that name, or null.
    Component* find(const std::string& name) const;

private:
    std::unique_ptr<ComponentOwner> element;
    std::vector<Component*> bodies; // owned
    std::vector<std::string> names;
    float seconds = 0.0f;
    int nextEvent = 0;
};
