#ifndef TMX_TEST_TMXTESTSUPPORT_H_
#define TMX_TEST_TMXTESTSUPPORT_H_

// Small maps in Tiled's own layout, compressed layer data made with zlib, and
// temporary files for the TMX reader's tests.
#include "TmxUtil.h"

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace tmxtest
{

/** A map header as Tiled 1.10 writes it, around the given children. */
inline std::string tiledMap(const std::string& children, int width = 2, int height = 2)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.10\" tiledversion=\"1.10.2\" orientation=\"orthogonal\" renderorder=\"right-down\" "
           "width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" tilewidth=\"32\" tileheight=\"32\" infinite=\"0\" nextlayerid=\"3\" nextobjectid=\"1\">\n" +
           children + "</map>\n";
}

/** A 2 x 2 tileset of 32-pixel tiles starting at firstGid. */
inline std::string tileset(int firstGid, const std::string& name = "tiles")
{
    return " <tileset firstgid=\"" + std::to_string(firstGid) + "\" name=\"" + name +
           "\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"4\" columns=\"2\">\n"
           "  <image source=\"" + name + ".png\" width=\"64\" height=\"64\"/>\n"
           " </tileset>\n";
}

/** A tile layer whose "data" element has the given attributes and text, laid out as Tiled does. */
inline std::string layer(const std::string& dataAttributes, const std::string& dataText, int width = 2,
                         int height = 2)
{
    return " <layer id=\"1\" name=\"Ground\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\">\n  <data" + dataAttributes + ">" + dataText + "</data>\n </layer>\n";
}

/** gids as the little-endian bytes base64 layers hold. */
inline std::string gidBytes(const std::vector<uint32_t>& gids)
{
    std::string bytes;
    for (uint32_t gid : gids)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>(gid >> shift & 0xff));
    return bytes;
}

/** Deflates with a zlib header (windowBits 15) or a gzip one (31). */
inline std::string deflateBytes(const std::string& bytes, int windowBits)
{
    z_stream stream = {};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out(deflateBound(&stream, bytes.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate did not finish");
    return out;
}

inline std::string zlibBytes(const std::string& bytes)
{
    return deflateBytes(bytes, 15);
}

inline std::string gzipBytes(const std::string& bytes)
{
    return deflateBytes(bytes, 31);
}

/** The gid of cell index in manyTilesetsMap: every tile of every tileset in turn. */
inline uint32_t manyTilesetsGid(size_t index, int tilesets)
{
    return 1 + static_cast<uint32_t>(index % (4 * static_cast<size_t>(tilesets)));
}

/**
 * A map of tilesets 2 x 2 tilesets at first gids 1, 5, 9 and on, and one
 * width x height layer (base64, zlib) of manyTilesetsGid. A reader that walks
 * the tilesets for each cell takes cells times tilesets.
 */
inline std::string manyTilesetsMap(int tilesets, int width, int height)
{
    std::string children;
    for (int i = 0; i < tilesets; ++i)
        children += tileset(1 + 4 * i, "t" + std::to_string(i));
    std::string bytes;
    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    bytes.reserve(4 * cells);
    for (size_t i = 0; i < cells; ++i)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>(manyTilesetsGid(i, tilesets) >> shift & 0xff));
    const std::string packed = zlibBytes(bytes);
    children += layer(" encoding=\"base64\" compression=\"zlib\"",
                      "\n   " + Tmx::base64Encode(packed.data(), packed.size()) + "\n  ", width, height);
    return tiledMap(children, width, height);
}

/** A fresh folder under the system's temporary one, removed with its content. */
class TempFolder
{
public:
    TempFolder()
    {
        static int counter = 0;
        _path = std::filesystem::temp_directory_path() /
                ("tmx-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(_path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }

    std::string path() const { return _path.string(); }

    std::string write(const std::string& name, const std::string& content) const
    {
        const std::filesystem::path file = _path / name;
        std::ofstream(file, std::ios::binary) << content;
        return file.string();
    }

private:
    std::filesystem::path _path;
};

}

#endif
