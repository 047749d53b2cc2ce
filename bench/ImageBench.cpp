// PNG decoding through Image against bare libpng's simplified reader on the same bytes.
#include "graphics/Image.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Both benchmarks count SIDE * SIDE * 4 = 4,194,304 decoded bytes per iteration, so their
// throughput is in raw pixels, not compressed PNG bytes.
const unsigned int SIDE = 1024;

// A 1024 x 1024 RGBA picture with gradients and some noise, so the deflate
// stream is neither trivial nor incompressible.
const std::string& pngBytes()
{
    // Encoded once, on the first call, and kept for both benchmarks. An encoding failure leaves
    // the string empty.
    static const std::string bytes = [] {
        std::vector<unsigned char> pixels(size_t(SIDE) * SIDE * 4);
        uint32_t seed = 12345;
        for (unsigned int y = 0; y < SIDE; ++y)
        {
            for (unsigned int x = 0; x < SIDE; ++x)
            {
                // Unsigned arithmetic wraps at 32 bits, as this generator needs. The noise below
                // is taken from the upper bits, because the low bits of such a sequence repeat
                // quickly.
                seed = seed * 1664525u + 1013904223u;
                unsigned char* p = &pixels[(size_t(y) * SIDE + x) * 4];
                p[0] = static_cast<unsigned char>(x / 4);
                p[1] = static_cast<unsigned char>(y / 4);
                // The gradient reaches (1023 + 1023) / 8 = 255 and the noise adds up to 7, so the
                // cast wraps the brightest corner: 262 becomes 6.
                p[2] = static_cast<unsigned char>((x + y) / 8 + ((seed >> 24) & 7));
                p[3] = static_cast<unsigned char>(255 - ((seed >> 16) & 3));
            }
        }
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        image.width = SIDE;
        image.height = SIDE;
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        // With a null buffer libpng only reports the size needed; the second call does the writing
        // and sets size to the bytes used.
        png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
        std::string out(size, '\0');
        if (!png_image_write_to_memory(&image, &out[0], &size, 0, pixels.data(), 0, nullptr))
            return std::string();
        out.resize(size);
        return out;
    }();
    return bytes;
}

void BM_ImageCreateFromMemory(benchmark::State& state)
{
    // Fetched before the loop, so that generating and encoding the picture is not timed.
    const std::string& bytes = pngBytes();
    for (auto _ : state)
    {
        gameplay::Image* image = gameplay::Image::createFromMemory(bytes.data(), bytes.size(), "bench");
        if (!image)
        {
            state.SkipWithError("Image::createFromMemory failed");
            return;
        }
        benchmark::DoNotOptimize(image->getPixels());
        image->release();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * SIDE * SIDE * 4);
}

// The reference: libpng's own reader into a fresh buffer, rows bottom first
// through a negative stride, as the engine keeps them.
void BM_LibpngFinishRead(benchmark::State& state)
{
    const std::string& bytes = pngBytes();
    for (auto _ : state)
    {
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        {
            state.SkipWithError(image.message);
            return;
        }
        // Set after the header is read and before the size macros, which derive from it: four
        // channels give a 4096-byte row.
        image.format = PNG_FORMAT_RGBA;
        std::unique_ptr<unsigned char[]> pixels(new unsigned char[PNG_IMAGE_SIZE(image)]);
        // With a negative stride libpng still takes the buffer's lowest address and puts the top
        // row last in it.
        const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.get(), stride, nullptr))
        {
            state.SkipWithError(image.message);
            return;
        }
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * SIDE * SIDE * 4);
}

}

BENCHMARK(BM_ImageCreateFromMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngFinishRead)->Unit(benchmark::kMillisecond);
