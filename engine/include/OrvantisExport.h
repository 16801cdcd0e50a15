#pragma once

// Marks the engine's exported interface; everything else in the library is hidden.
#define ORVANTIS_API __attribute__((visibility("default")))
