#ifndef GAMEPLAY_TEXTURE_H_
#define GAMEPLAY_TEXTURE_H_

#include "core/Ref.h"
#include "graphics/gl.h"

#include <string>

namespace gameplay
{

class Image;
class TextureFile;

/**
 * One OpenGL 2D texture with its size, format and the wrap and filter state
 * last applied to the GL object.
 *
 * Textures loaded from files are shared: asking again for the same path
 * string hands out the same texture with one more reference. The texture
 * records its GL parameters so that samplers only pay for those that differ.
 */
class Texture : public Ref
{
public:
    /** The values are GL's and go to GL unchanged. */
    enum Format
    {
        UNKNOWN = 0,
        RGB = GL_RGB,
        RGBA = GL_RGBA,
        ALPHA = GL_ALPHA
    };

    enum Filter
    {
        NEAREST = GL_NEAREST,
        LINEAR = GL_LINEAR,
        NEAREST_MIPMAP_NEAREST = GL_NEAREST_MIPMAP_NEAREST,
        LINEAR_MIPMAP_NEAREST = GL_LINEAR_MIPMAP_NEAREST,
        NEAREST_MIPMAP_LINEAR = GL_NEAREST_MIPMAP_LINEAR,
        LINEAR_MIPMAP_LINEAR = GL_LINEAR_MIPMAP_LINEAR
    };

    enum Wrap
    {
        REPEAT = GL_REPEAT,
        CLAMP = GL_CLAMP_TO_EDGE
    };

    /**
     * A texture with the wrap and filter modes one user wants. Binding it
     * binds the texture on the active unit and sets those GL parameters that
     * differ from what the texture last had.
     */
    class Sampler : public Ref
    {
        friend class Texture;

    public:
        /** Takes a reference on the texture; null and a log when it is null. */
        static Sampler* create(Texture* texture);

        /** A sampler of Texture::create(path, generateMipmaps); null when that fails. */
        static Sampler* create(const char* path, bool generateMipmaps = false);

        /** Stored only; GL hears of it at bind(). */
        void setWrapMode(Wrap wrapS, Wrap wrapT);

        /** Stored only; GL hears of it at bind(). */
        void setFilterMode(Filter minificationFilter, Filter magnificationFilter);

        Texture* getTexture() const;

        Wrap getWrapS() const;
        Wrap getWrapT() const;
        Filter getMinFilter() const;
        Filter getMagFilter() const;

        /** Binds the texture on the active texture unit and applies the parameters that differ. */
        void bind();

    private:
        explicit Sampler(Texture* texture);

        ~Sampler() override;

        Sampler(const Sampler&) = delete;
        Sampler& operator=(const Sampler&) = delete;

        Texture* _texture;
        Wrap _wrapS;
        Wrap _wrapT;
        Filter _minFilter;
        Filter _magFilter;
    };

    /**
     * Loads a PNG, PVR or DDS file (by its ".png", ".pvr" or ".dds"
     * extension, in any case) or returns the cached texture of the same path
     * string with a reference added; with generateMipmaps a cached texture
     * gets its mipmaps. PVR and DDS files bring their own levels and are
     * never given generated ones when loaded. Returns null and logs when the
     * file does not load, its kind is not known, or its compressed format is
     * one this OpenGL cannot decode.
     */
    static Texture* create(const char* path, bool generateMipmaps = false);

    /** An uncached texture of the image's pixels; null and a log for a null or unknown image. */
    static Texture* create(Image* image, bool generateMipmaps = false);

    /**
     * An uncached texture of raw bytes, rows bottom first; data may be null
     * (contents undefined). Returns null and logs when GL refuses the format
     * or the size.
     */
    static Texture* create(Format format, unsigned int width, unsigned int height, const unsigned char* data,
                           bool generateMipmaps = false);

    /** Wraps an existing texture object, which the texture then owns and deletes. */
    static Texture* create(GLuint handle, int width, int height, Format format = UNKNOWN);

    /** Generates the mipmap chain once; leaves the texture bound and its filters as they are. */
    void generateMipmaps();

    /** The path given to create for cached textures; "" otherwise. */
    const char* getPath() const;

    Format getFormat() const;
    unsigned int getWidth() const;
    unsigned int getHeight() const;
    GLuint getHandle() const;
    bool isMipmapped() const;
    bool isCompressed() const;

private:
    Texture();

    ~Texture() override;

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // The loaders of the PVR and DDS file kinds.
    static Texture* createCompressedPVRTC(const char* path);
    static Texture* createCompressedDDS(const char* path);

    // Uploads every level of a texture file that was read; null after logging, or for null.
    static Texture* createFromFile(const TextureFile* file, const char* path);

    std::string _path;
    GLuint _handle;
    Format _format;
    unsigned int _width;
    unsigned int _height;
    bool _mipmapped;
    bool _cached;
    bool _compressed;
    // The GL object's parameters as last set through the engine; GL's initial values at first.
    Wrap _wrapS;
    Wrap _wrapT;
    Filter _minFilter;
    Filter _magFilter;
};

}

#endif
