#pragma once

// An object copied polymorphically; the caller owns the copy.
template <typename T>
class ICloneable
{
public:
    virtual ~ICloneable() = default;
    virtual T* clone() const = 0;
};
