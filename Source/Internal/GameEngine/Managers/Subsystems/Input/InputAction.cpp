/*
 * Gathers the inputs bound to one action and answers for them as a whole: boolean queries are true
 * if one binding says so, numeric ones give the largest value. The binding list is split by
 * trailingCount, counted from its end; plain queries read the part before the split and the
 * Trailing ones the part after it, so the order of the bindings matters. poll() and the clearing
 * calls reach both parts. The swaps build new bindings through the manager's factory instead of
 * moving objects, because a binding is made for a particular action.
 */
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"

#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputBinding.h"
#include "GameEngine/Managers/Subsystems/Input/InputBindingKinds.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"

#include <algorithm>

namespace
{
// Filter -3 accepts every device, and -1 and -2 accept each other's. Filter -1 thus takes devices
// -1 and -2 but not joystick 0, while filter 0 takes joystick 0 alone.
bool matchesFilter(int device, int filter)
{
    return filter == -3 || device == filter || (device == -2 && filter == -1) || (filter == -2 && device == -1);
}

// Only the four source fields are handed over, so a sensitivity set on the old binding is not
// carried across. The result is null when the factory makes no binding, and callers have to test
// for it.
std::unique_ptr<InputBinding> rebuild(InputManager& manager, const InputAction& action, const InputSource& source)
{
    return std::unique_ptr<InputBinding>(
        manager.createBinding(&action, source.device, source.kind, source.index, source.mode));
}
}

InputAction::InputAction(int actionId, int actionType, int actionResponse, const std::string& actionName)
    : ActionID(actionId), ActionType(actionType), ActionResponse(actionResponse), ActionName(actionName)
{
}

InputAction::InputAction(const InputContext* context, const XmlElement* element)
{
    element->queryIntAttribute("ActionID", &ActionID);
    element->queryIntAttribute("ActionType", &ActionType);
    element->queryIntAttribute("ActionResponse", &ActionResponse);
    element->queryStringAttribute("ActionName", &ActionName);
    int inputSize = 0;
    element->queryIntAttribute("InputSize", &inputSize);
    const XmlElement* input = element->firstChildElementAny();
    // Stops at whichever ends first, the stated size or the child elements: a size of 3 with two
    // children reads two.
    for (int i = 0; i < inputSize && input; ++i)
    {
        // An input that yields no binding is left out but still uses up one of the InputSize
        // turns.
        if (InputBinding* binding = readInputBinding(context, input))
            bindings.emplace_back(binding);
        const XmlNode* next = input->nextSibling();
        // Siblings can be nodes other than elements, such as comments or text, and these are
        // stepped over.
        while (next && !next->toElement())
            next = next->nextSibling();
        input = next ? next->toElement() : nullptr;
    }
}

// Defined here because destroying the owned bindings needs the complete InputBinding type, which
// this file includes.
InputAction::~InputAction() = default;

// The attributes and child order match what the reading constructor expects. trailingCount is not
// written, so the split between the groups is not saved.
void InputAction::write(XmlElement* element) const
{
    element->setIntAttribute("ActionID", ActionID);
    element->setIntAttribute("ActionType", ActionType);
    element->setIntAttribute("ActionResponse", ActionResponse);
    element->setAttribute(std::string("ActionName"), ActionName);
    // Has to equal the number of children written below, since the constructor reads no more than
    // this many.
    element->setUnsignedAttribute("InputSize", static_cast<unsigned int>(bindings.size()));
    for (const auto& binding : bindings)
        binding->write(XmlFile::addElement(element, "Input"));
}

// Takes ownership and ignores null, so a factory result can be passed straight in. The binding
// goes to the end: with two bindings and trailingCount 1, the new third one becomes the trailing
// one and the second joins the leading group.
void InputAction::addBinding(InputBinding* binding)
{
    if (binding)
        bindings.emplace_back(binding);
}

size_t InputAction::leadingEnd() const
{
    const size_t n = bindings.size();
    // The clamp keeps the unsigned subtraction from wrapping. Five bindings with a count of 2 give
    // 3; a count of 7 gives 0, which makes all five trailing.
    return n - std::min<size_t>(trailingCount, n);
}

