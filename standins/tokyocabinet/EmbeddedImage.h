#pragma once

#include <string>

// An .epub dictionary is any prefix, the marker, then a B+ tree image.
// Tokyo Cabinet reads databases from offset 0 only, so the image is copied
// into a temporary file that the caller opens and then unlinks.
class EmbeddedImage
{
public:
    static const char* const marker;
    static const unsigned markerSize;

    // Whether the marker starts at `offset` of the file.
    static bool hasMarkerAt(const std::string& path, long long offset);

    // Copies everything after the marker at `offset` into a new private
    // temporary file; returns its path, or "" on failure.
    static std::string copyToTemporaryFile(const std::string& path, long long offset);
};
