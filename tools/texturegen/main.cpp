// The texture generator: the race's ground and road textures, 256 by 256
// RGB PNGs that repeat seamlessly.
//
//   ground-grass.png   greens with a fine noise;
//   ground-sand.png    pale sand in wind ripples;
//   ground-snow.png    blue-white snow with faint drifts and glints;
//   ground-autumn.png  patches of fallen orange, brown and olive leaves;
//   road.png           asphalt across u (0 the right edge, 1 the left) with white
//                      edge lines and a dashed centre line along v, one dash per repeat.
//
//     texturegen <output folder>

#include <png.h>

#include <cmath>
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

// Value noise between lattice points cell texels apart, smoothly blended; the
// lattice wraps round the texture, so it repeats seamlessly.
float smoothNoise(int x, int y, int cell, uint32_t seed)
{
    const int cells = SIZE / cell;
    const int cx = x / cell;
    const int cy = y / cell;
    auto ease = [](float t) { return t * t * (3 - 2 * t); };
    const float fx = ease(static_cast<float>(x % cell) / static_cast<float>(cell));
    const float fy = ease(static_cast<float>(y % cell) / static_cast<float>(cell));
    auto at = [&](int i, int j) { return noise(i % cells, j % cells, seed); };
    const float top = at(cx, cy) + (at(cx + 1, cy) - at(cx, cy)) * fx;
    const float bottom = at(cx, cy + 1) + (at(cx + 1, cy + 1) - at(cx, cy + 1)) * fx;
    return top + (bottom - top) * fy;
}

Rgb sand(int x, int y)
{
    const float pi2 = 6.2831853f;
    // Whole waves across the texture: 6 along x, 2 along y, bent by a slow noise.
    const float bend = smoothNoise(x, y, 64, 5);
    const float ripple = 0.5f + 0.5f * std::sin(pi2 * (6.0f * x + 2.0f * y) / SIZE + 3.0f * bend);
    const float n = noise(x, y, 4) * 0.7f + smoothNoise(x, y, 16, 6) * 0.3f;
    return {channel(190 + 30 * n + 18 * ripple), channel(165 + 28 * n + 15 * ripple),
            channel(115 + 22 * n + 8 * ripple)};
}

Rgb snow(int x, int y)
{
    const float drift = smoothNoise(x, y, 32, 7) * 0.6f + smoothNoise(x, y, 8, 8) * 0.4f;
    const float n = noise(x, y, 9);
    if (n > 0.985f)
        return {255, 255, 255};
    return {channel(205 + 30 * drift + 10 * n), channel(213 + 28 * drift + 10 * n),
            channel(232 + 20 * drift + 8 * n)};
}

Rgb autumn(int x, int y)
{
    // Two slow noises pick between orange, brown and olive leaves; a fine one speckles them.
    const Rgb leaves[3] = {{196, 112, 38}, {128, 78, 36}, {124, 120, 48}};
    const float a = smoothNoise(x, y, 16, 10);
    const float b = smoothNoise(x, y, 32, 11);
    const Rgb& first = a < 0.5f ? leaves[0] : leaves[1];
    const Rgb& second = leaves[2];
    const float mix = b < 0.35f ? 1.0f : (b > 0.65f ? 0.0f : (0.65f - b) / 0.3f);
    const float n = 0.75f + 0.45f * noise(x, y, 12);
    auto blend = [&](uint8_t p, uint8_t q) { return channel((p * mix + q * (1 - mix)) * n); };
    return {blend(first.r, second.r), blend(first.g, second.g), blend(first.b, second.b)};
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
    const struct
    {
        const char* name;
        Rgb (*texel)(int, int);
    } textures[] = {{"ground-grass.png", &grass},
                    {"ground-sand.png", &sand},
                    {"ground-snow.png", &snow},
                    {"ground-autumn.png", &autumn},
                    {"road.png", &asphalt}};
    for (const auto& texture : textures)
    {
        if (!writePng(folder + texture.name, texture.texel))
        {
            std::fprintf(stderr, "%s: cannot write '%s%s'\n", argv[0], folder.c_str(), texture.name);
            return 1;
        }
    }
    return 0;
}