void InputAction::reset()
{
    // Puts all bindings back into the leading group. clearBindingStates() alone keeps the split.
    trailingCount = 0;
    clearBindingStates();
}

void InputAction::clearBindingStates()
{
    for (auto& binding : bindings)
        binding->clearState();
}

void InputAction::poll()
{
    for (auto& binding : bindings)
        binding->poll();
}

// Boolean queries over one group: true at the first binding that answers true.
#define INPUT_ACTION_BOOL_QUERY(name, bindingQuery)                                  \
    bool InputAction::name() const                                                   \
    {                                                                                \
        for (size_t i = 0, end = leadingEnd(); i < end; ++i)                         \
            if (bindings[i]->bindingQuery())                                         \
                return true;                                                         \
        return false;                                                                \
    }                                                                                \
    bool InputAction::name##Trailing() const                                         \
    {                                                                                \
        for (size_t i = leadingEnd(); i < bindings.size(); ++i)                      \
            if (bindings[i]->bindingQuery())                                         \
                return true;                                                         \
        return false;                                                                \
    }

// Each of these lines defines two methods, here wasPressed and wasPressedTrailing. With a
// trailingCount of 0 the second has nothing to look at and answers false.
INPUT_ACTION_BOOL_QUERY(wasPressed, wasPressed)
INPUT_ACTION_BOOL_QUERY(wasReleased, wasReleased)
INPUT_ACTION_BOOL_QUERY(wasPressedSinceFrame, wasPressedSinceFrame)
INPUT_ACTION_BOOL_QUERY(wasReleasedSinceFrame, wasReleasedSinceFrame)
INPUT_ACTION_BOOL_QUERY(wasDoublePressed, wasDoublePressed)
INPUT_ACTION_BOOL_QUERY(isHeld, isHeld)
INPUT_ACTION_BOOL_QUERY(isDoubleHeld, isDoubleHeld)
#undef INPUT_ACTION_BOOL_QUERY

// Maxima over the leading group, starting at 0.
#define INPUT_ACTION_MAX_QUERY(name)                                                 \
    float InputAction::name() const                                                  \
    {                                                                                \
        float best = 0.0f;                                                           \
        for (size_t i = 0, end = leadingEnd(); i < end; ++i)                         \
        {                                                                            \
            const float v = bindings[i]->name();                                     \
            if (v > best)                                                            \
                best = v;                                                            \
        }                                                                            \
        return best;                                                                 \
    }

INPUT_ACTION_MAX_QUERY(getHeldTime)
INPUT_ACTION_MAX_QUERY(getHeldGameTime)
INPUT_ACTION_MAX_QUERY(getDoubleHeldTime)
INPUT_ACTION_MAX_QUERY(getDoubleHeldGameTime)
INPUT_ACTION_MAX_QUERY(getValue)
INPUT_ACTION_MAX_QUERY(getValueTime)
INPUT_ACTION_MAX_QUERY(getValueGameTime)
#undef INPUT_ACTION_MAX_QUERY

bool InputAction::isActiveTrailing() const
{
    // Judges by analog value instead of a press, and the limit is strict: 0.2 counts as active,
    // 0.1 does not.
    for (size_t i = leadingEnd(); i < bindings.size(); ++i)
        if (bindings[i]->getValue() > 0.15f)
            return true;
    return false;
}

