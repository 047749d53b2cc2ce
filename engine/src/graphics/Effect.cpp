// GLSL programs: the effect cache, shader compiling and linking with defines and expanded #includes
// (failed sources kept as .err), the attribute and uniform lookups and the typed uniform setters.
#include "graphics/Effect.h"
#include "core/FileSystem.h"
#include "app/Game.h"
#include "core/Properties.h"
#include "core/Stream.h"

#include <cstring>
#include <memory>
#include <vector>

namespace gameplay
{

namespace
{

// Effects made from files, by id. Holds no references: an effect leaves in its destructor.
std::map<std::string, Effect*>& effectCache()
{
    // Built at the first call, so the map exists whenever it is needed, whatever the order of
    // static initialisation.
    static std::map<std::string, Effect*> cache;
    return cache;
}

// The effect last bound through bind(), without a reference; the destructor clears it so that it
// never points at a deleted effect.
Effect* currentEffect = nullptr;

// The configuration's "graphics" "shaderDefines", then the effect's own, as "#define" lines.
std::string defineText(const char* defines)
{
    std::string text;
    if (Game* game = Game::getInstance())
    {
        if (Properties* config = game->getConfig())
        {
            if (Properties* graphics = config->getNamespace("graphics", true, true))
            {
                const char* shaderDefines = graphics->getString("shaderDefines");
                if (shaderDefines && shaderDefines[0] != '\0')
                    text += shaderDefines;
            }
        }
    }
    if (defines && defines[0] != '\0')
    {
        // The separator goes in only between two non-empty parts, since each ';' starts a new
        // #define line below.
        if (!text.empty())
            text += ';';
        text += defines;
    }
    // Returning early avoids a lone "#define " with no name, which would not compile.
    if (text.empty())
        return text;

    // Each ';' ends one line and opens the next: "A;B 2" becomes "#define A", then "#define B 2",
    // each ending in a newline.
    std::string lines = "#define ";
    for (char c : text)
    {
        if (c == ';')
            lines += "\n#define ";
        else
            lines += c;
    }
    lines += '\n';
    return lines;
}

std::string shaderInfoLog(GLuint shader)
{
    GLint length = 0;
    GL_ASSERT(glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length));
    // A reported length of 0 may still hide a message, so a buffer of 4096 is tried instead of
    // giving up.
    if (length == 0)
        length = 4096;
    if (length < 0)
        return std::string();
    std::vector<char> log(static_cast<size_t>(length));
    GL_ASSERT(glGetShaderInfoLog(shader, length, nullptr, log.data()));
    // Ends the text inside the buffer whatever GL wrote; the vector starts zeroed, so an unwritten
    // log reads as empty.
    log.back() = '\0';
    return log.data();
}

std::string programInfoLog(GLuint program)
{
    GLint length = 0;
    GL_ASSERT(glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length));
    // Same handling of zero and negative lengths as in shaderInfoLog, but through the program
    // queries.
    if (length == 0)
        length = 4096;
    if (length < 0)
        return std::string();
    std::vector<char> log(static_cast<size_t>(length));
    GL_ASSERT(glGetProgramInfoLog(program, length, nullptr, log.data()));
    log.back() = '\0';
    return log.data();
}

// Compiles one stage from the define text, a separating newline and the source.
// Returns the shader, or 0 with the info log in log (the failed shader is deleted).
GLuint compileShader(GLenum type, const std::string& defines, const std::string& source, std::string* log)
{
    GLuint shader = 0;
    GL_ASSERT(shader = glCreateShader(type));
    if (shader == 0)
    {
        *log = "glCreateShader failed";
        return 0;
    }
    // The defines come first so that the source's #if and #ifdef lines see them. Passing null for
    // the lengths makes GL read each string up to its NUL.
    const GLchar* strings[3] = {defines.c_str(), "\n", source.c_str()};
    GL_ASSERT(glShaderSource(shader, 3, strings, nullptr));
    GL_ASSERT(glCompileShader(shader));
    // Starts as failure, so a status query that writes nothing counts as a failed compile.
    GLint success = GL_FALSE;
    GL_ASSERT(glGetShaderiv(shader, GL_COMPILE_STATUS, &success));
    if (success != GL_TRUE)
    {
        *log = shaderInfoLog(shader);
        // The log belongs to the shader, so it has to be read before this.
        GL_ASSERT(glDeleteShader(shader));
        return 0;
    }
    return shader;
}

