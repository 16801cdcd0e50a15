#pragma once

#include <cstddef>

// The marker that precedes the dictionary database inside an .epub file
// (any prefix, the marker, then the B+ tree image): written by the
// dictionary builder, looked for by the engine, opened by the key-value
// module.
namespace ZeltoEpub {

constexpr char kMarker[] = "Zelto\n1.0:910\n";
constexpr std::size_t kMarkerSize = sizeof kMarker - 1;

}  // namespace ZeltoEpub
