// libFuzzer entry for the Base64 decoder and the cipher text wrappers:
// arbitrary text must neither crash, nor overrun the decode buffer, nor
// break the encrypt/decrypt round trip.
#include "Base64.h"
#include "Ciphers.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string key = size > 0 ? text.substr(0, data[0] % 48) : std::string();

    // Exact-size buffer so that AddressSanitizer sees any overrun.
    std::vector<unsigned char> buffer(base64DecodeBound(text.size()));
    if (base64Decode(buffer.data(), text) > buffer.size())
        __builtin_trap();

    std::string out;
    decryptEcb(text, key, out);
    decryptCbc(text, key, out);

    // The input as ciphertext: reaches the padding check for any bytes.
    const std::string asBase64 = base64Encode(size, data);
    decryptEcb(asBase64, key, out);
    decryptCbc(asBase64, key, out);

    const std::string expected = text.substr(0, text.find('\0'));
    std::string sealed;
    encryptCbc(text, key, sealed);
    if (decryptCbc(sealed, key, out) != expected.size() || out != expected)
        __builtin_trap();
    encryptEcb(text, key, sealed);
    if (decryptEcb(sealed, key, out) != expected.size() || out != expected)
        __builtin_trap();
    return 0;
}
