#pragma once

// An object whose resources are freed by dispose() before it is deleted.
class IDisposable
{
public:
    virtual ~IDisposable() = default;
    virtual void dispose() = 0;
};
