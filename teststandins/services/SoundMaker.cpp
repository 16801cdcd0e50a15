// Makes the stand-in's pronunciation sounds at build time with eSpeak NG:
//
//   standin_sound_maker FOLDER LANGUAGE:WORD...
//
// writes FOLDER/WORD.wav (16-bit mono PCM) for each word.

#include <espeak-ng/espeak_ng.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Filled by the synthesis callback and read by writeWav; main empties it before each word.
std::vector<short> samples;

// May be called several times for one word, so it appends. A null wave marks the end of the
// synthesis, and returning 0 lets it go on.
int collect(short* wave, int count, espeak_EVENT*)
{
    if (wave && count > 0)
        samples.insert(samples.end(), wave, wave + count);
    return 0;
}

// Lowest byte first, as WAV requires, whatever the machine's own order: 16 becomes 10 00 00 00 in
// hex.
void put32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((value >> (8 * i)) & 0xff));
}

void put16(std::string& out, uint16_t value)
{
    out.push_back(char(value & 0xff));
    out.push_back(char(value >> 8));
}

bool writeWav(const std::string& path, int rate)
{
    const uint32_t bytes = uint32_t(samples.size() * 2);
    std::string out = "RIFF";
    // The size excludes the first 8 of the 44 header bytes: 22050 samples are 44100 bytes, giving
    // 44136.
    put32(out, 36 + bytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, uint32_t(rate));
    // Bytes per second: one channel of two-byte samples.
    put32(out, uint32_t(rate * 2));
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, bytes);
    for (short sample : samples)
        put16(out, uint16_t(sample));
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose comes first so that the file is closed even after a short write, and its result
    // catches a failed flush.
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: standin_sound_maker FOLDER LANGUAGE:WORD...\n");
        return 2;
    }
    espeak_ng_InitializePath(nullptr);
    // Synchronous output delivers the samples through the callback, without playing them.
    if (espeak_ng_Initialize(nullptr) != ENS_OK
        || espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK) {
        std::fprintf(stderr, "standin_sound_maker: eSpeak NG did not start\n");
        return 1;
    }
    espeak_SetSynthCallback(collect);
    const int rate = espeak_ng_GetSampleRate();
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        // The first colon separates, so "en:a:b" gives the word "a:b".
        const std::string::size_type colon = argument.find(':');
        if (colon == std::string::npos) {
            std::fprintf(stderr, "standin_sound_maker: %s is not LANGUAGE:WORD\n", argv[i]);
            return 2;
        }
        const std::string language = argument.substr(0, colon);
        const std::string word = argument.substr(colon + 1);
        samples.clear();
        // The chain stops at the first failure, so a word without samples writes no file; files of
        // earlier words remain.
        if (espeak_ng_SetVoiceByName(language.c_str()) != ENS_OK
            || espeak_ng_Synthesize(word.c_str(), word.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                                    nullptr) != ENS_OK
            || espeak_ng_Synchronize() != ENS_OK || samples.empty()
            || !writeWav(std::string(argv[1]) + "/" + word + ".wav", rate)) {
            std::fprintf(stderr, "standin_sound_maker: no sound for %s\n", argv[i]);
            return 1;
        }
    }
    espeak_ng_Terminate();
    return 0;
}
