#pragma once

#include "ICloneable.h"

#include <string>

class ISearch;

// The data file that serves one dictionary in one dictionary folder.
class IDictionaryPath : public ICloneable<IDictionaryPath>
{
public:
    ~IDictionaryPath() override = default;

    // Folder, file name and the read-only option "#mode=r".
    virtual std::string getFullPath() const = 0;
    virtual std::string getFilePath() const = 0;
    // The store for the file; never null, owned by the caller.
    virtual ISearch* constructSearcher() const = 0;
    virtual void useEncryptedName() = 0;
    virtual void usePlainName() = 0;
    virtual bool candidateExists(const std::string& candidate) const = 0;
    virtual std::string pathInFolder(const std::string& name) const = 0;
};
