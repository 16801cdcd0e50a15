#pragma once

// Common base of the model stores.
class LDPersistence
{
public:
    virtual ~LDPersistence() = default;
};
