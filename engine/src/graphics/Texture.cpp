// GL 2D textures: the file cache, uploads of images, PVRTC and DDS files, mipmaps, and Sampler's
// wrap and filter state applied only where it differs.
#include "graphics/Texture.h"
#include "core/FileSystem.h"
#include "core/Stream.h"
#include "graphics/Image.h"
#include "graphics/TextureFile.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <unordered_map>

namespace gameplay
{

// Cached textures by the path they were created from; no references held.
static std::unordered_map<std::string, Texture*> _textureCache;

namespace
{

// The largest side GL takes.
unsigned int maxTextureSize()
{
    // Starting from 0 means that a query which writes nothing makes the callers refuse every
    // texture with a side above 0, instead of comparing with garbage.
    GLint maxSize = 0;
    GL_ASSERT(glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize));
    return static_cast<unsigned int>(maxSize);
}

// A whole name in the extension string; one name can start another ("..._s3tc" and "..._s3tc_srgb").
bool hasExtension(const char* name)
{
    // A null list counts as the extension being absent, so callers fall back or refuse the format.
    const GLubyte* list = nullptr;
    GL_ASSERT(list = glGetString(GL_EXTENSIONS));
    if (!list)
        return false;
    const size_t length = std::strlen(name);
    // A match inside a longer name does not end the search: it goes on behind that match, so a
    // short name is still found when a longer one that starts with it comes first in the list.
    for (const char* at = reinterpret_cast<const char*>(list); (at = std::strstr(at, name)) != nullptr; at += length)
    {
        // The test for the start of the list comes first because at[-1] would otherwise read in
        // front of the string.
        const bool starts = at == reinterpret_cast<const char*>(list) || at[-1] == ' ';
        if (starts && (at[length] == ' ' || at[length] == '\0'))
            return true;
    }
    return false;
}

// Compares the leading "major.minor" of the version string. Asked for 4.3, "4.2" fails while "4.3"
// and "5.0" pass. A missing string, or one that does not begin with a number, as OpenGL ES strings
// do not, counts as too old.
bool isGLVersionAtLeast(int major, int minor)
{
    const GLubyte* version = nullptr;
    GL_ASSERT(version = glGetString(GL_VERSION));
    int hasMajor = 0;
    int hasMinor = 0;
    return version &&
           std::sscanf(reinterpret_cast<const char*>(version), "%d.%d", &hasMajor, &hasMinor) == 2 &&
           (hasMajor > major || (hasMajor == major && hasMinor >= minor));
}

// The format GL is given a file's data in, or 0 when this GL cannot decode
// it. ETC2 decoders read ETC1 data, which is its subset.
GLenum uploadFormat(TextureFile::Format format)
{
    // The switch has no default: a format not listed falls out of it to the final return and is
    // refused like one the GL lacks.
    switch (format)
    {
    case TextureFile::RGB:
    case TextureFile::RGBA:
        return format;
    case TextureFile::DXT1:
    case TextureFile::DXT3:
    case TextureFile::DXT5:
        return hasExtension("GL_EXT_texture_compression_s3tc") ? format : 0;
    case TextureFile::PVRTC_RGB_4BPP:
    case TextureFile::PVRTC_RGB_2BPP:
    case TextureFile::PVRTC_RGBA_4BPP:
    case TextureFile::PVRTC_RGBA_2BPP:
        return hasExtension("GL_IMG_texture_compression_pvrtc") ? format : 0;
    case TextureFile::ATC_RGB:
    case TextureFile::ATC_RGBA_EXPLICIT_ALPHA:
    case TextureFile::ATC_RGBA_INTERPOLATED_ALPHA:
        return hasExtension("GL_AMD_compressed_ATC_texture") || hasExtension("GL_ATI_texture_compression_atitc")
                   ? format
                   : 0;
    case TextureFile::ETC1:
        if (hasExtension("GL_OES_compressed_ETC1_RGB8_texture"))
            return format;
        // Reached only without the ETC1 extension. The data stays as it is and is merely declared
        // as ETC2, so the returned format can differ from the file's own.
        if (hasExtension("GL_ARB_ES3_compatibility") || isGLVersionAtLeast(4, 3))
            return GL_COMPRESSED_RGB8_ETC2;
        return 0;
    }
    return 0;
}

}