// Leaves the source that failed beside its shader; failure to write is silent.
void writeErrorFile(const char* path, const std::string& source)
{
    const std::string name = std::string(path) + ".err";
    std::unique_ptr<Stream> stream(FileSystem::open(name.c_str(), FileSystem::OPEN_WRITE));
    if (!stream)
        return;
    if (stream->canWrite())
        stream->write(source.c_str(), 1, std::strlen(source.c_str()));
    stream->close();
}

}

Effect::Effect() : _program(0)
{
    // Shared by all effects and raised once for each, so the first gets 1. A serial tells a new
    // effect from a deleted one whose address it reuses, which a pointer cannot.
    static unsigned int nextSerial = 0;
    _serial = ++nextSerial;
}

unsigned int Effect::getSerial() const
{
    return _serial;
}

Effect::~Effect()
{
    // Only createFromFile sets an id, so effects made from source skip the cache.
    if (!_id.empty())
    {
        auto found = effectCache().find(_id);
        // The entry is erased only when it is this very effect; another one stored under the same
        // key stays.
        if (found != effectCache().end() && found->second == this)
            effectCache().erase(found);
    }
    // The effect owns its uniforms, so pointers handed out by getUniform end here.
    for (auto& entry : _uniforms)
        delete entry.second;
    _uniforms.clear();
    if (_program)
    {
        // GL keeps a program alive while it is in use, even after it is deleted. Taking it out of
        // use first lets the delete below free it at once.
        if (currentEffect == this)
        {
            GL_ASSERT(glUseProgram(0));
            currentEffect = nullptr;
        }
        GL_ASSERT(glDeleteProgram(_program));
        _program = 0;
    }
}

// The caller gets one reference to give back in either case: an added one on a cached effect, or
// the first one of a new effect.
Effect* Effect::createFromFile(const char* vshPath, const char* fshPath, const char* defines)
{
    // Paths and defines joined by ';', such as "a.vert;a.frag;A;B". The defines are compared as
    // text, so "B;A" makes a second effect. The configuration's defines are not part of the key:
    // changing them does not rebuild an effect still cached.
    std::string key = std::string(vshPath ? vshPath : "") + ";" + (fshPath ? fshPath : "") + ";";
    if (defines)
        key += defines;

    auto found = effectCache().find(key);
    if (found != effectCache().end())
    {
        found->second->addRef();
        return found->second;
    }

    std::unique_ptr<char[]> vshSource(FileSystem::readAll(vshPath));
    if (!vshSource)
    {
        GP_ERROR("Failed to read vertex shader from file '%s'.", vshPath);
        return nullptr;
    }
    std::unique_ptr<char[]> fshSource(FileSystem::readAll(fshPath));
    if (!fshSource)
    {
        GP_ERROR("Failed to read fragment shader from file '%s'.", fshPath);
        return nullptr;
    }

    // A failure leaves the cache untouched, so the next call with the same key reads and compiles
    // again.
    Effect* effect = createFromSource(vshPath, vshSource.get(), fshPath, fshSource.get(), defines);
    if (!effect)
    {
        GP_ERROR("Failed to create effect from shaders '%s', '%s'.", vshPath, fshPath);
        return nullptr;
    }
    // The id must equal the cache key, because the destructor looks its entry up by it.
    effect->_id = key;
    // Stored without addRef: the cache does not keep an effect alive, and the entry goes when the
    // last user releases it.
    effectCache()[key] = effect;
    return effect;
}

// Without paths the sources are compiled as given: #include is not expanded, no .err file is
// written, and the effect has an empty id and stays out of the cache.
Effect* Effect::createFromSource(const char* vshSource, const char* fshSource, const char* defines)
{
    return createFromSource(nullptr, vshSource, nullptr, fshSource, defines);
}

