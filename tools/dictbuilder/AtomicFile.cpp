/*
 * Delegates to AtomicSave::save, using its default mode and passing error by address.
 */
#include "AtomicFile.h"

#include "AtomicSave.h"

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error)
{
    return AtomicSave::save(path, bytes, AtomicSave::kDefaultMode, &error);
}
