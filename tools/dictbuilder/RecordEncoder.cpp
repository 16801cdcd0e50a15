/*
 * Turns a plain record value into the bytes a store holds. The compressed forms are deflated first
 * and enciphered second, because cipher text has no repetition left to compress; the Base64 form
 * is enciphered without compression and carries no marker. zlib failures and unknown encodings are
 * thrown as exceptions, not returned.
 */
#include "RecordEncoder.h"

#include "BuilderCrypto.h"

#include <zlib.h>

#include <stdexcept>
#include <vector>

std::string RecordEncoder::deflateRaw(const std::string& data, const std::string& presetDictionary)
{
    z_stream stream{};
    // The negative window size asks for a raw stream with a 32 KB window. Such a stream does not
    // record that a preset dictionary was used, so whoever inflates it must supply the same one.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    if (!presetDictionary.empty()
        && deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(presetDictionary.data()),
                                static_cast<uInt>(presetDictionary.size())) != Z_OK) {
        deflateEnd(&stream);
        throw std::runtime_error("deflateSetDictionary failed");
    }
    // Room for the whole result, so that a single deflate call with Z_FINISH can reach the end of
    // the stream; anything but Z_STREAM_END is therefore an error.
    std::vector<unsigned char> out(deflateBound(&stream, static_cast<uLong>(data.size())) + 16);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    const size_t produced = stream.total_out;
    deflateEnd(&stream);
    if (rc != Z_STREAM_END) {
        throw std::runtime_error("deflate failed");
    }
    return std::string(reinterpret_cast<const char*>(out.data()), produced);
}

std::string RecordEncoder::encode(const std::string& plain, RecordEncoding encoding,
                                  const std::string& contentKey, const std::string& presetDictionary)
{
    switch (encoding) {
    case RecordEncoding::Stored:
        // Two characters, a backslash and the digit 4, not one byte of value 4.
        return std::string("\\4") + plain;
    case RecordEncoding::Compressed:
    case RecordEncoding::Compressed3:
        return std::string(encoding == RecordEncoding::Compressed ? "\\2" : "\\3")
            + BuilderCrypto::encryptCbc(deflateRaw(plain, presetDictionary), contentKey);
    case RecordEncoding::Base64:
        return BuilderCrypto::base64(BuilderCrypto::encryptCbc(plain, contentKey));
    }
    throw std::invalid_argument("unknown record encoding");
}

const char* RecordEncoder::name(RecordEncoding encoding)
{
    switch (encoding) {
    case RecordEncoding::Stored:
        return "stored";
    case RecordEncoding::Compressed:
        return "deflate";
    case RecordEncoding::Compressed3:
        return "deflate3";
    case RecordEncoding::Base64:
        return "base64";
    }
    return "";
}

bool RecordEncoder::fromName(const std::string& name, RecordEncoding& encoding)
{
    // A new encoding must be added to this list as well as to name, or its name is not recognised.
    // Without a match the caller's value stays unchanged.
    for (RecordEncoding e : {RecordEncoding::Stored, RecordEncoding::Compressed, RecordEncoding::Compressed3,
                             RecordEncoding::Base64}) {
        if (name == RecordEncoder::name(e)) {
            encoding = e;
            return true;
        }
    }
    return false;
}
