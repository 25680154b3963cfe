#pragma once
// The player's view of the game's audio: the Ogg Vorbis bytes of the game port decoded with libvorbisfile, and the
// level of a tone in the decoded samples.

#include <cstdint>
#include <string>
#include <vector>

namespace peers {

struct DecodedSound {
    bool opened = false;
    int channels = 0;
    long rate = 0;
    std::vector<std::string> comments;
    std::vector<float> channel[2];
};

// Decodes a whole Ogg Vorbis stream held in memory; opened is false when it is not one.
DecodedSound DecodeOggVorbis(const std::vector<uint8_t>& ogg);

// The largest amplitude of a sine of the given frequency over windows of about 0.1 s (a full-scale sine gives 1),
// measured with the Goertzel filter under a Hann window; 0 for fewer samples than one window.
double ToneLevel(const std::vector<float>& samples, long rate, double frequency);

}  // namespace peers
