#pragma once

#include <cstdint>
#include <string>

#include <tcutil.h>
#include <tcbdb.h>

// A database name as Tokyo Cabinet's abstract layer reads it: the file path,
// then "#name=value" tuning parameters. Only the B+ tree parameters apply.
class StoreOptions
{
public:
    static StoreOptions parse(const std::string& name);

    // Applies the tuning and cache parameters to a database not yet opened.
    void applyTo(TCBDB* bdb) const;
    // Whether the name sets the caches' sizes.
    bool setsCaches() const { return lcnum > 0 || ncnum > 0; }

    std::string file;
    int openMode = 0;   // BDBO* flags
    bool writer = true;

private:
    int32_t lmemb = -1;
    int32_t nmemb = -1;
    int64_t bnum = -1;
    int8_t apow = -1;
    int8_t fpow = -1;
    uint8_t opts = 0;
    int32_t lcnum = -1;
    int32_t ncnum = -1;
    int64_t xmsiz = -1;
    int32_t dfunit = -1;
};