// The shared path of both public forms: expand, compile each stage, link, then list the attributes
// and uniforms. A null path marks a source given directly. Each failure deletes the GL objects
// made so far and returns null.
Effect* Effect::createFromSource(const char* vshPath, const char* vshSource, const char* fshPath,
                                 const char* fshSource, const char* defines)
{
    const std::string defines_ = defineText(defines);
    std::string log;

    std::string vertexSource;
    if (vshPath)
    {
        if (!replaceIncludes(vshPath, vshSource, vertexSource))
            return nullptr;
        // Ends a last line that has no newline of its own, such as a closing // comment.
        if (vshSource[0] != '\0')
            vertexSource += '\n';
    }
    else
    {
        vertexSource = vshSource ? vshSource : "";
    }
    const GLuint vertexShader = compileShader(GL_VERTEX_SHADER, defines_, vertexSource, &log);
    if (!vertexShader)
    {
        if (vshPath)
            writeErrorFile(vshPath, vertexSource);
        GP_ERROR("Compile failed for vertex shader '%s' with error '%s'.", vshPath ? vshPath : vertexSource.c_str(),
                 log.c_str());
        return nullptr;
    }

    // From here on the vertex shader is deleted on every way out.
    std::string fragmentSource;
    if (fshPath)
    {
        if (!replaceIncludes(fshPath, fshSource, fragmentSource))
        {
            // The include error is logged already; only the compiled vertex shader is left to
            // clean up.
            GL_ASSERT(glDeleteShader(vertexShader));
            return nullptr;
        }
        if (fshSource[0] != '\0')
            fragmentSource += '\n';
    }
    else
    {
        fragmentSource = fshSource ? fshSource : "";
    }
    const GLuint fragmentShader = compileShader(GL_FRAGMENT_SHADER, defines_, fragmentSource, &log);
    if (!fragmentShader)
    {
        // compileShader has deleted the fragment shader itself, so only the vertex shader remains.
        GL_ASSERT(glDeleteShader(vertexShader));
        if (fshPath)
            writeErrorFile(fshPath, fragmentSource);
        GP_ERROR("Compile failed for fragment shader (%s): %s", fshPath ? fshPath : fragmentSource.c_str(),
                 log.c_str());
        return nullptr;
    }

    GLuint program = 0;
    GL_ASSERT(program = glCreateProgram());
    GL_ASSERT(glAttachShader(program, vertexShader));
    GL_ASSERT(glAttachShader(program, fragmentShader));
    // A binding takes effect at the next link, so this must stay before glLinkProgram. The other
    // attributes get their locations from the shader or the linker and are read back below.
    GL_ASSERT(glBindAttribLocation(program, 0, "a_position"));
    GL_ASSERT(glLinkProgram(program));
    GLint success = GL_FALSE;
    GL_ASSERT(glGetProgramiv(program, GL_LINK_STATUS, &success));
    // The program keeps what it needs; the shaders go once it is linked.
    GL_ASSERT(glDeleteShader(vertexShader));
    // While still attached, the shaders are only marked for deletion; GL frees them together with
    // the program.
    GL_ASSERT(glDeleteShader(fragmentShader));
    if (success != GL_TRUE)
    {
        // Read before the program is deleted, since its log goes with it.
        log = programInfoLog(program);
        GL_ASSERT(glDeleteProgram(program));
        GP_ERROR("Linking program failed (%s,%s): %s", vshPath ? vshPath : "NULL", fshPath ? fshPath : "NULL",
                 log.c_str());
        return nullptr;
    }

    // Made only after a successful link, so the error returns above have no Effect to release. It
    // starts with one reference, the caller's.
    Effect* effect = new Effect();
    effect->_program = program;

    GLint activeAttributes = 0;
    GL_ASSERT(glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &activeAttributes));
    if (activeAttributes > 0)
    {
        GLint length = 0;
        GL_ASSERT(glGetProgramiv(program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &length));
        if (length > 0)
        {
            // GL's maximum length counts the closing NUL already; the extra element gives the
            // explicit terminator below a place of its own.
            std::vector<GLchar> name(static_cast<size_t>(length) + 1);
            for (GLint i = 0; i < activeAttributes; ++i)
            {
                GLint size = 0;
                GLenum type = 0;
                GL_ASSERT(glGetActiveAttrib(program, static_cast<GLuint>(i), length, nullptr, &size, &type,
                                            name.data()));
                name[static_cast<size_t>(length)] = '\0';
                GLint location = -1;
                // The index i only numbers the active attributes and is not the location, so the
                // location has to be asked for by name.
                GL_ASSERT(location = glGetAttribLocation(program, name.data()));
                effect->_vertexAttributes[name.data()] = location;
            }
        }
    }

    GLint activeUniforms = 0;
    GL_ASSERT(glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &activeUniforms));
    if (activeUniforms > 0)
    {
        GLint length = 0;
        GL_ASSERT(glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &length));
        if (length > 0)
        {
            std::vector<GLchar> buffer(static_cast<size_t>(length) + 1);
            // The next free texture unit. Units are given out once, at link time, and stay with
            // their uniform for the effect's life.
            unsigned int samplerUnit = 0;
            for (GLint i = 0; i < activeUniforms; ++i)
            {
                GLint size = 0;
                GLenum type = 0;
                GL_ASSERT(glGetActiveUniform(program, static_cast<GLuint>(i), length, nullptr, &size, &type,
                                             buffer.data()));
                buffer[static_cast<size_t>(length)] = '\0';
                std::string name = buffer.data();
                // "u[0]" and "u" both name the array u.
                if (length > 3)
                {
                    // "u_joints[0]" is stored as "u_joints", the name getUniform is usually asked
                    // for. The length tested above covers the longest name with its NUL, so at 3
                    // or less no name has room for a "[0]".
                    const size_t bracket = name.rfind('[');
                    if (bracket != std::string::npos)
                        name.resize(bracket);
                }
                GLint location = -1;
                // Can be -1, for a uniform inside a uniform block for instance; GL silently
                // ignores values set at location -1.
                GL_ASSERT(location = glGetUniformLocation(program, name.c_str()));

                Uniform* uniform = new Uniform();
                // A plain pointer back without a reference; one would form a cycle, as the effect
                // owns the uniform.
                uniform->_effect = effect;
                uniform->_name = name;
                uniform->_location = location;
                uniform->_type = type;
                if (type == GL_SAMPLER_2D)
                {
                    // A sampler array takes one unit per element: after a single sampler on unit
                    // 0, an array of 4 starts at 1 and the next sampler gets 5.
                    uniform->_index = samplerUnit;
                    samplerUnit += static_cast<unsigned int>(size);
                }
                // Names can coincide once cut at the bracket. The later uniform wins, and the
                // earlier one is deleted here because the map was its only owner.
                auto previous = effect->_uniforms.find(name);
                if (previous != effect->_uniforms.end())
                {
                    delete previous->second;
                    previous->second = uniform;
                }
                else
                {
                    effect->_uniforms[name] = uniform;
                }
            }
        }
    }
    return effect;
}

