#pragma once

// Built-in key material. These are defaults only: each user of a key reads
// it from its own setting first and falls back to the value here.
namespace ZeltoKeys {

// Fixed part of the text cipher's key: 19 lower-case hexadecimal characters
// that complete the 13-character random prefix of a sealed text to 32 bytes.
// It must match the value that the installer and the web service use.
inline constexpr char kTextCipherKeyPart[] = "344bd23cb07c8ea1cd6";

}