// The wrap and filter values are those GL gives a new texture object. Sampler::bind() skips every
// parameter that equals the recorded one, so these must match GL's real state from the start.
Texture::Texture()
    : _handle(0), _format(UNKNOWN), _width(0), _height(0), _mipmapped(false), _cached(false),
      _compressed(false), _wrapS(REPEAT), _wrapT(REPEAT), _minFilter(NEAREST_MIPMAP_LINEAR), _magFilter(LINEAR)
{
}

// Deletes the GL texture whichever create made this object, so a handle passed in from outside is
// owned too.
Texture::~Texture()
{
    if (_handle)
        GL_ASSERT(glDeleteTextures(1, &_handle));
    if (_cached)
    {
        // The cache holds plain pointers, so the entry has to go with the texture or the next
        // create for this path would return a dead object. The comparison with this keeps an entry
        // that belongs to another texture.
        const auto found = _textureCache.find(_path);
        if (found != _textureCache.end() && found->second == this)
            _textureCache.erase(found);
    }
}

// Returns a texture the caller holds one reference to, from the cache or freshly loaded. The key
// is the path as given, not the resolved one, so two spellings of one file make two textures. A
// failed load is not cached and is tried again on the next call.
Texture* Texture::create(const char* path, bool generateMipmaps)
{
    if (!path)
    {
        GP_ERROR("No texture path given.");
        return nullptr;
    }

    const auto cached = _textureCache.find(path);
    if (cached != _textureCache.end())
    {
        Texture* texture = cached->second;
        // A texture first loaded without mipmaps gets them now, for all its holders;
        // generateMipmaps() does nothing if it has them already.
        if (generateMipmaps)
            texture->generateMipmaps();
        texture->addRef();
        return texture;
    }

    Texture* texture = nullptr;
    // The resolved path serves only to pick the loader by its ending; the loaders are given the
    // original path.
    const char* resolved = FileSystem::resolvePath(path);
    const char* dot = std::strrchr(resolved, '.');
    // The length includes the dot, so only endings of three letters go on to the comparison, which
    // ignores case.
    if (dot && std::strlen(dot) == 4)
    {
        const char* extension = dot + 1;
        if (strcasecmp(extension, "png") == 0)
        {
            if (Image* image = Image::create(path))
            {
                // GL copies the pixels during the upload, so the image can be released straight
                // away.
                texture = create(image, generateMipmaps);
                image->release();
            }
        }
        else if (strcasecmp(extension, "pvr") == 0)
        {
            texture = createCompressedPVRTC(path);
        }
        else if (strcasecmp(extension, "dds") == 0)
        {
            texture = createCompressedDDS(path);
        }
    }

    if (!texture)
    {
        GP_ERROR("Failed to load texture from file '%s'.", path);
        return nullptr;
    }
    // The path and the flag are what the destructor uses to find the cache entry again, so they
    // are set together with it. Textures from the other create functions keep the flag false and
    // never touch the cache.
    texture->_path = path;
    texture->_cached = true;
    _textureCache.emplace(texture->_path, texture);
    return texture;
}

// Passes the image's pixels on for upload; the caller keeps its reference to the image.
Texture* Texture::create(Image* image, bool generateMipmaps)
{
    if (!image)
    {
        GP_ERROR("No image given.");
        return nullptr;
    }
    switch (image->getFormat())
    {
    case Image::RGB:
        return create(RGB, image->getWidth(), image->getHeight(), image->getPixels(), generateMipmaps);
    case Image::RGBA:
        return create(RGBA, image->getWidth(), image->getHeight(), image->getPixels(), generateMipmaps);
    }
    GP_ERROR("Unsupported image format (%d).", static_cast<int>(image->getFormat()));
    return nullptr;
}

