#pragma once

#include "ISearch.h"

#include <string>

// The store of a dictionary whose data file does not exist: finds nothing.
class NullSearch : public ISearch
{
public:
    NullSearch(const std::string& folder, const std::string& name);

    // A one-byte buffer holding a NUL (never null), size 0.
    char* getRaw(const std::string& key, int& size) override;
    std::string get(const std::string& key) override;
    std::string getPath() const override;
    ISearch* clone() const override;
    bool isNull() const override;
    void setKey(std::string key) override;

private:
    std::string folder;
    std::string name;
};
