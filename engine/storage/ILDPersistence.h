#pragma once

#include <string>

// Where the tables of one language model live.
class ILDPersistence
{
public:
    // Opens the tables of `language` under the models folder.
    virtual void open(const std::string& folder, const std::string& language) = 0;
    virtual ~ILDPersistence() = default;
};