// Pairs the matching bindings of both actions in order and moves the surplus of the longer side to
// the end of the other. With filter -1, a list of key and mouse against one of pad button and key
// exchanges the two keys, appends the mouse input to the second list and leaves the pad button
// alone. Neither trailingCount changes, so an appended binding falls into the trailing group if
// that count is above 0.
void InputAction::swapBindings(InputAction& other, int deviceFilter, InputManager& manager)
{
    InputAction& a = *this;
    InputAction& b = other;
    size_t j = 0;
    size_t i = 0;
    while (i < a.bindings.size())
    {
        if (!matchesFilter(a.bindings[i]->getSource().device, deviceFilter))
        {
            ++i;
            continue;
        }
        // j only moves forward, so a binding of b that was already exchanged is not paired again.
        while (j < b.bindings.size() && !matchesFilter(b.bindings[j]->getSource().device, deviceFilter))
            ++j;
        // Copied by value, because the binding it comes from is replaced or erased below.
        const InputSource sourceA = a.bindings[i]->getSource();
        if (j < b.bindings.size())
        {
            const InputSource sourceB = b.bindings[j]->getSource();
            auto forA = rebuild(manager, a, sourceB);
            auto forB = rebuild(manager, b, sourceA);
            // An input that cannot be rebuilt for its new action is dropped.
            if (forA)
                a.bindings[i] = std::move(forA);
            else
                a.bindings.erase(a.bindings.begin() + static_cast<long>(i--));
            if (forB)
                b.bindings[j] = std::move(forB);
            else
                b.bindings.erase(b.bindings.begin() + static_cast<long>(j--));
            ++j;
            // If a's binding was erased above, i was stepped back, so this lands on the one that
            // slid into its place. At position 0 the unsigned i wraps to its largest value and
            // returns to 0 here.
            ++i;
        }
        else
        {
            if (auto forB = rebuild(manager, b, sourceA))
                b.bindings.push_back(std::move(forB));
            // i stays where it is, since the next binding moves into this position.
            a.bindings.erase(a.bindings.begin() + static_cast<long>(i));
            // b has just grown by one, so j must move too; otherwise the next binding of a would
            // be paired with the one appended here.
            ++j;
        }
    }
    // Finds work only if a ran out of matching bindings first; what is left in b then moves over
    // to a.
    while (j < b.bindings.size())
    {
        if (!matchesFilter(b.bindings[j]->getSource().device, deviceFilter))
        {
            ++j;
            continue;
        }
        if (auto forA = rebuild(manager, a, b.bindings[j]->getSource()))
            a.bindings.push_back(std::move(forA));
        // Erasing brings the next binding to j, so j is not advanced.
        b.bindings.erase(b.bindings.begin() + static_cast<long>(j));
    }
}

// Exchanges one input of each action in place, so positions and groups stay as they are. Nothing
// happens if either input is not found.
void InputAction::swapBindingWith(InputAction& other, const InputSource& sourceA, const InputSource& sourceB,
                                  InputManager& manager)
{
    for (size_t i = 0; i < bindings.size(); ++i)
    {
        if (!bindings[i]->getSource().sameInput(sourceA))
            continue;
        for (size_t j = 0; j < other.bindings.size(); ++j)
        {
            if (!other.bindings[j]->getSource().sameInput(sourceB))
                continue;
            // Both replacements are built before either list is touched, so a failure leaves both
            // actions unchanged, unlike swapBindings, which drops the input.
            auto forA = rebuild(manager, *this, sourceB);
            auto forB = rebuild(manager, other, sourceA);
            if (!forA || !forB)
                return;  // keep both bindings when either input cannot serve the other action
            bindings[i] = std::move(forA);
            other.bindings[j] = std::move(forB);
            return;
        }
        // Only the first binding that matches sourceA is considered; with no partner for it in the
        // other action the search ends.
        return;
    }
}

void InputAction::setKeyboardMouseSensitivity(float value)
{
    // Negative devices are the keyboard and mouse, joysticks count from 0. Only the first such
    // binding is changed, the same one the getter reads; without one the value is discarded.
    for (auto& binding : bindings)
        if (binding->getSource().device < 0)
        {
            binding->setSensitivity(value);
            return;
        }
}

void InputAction::setJoystickSensitivity(float value)
{
    for (auto& binding : bindings)
        if (binding->getSource().device >= 0)
        {
            binding->setSensitivity(value);
            return;
        }
}

float InputAction::getKeyboardMouseSensitivity() const
{
    for (const auto& binding : bindings)
        if (binding->getSource().device < 0)
            return binding->getSensitivity();
    // Returned when no keyboard or mouse input is bound; it is not stored anywhere.
    return 0.25f;
}

float InputAction::getJoystickSensitivity() const
{
    // Looks at the first joystick binding alone, whichever joystick it belongs to, so differing
    // values on later ones do not show.
    for (const auto& binding : bindings)
        if (binding->getSource().device >= 0)
            return binding->getSensitivity();
    return 0.25f;
}
