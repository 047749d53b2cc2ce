#ifndef MUSICGEN_OGGWRITER_H_
#define MUSICGEN_OGGWRITER_H_

#include <string>
#include <vector>

namespace musicgen
{

/**
 * Encodes stereo float samples (-1 to 1) as an Ogg Vorbis file with
 * libvorbisenc at a variable bit rate. The file decodes to exactly as many
 * samples as were given.
 */
class OggWriter
{
public:
    /** quality from -0.1 to 1. Returns false and prints why when encoding or writing fails. */
    static bool write(const std::string& path, unsigned int sampleRate, const std::vector<float>& left,
                      const std::vector<float>& right, float quality);
};

}

#endif
