#pragma once
// The interface through which the play state drives every pooled world manager: one logic step,
// one pass of the main loop (work only on render steps) and a clear that deletes every pooled
// object. Each manager adds its own floating-origin shift, which the play state calls directly.

class PoolManager
{
public:
    virtual ~PoolManager() = default;
    virtual void update() = 0;
    virtual void updateFrame() = 0;
    virtual void clear() = 0;
};