// Copies source to out with each #include "path" replaced by that file's text, expanded the same
// way by recursion. All levels append to the same out, so after a failure it holds a partial text
// that callers must not compile.
bool Effect::replaceIncludes(const char* filePath, const char* source, std::string& out, int depth)
{
    const std::string text = source ? source : "";
    const size_t length = text.size();
    size_t position = 0;
    while (position < length)
    {
        // The next directive may start right at the previous closing quote's successor.
        const size_t directive = text.find("#include", position);
        if (directive == std::string::npos)
        {
            out.append(text, position, std::string::npos);
            break;
        }
        out.append(text, position, directive - position);

        // The quotes are looked for from the directive onwards; only the "path" form is
        // understood, not the one in angle brackets.
        const size_t open = text.find('"', directive);
        if (open == std::string::npos)
        {
            GP_ERROR("Compile failed for shader '%s' missing leading \".", filePath);
            return false;
        }
        const size_t close = text.find('"', open + 1);
        if (close == std::string::npos)
        {
            GP_ERROR("Compile failed for shader '%s' missing trailing \".", filePath);
            return false;
        }
        // Tested before the file is read, so a file that includes itself ends with this error
        // instead of endless recursion. A file at the deepest level is still accepted when it
        // includes nothing.
        if (depth >= MAX_INCLUDE_DEPTH)
        {
            GP_ERROR("Compile failed for shader '%s' includes nested deeper than %d files (an include cycle?).",
                     filePath, MAX_INCLUDE_DEPTH);
            return false;
        }

        // Relative to the including file's folder: its path up to the last '/', or nothing.
        const std::string including = filePath;
        const size_t slash = including.rfind('/');
        // The slash is kept: "res/shaders/a.vert" including "lib/b.glsl" reads
        // "res/shaders/lib/b.glsl". An including path without a slash leaves the included path as
        // written.
        const std::string directory = slash == std::string::npos ? std::string() : including.substr(0, slash + 1);
        const std::string path = directory + text.substr(open + 1, close - open - 1);
        std::unique_ptr<char[]> included(FileSystem::readAll(path.c_str()));
        if (!included)
        {
            GP_ERROR("Compile failed for shader '%s' invalid filepath.", filePath);
            return false;
        }
        // The included file's own path is passed on, so its includes are found relative to its
        // folder and not to the outermost shader's.
        if (!replaceIncludes(path.c_str(), included.get(), out, depth + 1))
            return false;

        // Goes on right after the closing quote, so the newline that ended the directive's line is
        // copied and separates the included text from what follows.
        position = close + 1;
    }
    return true;
}