// Makes a texture from tightly packed 8-bit pixels. A null data pointer is valid for GL, which
// then allocates the storage with undefined contents. On success and on a failed upload alike, no
// 2D texture is left bound.
Texture* Texture::create(Format format, unsigned int width, unsigned int height, const unsigned char* data,
                         bool generateMipmaps)
{
    if (format != RGB && format != RGBA && format != ALPHA)
    {
        GP_ERROR("Unsupported texture format (%d).", static_cast<int>(format));
        return nullptr;
    }
    const unsigned int maxSize = maxTextureSize();
    if (width > maxSize || height > maxSize)
    {
        GP_ERROR("Texture size %ux%u exceeds the largest GL allows (%u).", width, height, maxSize);
        return nullptr;
    }

    GLuint handle = 0;
    GL_ASSERT(glGenTextures(1, &handle));
    GL_ASSERT(glBindTexture(GL_TEXTURE_2D, handle));
    // Rows are packed without padding; later uploads rely on it too.
    GL_ASSERT(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    GL_ASSERT(glTexImage2D(GL_TEXTURE_2D, 0, format, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                           format, GL_UNSIGNED_BYTE, data));
    // A failed upload is dealt with before a Texture exists, so the GL name has to be deleted by
    // hand here.
    if (GL_LAST_ERROR() != GL_NO_ERROR)
    {
        GP_ERROR("Failed to make a %ux%u texture of format 0x%x.", width, height, static_cast<unsigned int>(format));
        GL_ASSERT(glBindTexture(GL_TEXTURE_2D, 0));
        GL_ASSERT(glDeleteTextures(1, &handle));
        return nullptr;
    }
    // GL's default minification filter reads mipmaps, and a texture with level 0 alone would be
    // incomplete under it; hence LINEAR when none are made. The same value goes into _minFilter
    // below to keep the record in step with GL.
    const Filter minFilter = generateMipmaps ? NEAREST_MIPMAP_LINEAR : LINEAR;
    GL_ASSERT(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter));

    Texture* texture = new Texture();
    texture->_handle = handle;
    texture->_format = format;
    texture->_width = width;
    texture->_height = height;
    texture->_minFilter = minFilter;
    // Needs _handle set, and must come before the unbinding below because it binds the texture
    // itself.
    if (generateMipmaps)
        texture->generateMipmaps();
    GL_ASSERT(glBindTexture(GL_TEXTURE_2D, 0));
    return texture;
}

// Wraps an existing GL texture without any GL call and takes ownership of it: the destructor
// deletes the handle. Wrap and filter are recorded as GL's defaults, and the texture counts as
// having no mipmaps.
Texture* Texture::create(GLuint handle, int width, int height, Format format)
{
    // Checked before the casts, since -1 would turn into 4294967295.
    if (width < 0 || height < 0)
    {
        GP_ERROR("Negative texture size %dx%d.", width, height);
        return nullptr;
    }
    Texture* texture = new Texture();
    texture->_handle = handle;
    texture->_format = format;
    texture->_width = static_cast<unsigned int>(width);
    texture->_height = static_cast<unsigned int>(height);
    return texture;
}

Texture* Texture::createCompressedPVRTC(const char* path)
{
    std::unique_ptr<Stream> stream(FileSystem::open(path));
    if (!stream || !stream->canRead())
    {
        GP_ERROR("Failed to load file '%s'.", path);
        return nullptr;
    }
    // The temporary that owns the parsed file lives until the end of this statement, so the bare
    // pointer stays valid throughout the upload. A null one, for a file that could not be read, is
    // passed on and gives null.
    return createFromFile(TextureFile::createCompressedPVRTC(stream.get(), path).get(), path);
}

Texture* Texture::createCompressedDDS(const char* path)
{
    std::unique_ptr<Stream> stream(FileSystem::open(path));
    if (!stream || !stream->canRead())
    {
        GP_ERROR("Failed to open file '%s'.", path);
        return nullptr;
    }
    return createFromFile(TextureFile::createCompressedDDS(stream.get(), path).get(), path);
}

