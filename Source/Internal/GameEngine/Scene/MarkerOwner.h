#pragma once
// What a marker program asks of the object that lists it (a component): forgetting its programs
// when the marker registry deletes them all, and the body alpha that some patterns follow.

class MarkerOwner
{
public:
    // The registry has deleted every marker program: the owner drops its pointers to them, so that
    // a later reset, frame step or destruction of the owner cannot reach a deleted program.
    virtual void forgetMarkerPrograms() = 0;
    // The alpha of the body of the element the markers belong to.
    virtual float getMarkerBodyAlpha() const = 0;

protected:
    ~MarkerOwner() = default;
};