const char* Effect::getId() const
{
    return _id.c_str();
}

// Gives -1 for a null or unknown name, the value GL itself uses for no location.
GLint Effect::getVertexAttribute(const char* name) const
{
    if (!name)
        return -1;
    auto found = _vertexAttributes.find(name);
    return found != _vertexAttributes.end() ? found->second : -1;
}

// Looks in the uniforms listed at link time first, and asks GL only for a name not among them,
// such as one array element. The effect keeps ownership of the result.
Uniform* Effect::getUniform(const char* name) const
{
    if (!name)
        return nullptr;
    auto found = _uniforms.find(name);
    if (found != _uniforms.end())
        return found->second;

    GLint location = -1;
    GL_ASSERT(location = glGetUniformLocation(_program, name));
    if (location < 0)
        return nullptr;

    // An element of an array we know: kept under its full name, with the array's type.
    const std::string requested = name;
    // "u_lights[2]" is looked up as "u_lights" to learn its type. A name without a bracket is
    // searched whole, which has failed above already, so it gives null.
    auto base = _uniforms.find(requested.substr(0, requested.find('[')));
    if (base == _uniforms.end())
        return nullptr;
    Uniform* uniform = new Uniform();
    uniform->_effect = const_cast<Effect*>(this);
    uniform->_name = requested;
    uniform->_location = location;
    uniform->_type = base->second->_type;
    uniform->_index = 0;
    // Kept so that the next request for this element finds the same object. It also raises
    // getUniformCount() and may shift the positions getUniform(index) uses, so an index should not
    // be kept across a lookup by name.
    _uniforms[requested] = uniform;
    return uniform;
}

Uniform* Effect::getUniform(unsigned int index) const
{
    if (index >= _uniforms.size())
        return nullptr;
    auto it = _uniforms.begin();
    // Steps through the entries one by one, so the cost grows with the index.
    std::advance(it, index);
    return it->second;
}

unsigned int Effect::getUniformCount() const
{
    return static_cast<unsigned int>(_uniforms.size());
}

// Like the other setValue forms, this writes to the program in use, so this effect must be bound
// first. The uniform must be one of this effect's and not null, as it is read unchecked.
void Effect::setValue(Uniform* uniform, float value)
{
    GL_ASSERT(glUniform1f(uniform->_location, value));
}

void Effect::setValue(Uniform* uniform, const float* values, unsigned int count)
{
    GL_ASSERT(glUniform1fv(uniform->_location, static_cast<GLsizei>(count), values));
}

void Effect::setValue(Uniform* uniform, int value)
{
    GL_ASSERT(glUniform1i(uniform->_location, value));
}

void Effect::setValue(Uniform* uniform, const int* values, unsigned int count)
{
    GL_ASSERT(glUniform1iv(uniform->_location, static_cast<GLsizei>(count), values));
}

void Effect::setValue(Uniform* uniform, const Matrix& value)
{
    // GL_FALSE means the 16 floats are passed in the order they are stored, without transposing.
    GL_ASSERT(glUniformMatrix4fv(uniform->_location, 1, GL_FALSE, value.m));
}

