// The texture generator: the race's ground and road textures, 256 by 256
// RGB PNGs that repeat seamlessly.
//
//   ground.png  grass: greens with a fine noise;
//   road.png    asphalt across u (0 the right edge, 1 the left) with white
//               edge lines and a dashed centre line along v, one dash per repeat.
//
//     texturegen <output folder>

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

const int SIZE = 256;

struct Rgb
{
    uint8_t r, g, b;
};

// A repeatable pseudo-random value in 0..1 for a texel.
float noise(int x, int y, uint32_t seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffff) / 65535.0f;
}

uint8_t channel(float value)
{
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

Rgb grass(int x, int y)
{
    const float n = noise(x, y, 1) * 0.6f + noise(x / 4, y / 4, 2) * 0.4f;
    return {channel(50 + 40 * n), channel(110 + 60 * n), channel(40 + 25 * n)};
}

Rgb asphalt(int x, int y)
{
    const float u = (x + 0.5f) / SIZE;
    const float v = (y + 0.5f) / SIZE;
    if (u < 0.04f || u > 0.96f || (u > 0.485f && u < 0.515f && v < 0.5f))
        return {235, 235, 230};
    const float n = noise(x, y, 3);
    const float grey = 70 + 30 * n;
    return {channel(grey), channel(grey), channel(grey + 4)};
}

bool writePng(const std::string& path, Rgb (*texel)(int, int))
{
    std::vector<uint8_t> pixels(static_cast<size_t>(SIZE) * SIZE * 3);
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x)
        {
            const Rgb c = texel(x, y);
            uint8_t* p = &pixels[(static_cast<size_t>(y) * SIZE + x) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = SIZE;
    image.height = SIZE;
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), SIZE * 3, nullptr) != 0;
}

}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    if (!writePng(folder + "ground.png", &grass) || !writePng(folder + "road.png", &asphalt))
    {
        std::fprintf(stderr, "%s: cannot write the textures into '%s'\n", argv[0], folder.c_str());
        return 1;
    }
    return 0;
}
