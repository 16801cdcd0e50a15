#pragma once

// Built-in key material. These are defaults only: each user of a key reads
// it from its own setting first and falls back to the value here.
namespace ZeltoKeys {
}
