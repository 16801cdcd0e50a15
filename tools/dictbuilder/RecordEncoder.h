#pragma once

#include <string>

// How a dictionary record's value is stored. The engine tells the forms
// apart by their first two bytes.
enum class RecordEncoding
{
    Stored,       // '\' '4' then the value as is
    Compressed,   // '\' '2' then AES-256-CBC of the raw deflate stream
    Compressed3,  // '\' '3', the same as Compressed
    Base64        // Base64 of AES-256-CBC of the value
};

class RecordEncoder
{
public:
    // The stored bytes of `plain`. Compressed forms deflate against the
    // store's preset dictionary (none when empty); enciphered forms use the
    // content key.
    static std::string encode(const std::string& plain, RecordEncoding encoding,
                              const std::string& contentKey, const std::string& presetDictionary = "");

    // zlib raw deflate (no header or trailer), with an optional preset dictionary.
    static std::string deflateRaw(const std::string& data, const std::string& presetDictionary = "");

    // Names used on the command line: stored, deflate, deflate3, base64.
    static const char* name(RecordEncoding encoding);
    static bool fromName(const std::string& name, RecordEncoding& encoding);
};