// Uploads every level of a parsed file into a new texture. The file stays the caller's, and null
// comes back for null input, an undecodable format, an oversized image or a failed upload.
Texture* Texture::createFromFile(const TextureFile* read, const char* path)
{
    if (!read)
        return nullptr;
    const TextureFile& file = *read;
    const GLenum format = uploadFormat(file.getFormat());
    if (format == 0)
    {
        GP_ERROR("Unsupported compressed texture format (0x%04X) in texture file '%s': this OpenGL cannot decode it.",
                 static_cast<unsigned int>(file.getFormat()), path);
        return nullptr;
    }
    const unsigned int maxSize = maxTextureSize();
    if (file.getWidth() > maxSize || file.getHeight() > maxSize)
    {
        GP_ERROR("Texture size %ux%u in '%s' exceeds the largest GL allows (%u).", file.getWidth(), file.getHeight(),
                 path, maxSize);
        return nullptr;
    }

    // The count picks both the filter and the last level. One level gives LINEAR and a maximum
    // level of 0; a full chain for 512x512 has ten levels and gives NEAREST_MIPMAP_LINEAR and 9.
    // At least one level is required, as 1 is subtracted below.
    const unsigned int levelCount = file.getLevelCount();
    GLuint handle = 0;
    GL_ASSERT(glGenTextures(1, &handle));
    GL_ASSERT(glBindTexture(GL_TEXTURE_2D, handle));
    const Filter minFilter = levelCount < 2 ? LINEAR : NEAREST_MIPMAP_LINEAR;
    GL_ASSERT(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter));
    // A file may stop its chain of levels before 1 x 1; GL must not expect more.
    GL_ASSERT(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levelCount - 1)));
    // Matters for rows of raw pixels only: an RGB row 3 pixels wide takes 9 bytes, but GL's
    // default alignment of 4 would step 12. Compressed levels are passed with their size in bytes
    // instead.
    if (!file.isCompressed())
        GL_ASSERT(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    for (unsigned int i = 0; i < levelCount; ++i)
    {
        const TextureFile::Level level = file.getLevel(i);
        const GLsizei width = static_cast<GLsizei>(level.width);
        const GLsizei height = static_cast<GLsizei>(level.height);
        if (file.isCompressed())
            GL_ASSERT(glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), format, width, height, 0,
                                             static_cast<GLsizei>(level.size), level.data));
        else
            GL_ASSERT(glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(format), width, height,
                                   0, format, GL_UNSIGNED_BYTE, level.data));
        // Checked after each level so that the message names the one that failed. Deleting the
        // name also frees the levels uploaded before it.
        if (GL_LAST_ERROR() != GL_NO_ERROR)
        {
            GP_ERROR("Failed to upload level %u (%dx%d) of texture file '%s'.", i, width, height, path);
            GL_ASSERT(glBindTexture(GL_TEXTURE_2D, 0));
            GL_ASSERT(glDeleteTextures(1, &handle));
            return nullptr;
        }
    }
    GL_ASSERT(glBindTexture(GL_TEXTURE_2D, 0));

    // _format is not set here, so getFormat() gives UNKNOWN for textures read from these files;
    // isCompressed() tells how the data was stored.
    Texture* texture = new Texture();
    texture->_handle = handle;
    texture->_width = file.getWidth();
    texture->_height = file.getHeight();
    texture->_mipmapped = levelCount > 1;
    texture->_compressed = file.isCompressed();
    texture->_minFilter = minFilter;
    return texture;
}

// Builds the levels below level 0 once; later calls return at once. When it does the work it
// leaves this texture bound, which callers that care about the binding must undo. The minification
// filter is not changed.
void Texture::generateMipmaps()
{
    if (_mipmapped)
        return;
    GL_ASSERT(glBindTexture(GL_TEXTURE_2D, _handle));
    // A texture file of one level left the maximum level at 0: the levels made
    // here would be neither made nor sampled. GL's own default is 1000.
    GL_ASSERT(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000));
    GL_ASSERT(glHint(GL_GENERATE_MIPMAP_HINT, GL_NICEST));
    GL_ASSERT(glGenerateMipmap(GL_TEXTURE_2D));
    _mipmapped = true;
}

