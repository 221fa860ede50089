#pragma once
// A scene change packed as a command while the render thread may be drawing; the delayed-function
// queue runs it on the logic thread once the render thread is idle.

class DelayedFunction
{
public:
    DelayedFunction() = default;
    virtual ~DelayedFunction() = default;

    DelayedFunction(const DelayedFunction&) = delete;
    DelayedFunction& operator=(const DelayedFunction&) = delete;

    // The kind's type id, 1 to 23; 0 for a command of no listed kind.
    virtual int getType() const { return 0; }
    virtual void execute() = 0;
    // The object the command acts on, and a second one (a child being attached or detached).
    virtual void* getObject() const { return nullptr; }
    virtual void* getSecondObject() const { return nullptr; }
    // Whether running the command would touch the given object; a command that refers to an
    // object being destroyed is dropped unrun. Commands holding further pointers (scene nodes)
    // name them too.
    virtual bool refersTo(const void* object) const
    {
        return object && (object == getObject() || object == getSecondObject());
    }
};