void Effect::setValue(Uniform* uniform, const Matrix* values, unsigned int count)
{
    // The cast reads the array as plain floats, so Matrix must hold nothing but its 16: a count of
    // 3 means 48 consecutive floats. count is in matrices, not floats.
    GL_ASSERT(glUniformMatrix4fv(uniform->_location, static_cast<GLsizei>(count), GL_FALSE,
                                 reinterpret_cast<const GLfloat*>(values)));
}

void Effect::setValue(Uniform* uniform, const Vector2& value)
{
    GL_ASSERT(glUniform2f(uniform->_location, value.x, value.y));
}

void Effect::setValue(Uniform* uniform, const Vector2* values, unsigned int count)
{
    // count is in vectors, and the cast needs Vector2 to be exactly two floats; the Vector3 and
    // Vector4 array forms rely on the same with three and four.
    GL_ASSERT(glUniform2fv(uniform->_location, static_cast<GLsizei>(count), reinterpret_cast<const GLfloat*>(values)));
}

void Effect::setValue(Uniform* uniform, const Vector3& value)
{
    GL_ASSERT(glUniform3f(uniform->_location, value.x, value.y, value.z));
}

void Effect::setValue(Uniform* uniform, const Vector3* values, unsigned int count)
{
    GL_ASSERT(glUniform3fv(uniform->_location, static_cast<GLsizei>(count), reinterpret_cast<const GLfloat*>(values)));
}

void Effect::setValue(Uniform* uniform, const Vector4& value)
{
    GL_ASSERT(glUniform4f(uniform->_location, value.x, value.y, value.z, value.w));
}

void Effect::setValue(Uniform* uniform, const Vector4* values, unsigned int count)
{
    GL_ASSERT(glUniform4fv(uniform->_location, static_cast<GLsizei>(count), reinterpret_cast<const GLfloat*>(values)));
}

void Effect::setValue(Uniform* uniform, Texture::Sampler* sampler)
{
    // The unit is selected before binding, because a texture is bound to whichever unit is active.
    // It stays active afterwards.
    GL_ASSERT(glActiveTexture(GL_TEXTURE0 + uniform->_index));
    // A null sampler clears the unit, so a texture left there by an earlier draw is not sampled.
    if (sampler)
        sampler->bind();
    else
        GL_ASSERT(glBindTexture(GL_TEXTURE_2D, 0));
    // The shader is given the unit number, not the texture's name: with _index 3 the texture sits
    // on GL_TEXTURE0 + 3 and the uniform is set to 3.
    GL_ASSERT(glUniform1i(uniform->_location, static_cast<GLint>(uniform->_index)));
}

void Effect::setValue(Uniform* uniform, Texture::Sampler* const* samplers, unsigned int count)
{
    // Cut down because units below is a fixed array on the stack; a longer count would write past
    // its end.
    if (count > MAX_SAMPLER_ARRAY)
    {
        GP_ERROR("Sampler array of %u entries for '%s' is longer than %u; only the first %u are bound.", count,
                 uniform->_name.c_str(), MAX_SAMPLER_ARRAY, MAX_SAMPLER_ARRAY);
        count = MAX_SAMPLER_ARRAY;
    }
    GLint units[MAX_SAMPLER_ARRAY];
    for (unsigned int i = 0; i < count; ++i)
    {
        // The elements use consecutive units from _index, the range set aside at link time: _index
        // 2 with three samplers gives 2, 3 and 4.
        units[i] = static_cast<GLint>(uniform->_index + i);
        GL_ASSERT(glActiveTexture(GL_TEXTURE0 + uniform->_index + i));
        if (samplers[i])
            samplers[i]->bind();
        else
            GL_ASSERT(glBindTexture(GL_TEXTURE_2D, 0));
    }
    // The whole array is set by one call from its first element's location, after each texture is
    // on its unit.
    GL_ASSERT(glUniform1iv(uniform->_location, static_cast<GLsizei>(count), units));
}

// Must come before setValue and drawing with this effect. A glUseProgram made elsewhere would not
// be noticed by getCurrentEffect().
void Effect::bind()
{
    GL_ASSERT(glUseProgram(_program));
    currentEffect = this;
}

// Null before the first bind and after the bound effect is destroyed. No reference is added for
// the caller.
Effect* Effect::getCurrentEffect()
{
    return currentEffect;
}

}
