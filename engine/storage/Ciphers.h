#pragma once

#include <cstddef>
#include <string>

class CipherStrategy;

// Enciphers plain under key and sets output to the Base64 text of the
// ciphertext; returns output's length.
std::size_t encryptToBase64(const std::string& plain, std::string& output, const std::string& key,
                            CipherStrategy& strategy);

// Base64-decodes text, deciphers its whole 16-byte blocks under key and sets
// output to the plaintext up to its first NUL byte; returns output's length.
// Damaged Base64, a short text, a wrong key or a bad padding give "" and 0.
std::size_t decryptFromBase64(const std::string& text, const std::string& key,
                              std::string& output, CipherStrategy& strategy);

std::size_t encryptCbc(const std::string& plain, const std::string& key, std::string& output);
std::size_t decryptCbc(const std::string& text, const std::string& key, std::string& output);
std::size_t encryptEcb(const std::string& plain, const std::string& key, std::string& output);
std::size_t decryptEcb(const std::string& text, const std::string& key, std::string& output);

// 32 lower-case hexadecimal digits of the MD5 digest.
std::string md5Hex(const void* bytes, std::size_t length);
