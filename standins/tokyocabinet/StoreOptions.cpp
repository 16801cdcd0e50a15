/*
 * Splits a database name at its '#' signs into a file path and "name=value" parameters, and turns
 * these into an open mode and tuning numbers. parse() touches no database; applyTo() later hands
 * the stored numbers to a handle, which must happen before that handle is opened. Parameters that
 * are unknown or lack a '=' are passed over silently.
 */
#include "StoreOptions.h"

#include <tcutil.h>
#include <tcbdb.h>

#include <cstring>
#include <strings.h>

namespace {

// `letter` must be lower case: the sum gives its capital ('w' - 'a' + 'A' is 'W'), so either case
// in the text matches.
bool hasLetter(const std::string& text, char letter)
{
    for (char c : text) {
        if (c == letter || c == (letter - 'a' + 'A')) {
            return true;
        }
    }
    return false;
}

}  // namespace

StoreOptions StoreOptions::parse(const std::string& name)
{
    StoreOptions options;
    // Same defaults as the abstract layer: writer, creating.
    bool create = true;
    bool truncate = false;
    bool noLock = false;
    bool noBlock = false;

    // Without a '#', start is npos: substr() then takes the whole name and the loop never runs.
    std::string::size_type start = name.find('#');
    options.file = name.substr(0, start);
    while (start != std::string::npos) {
        const std::string::size_type next = name.find('#', start + 1);
        // In "a#mode=r#lcnum=9", start 1 and next 8 give substr(2, 6), "mode=r"; the last
        // parameter runs to the end.
        const std::string param = name.substr(start + 1, next == std::string::npos ? std::string::npos : next - start - 1);
        start = next;

        const std::string::size_type eq = param.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        const std::string key = param.substr(0, eq);
        const std::string value = param.substr(eq + 1);
        const char* v = value.c_str();
        if (!strcasecmp(key.c_str(), "mode")) {
            // A mode replaces all five defaults at once, so "mode=w" writes but no longer creates.
            options.writer = hasLetter(value, 'w');
            create = hasLetter(value, 'c');
            truncate = hasLetter(value, 't');
            noLock = hasLetter(value, 'e');
            noBlock = hasLetter(value, 'f');
        } else if (!strcasecmp(key.c_str(), "lmemb")) {
            options.lmemb = static_cast<int32_t>(tcatoix(v));
        } else if (!strcasecmp(key.c_str(), "nmemb")) {
            options.nmemb = static_cast<int32_t>(tcatoix(v));
        } else if (!strcasecmp(key.c_str(), "bnum")) {
            options.bnum = tcatoix(v);
        } else if (!strcasecmp(key.c_str(), "apow")) {
            options.apow = static_cast<int8_t>(tcatoix(v));
        } else if (!strcasecmp(key.c_str(), "fpow")) {
            options.fpow = static_cast<int8_t>(tcatoix(v));
        } else if (!strcasecmp(key.c_str(), "opts")) {
            if (hasLetter(value, 'l')) options.opts |= BDBTLARGE;
            if (hasLetter(value, 'd')) options.opts |= BDBTDEFLATE;
            if (hasLetter(value, 'b')) options.opts |= BDBTBZIP;
            if (hasLetter(value, 't')) options.opts |= BDBTTCBS;
        } else if (!strcasecmp(key.c_str(), "lcnum")) {
            options.lcnum = static_cast<int32_t>(tcatoix(v));
        } else if (!strcasecmp(key.c_str(), "ncnum")) {
            options.ncnum = static_cast<int32_t>(tcatoix(v));
        } else if (!strcasecmp(key.c_str(), "xmsiz")) {
            // tcatoix() reads binary suffixes: "64m" gives 67108864.
            options.xmsiz = tcatoix(v);
        } else if (!strcasecmp(key.c_str(), "dfunit")) {
            options.dfunit = static_cast<int32_t>(tcatoix(v));
        }
    }

    int mode = options.writer ? BDBOWRITER : BDBOREADER;
    // Creating and truncating need a writer, so "mode=rct" opens a plain reader.
    if (options.writer && create) mode |= BDBOCREAT;
    if (options.writer && truncate) mode |= BDBOTRUNC;
    if (noLock) mode |= BDBONOLCK;
    if (noBlock) mode |= BDBOLCKNB;
    options.openMode = mode;
    return options;
}

void StoreOptions::applyTo(TCBDB* bdb) const
{
    tcbdbtune(bdb, lmemb, nmemb, bnum, apow, fpow, opts);
    if (lcnum > 0 || ncnum > 0) {
        tcbdbsetcache(bdb, lcnum, ncnum);
    }
    // Zero is passed on as a real setting; only the negative default means "not given".
    if (xmsiz >= 0) {
        tcbdbsetxmsiz(bdb, xmsiz);
    }
    if (dfunit > 0) {
        tcbdbsetdfunit(bdb, dfunit);
    }
}