// Empty unless the texture was created from a path. The pointer belongs to the texture and must
// not outlive it.
const char* Texture::getPath() const
{
    return _path.c_str();
}

Texture::Format Texture::getFormat() const
{
    return _format;
}

unsigned int Texture::getWidth() const
{
    return _width;
}

unsigned int Texture::getHeight() const
{
    return _height;
}

GLuint Texture::getHandle() const
{
    return _handle;
}

// True once a file brought more than one level or generateMipmaps() has run.
bool Texture::isMipmapped() const
{
    return _mipmapped;
}

bool Texture::isCompressed() const
{
    return _compressed;
}

// Takes over one reference that the caller already holds and that the destructor releases. The
// filters start as the texture's current ones, while wrapping starts as REPEAT whatever another
// sampler has set on the texture.
Texture::Sampler::Sampler(Texture* texture)
    : _texture(texture), _wrapS(REPEAT), _wrapT(REPEAT), _minFilter(texture->_minFilter),
      _magFilter(texture->_magFilter)
{
}

Texture::Sampler::~Sampler()
{
    _texture->release();
}

Texture::Sampler* Texture::Sampler::create(Texture* texture)
{
    if (!texture)
    {
        GP_ERROR("No texture given.");
        return nullptr;
    }
    // The caller keeps its own reference, so the sampler needs one of its own.
    texture->addRef();
    return new Sampler(texture);
}

Texture::Sampler* Texture::Sampler::create(const char* path, bool generateMipmaps)
{
    Texture* texture = Texture::create(path, generateMipmaps);
    // The sampler keeps the reference create returned.
    return texture ? new Sampler(texture) : nullptr;
}

// Only remembers the modes; GL sees them at the next bind().
void Texture::Sampler::setWrapMode(Wrap wrapS, Wrap wrapT)
{
    _wrapS = wrapS;
    _wrapT = wrapT;
}

// Takes effect at the next bind(), like the wrap modes. A minification filter that reads mipmaps
// needs a texture that has them, which is not checked here.
void Texture::Sampler::setFilterMode(Filter minificationFilter, Filter magnificationFilter)
{
    _minFilter = minificationFilter;
    _magFilter = magnificationFilter;
}

// Adds no reference: a caller that keeps the texture beyond the sampler's life must add one.
Texture* Texture::Sampler::getTexture() const
{
    return _texture;
}

// These give the sampler's own settings, which can differ from the texture's until bind() applies
// them.
Texture::Wrap Texture::Sampler::getWrapS() const { return _wrapS; }
Texture::Wrap Texture::Sampler::getWrapT() const { return _wrapT; }
Texture::Filter Texture::Sampler::getMinFilter() const { return _minFilter; }
Texture::Filter Texture::Sampler::getMagFilter() const { return _magFilter; }

// In GL these parameters belong to the texture object, so samplers sharing a texture overwrite
// each other's. The texture's fields record what GL holds: binding the same sampler twice sets
// nothing the second time, while switching between two that differ only in wrapS costs one extra
// call per switch. Setting a parameter elsewhere without updating the field would make this skip a
// needed change.
void Texture::Sampler::bind()
{
    // Has to come first, because glTexParameteri acts on the texture bound at that moment. The
    // texture stays bound for drawing.
    GL_ASSERT(glBindTexture(GL_TEXTURE_2D, _texture->_handle));
    if (_texture->_minFilter != _minFilter)
    {
        _texture->_minFilter = _minFilter;
        GL_ASSERT(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _minFilter));
    }
    if (_texture->_magFilter != _magFilter)
    {
        _texture->_magFilter = _magFilter;
        GL_ASSERT(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _magFilter));
    }
    if (_texture->_wrapS != _wrapS)
    {
        _texture->_wrapS = _wrapS;
        GL_ASSERT(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, _wrapS));
    }
    if (_texture->_wrapT != _wrapT)
    {
        _texture->_wrapT = _wrapT;
        GL_ASSERT(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, _wrapT));
    }
}

}
