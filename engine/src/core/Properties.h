#ifndef GAMEPLAY_PROPERTIES_H_
#define GAMEPLAY_PROPERTIES_H_

#include "core/NameIndex.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "core/Stream.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gameplay
{

/**
 * One namespace of a property file: ordered name/value pairs, nested
 * namespaces and variables. The object returned for a whole file is its
 * unnamed root namespace.
 *
 * The text format is line based:
 *
 *     // a whole-line comment (there are block comments too)
 *     ${tint} = 1,0,0            variable, read back by a value of exactly ${tint}
 *     material car : base        namespace "material", id "car", inherits "base";
 *     {                          the '{' may also end the header line
 *         diffuse = ${tint}
 *         pass p { }             a namespace that opens and closes on one line
 *     }
 *
 * A namespace with a parent id starts as a copy of the namespace with that
 * id (looked up in the enclosing namespace's sub-tree) and its own values
 * override it. A url "file#a/b" selects namespace b inside a.
 *
 * Iteration with getNextProperty / getNextNamespace moves cursors kept in the
 * object, so two loops over one namespace must not interleave.
 */
class Properties
{
    friend Properties* getPropertiesFromNamespacePath(Properties* properties,
                                                      const std::vector<std::string>& namespacePath);
    friend class PropertyFiles;

public:
    /** The shape of a value, as getType classifies it. */
    enum Type
    {
        NONE,
        STRING,
        NUMBER,
        VECTOR2,
        VECTOR3,
        VECTOR4,
        MATRIX
    };

    /** A name/value pair as written in the file. */
    struct Property
    {
        std::string name;
        std::string value;

        Property(const std::string& name, const std::string& value) : name(name), value(value) {}
    };

    /**
     * Loads a property file, or with "file#a/b" a namespace of it as a
     * detached copy. Returns null and logs when the url is empty, the file
     * cannot be opened or the namespace is not there. The caller deletes it.
     */
    static Properties* create(const char* url);

    /**
     * Reads the rest of a stream into a new root namespace and resolves
     * inheritance. The stream stays open and belongs to the caller. Returns
     * null only for a null stream; errors in the text are logged and reading
     * stops where they are found.
     */
    static Properties* createFromStream(Stream* stream);

    /** An empty root namespace. */
    Properties();

    /**
     * Deep copy of names, id, parent id, properties, directory and children;
     * no variables. The copy keeps the source's parent link.
     */
    Properties(const Properties& copy);

    ~Properties();

    /** The kind word of the namespace ("material", "pass"...); "" for the root. */
    const char* getNamespace() const;

    /** The namespace's id; "" when it has none. */
    const char* getId() const;

    /**
     * The next child namespace in file order. After the last it returns null
     * once and starts over on the following call.
     */
    Properties* getNextNamespace();

    /**
     * The first child whose id (or kind word, with searchNames) equals id;
     * with recurse each child's sub-tree is searched before the next child.
     * Null when none or when id is null.
     */
    Properties* getNamespace(const char* id, bool searchNames = false, bool recurse = true) const;

    /** Moves both cursors back before the first entry. */
    void rewind();

    /** The name of the next property; null after the last, then starts over. */
    const char* getNextProperty();

    // --- Values ---------------------------------------------------------

    /**
     * The value of the first property called name, or of the property under
     * the cursor when name is null. A value of exactly "${v}" reads as the
     * variable v; a name "${v}" reads the variable itself. defaultValue when
     * there is no such value. The text stays valid until it is changed or
     * the namespace is destroyed.
     */
    const char* getString(const char* name = nullptr, const char* defaultValue = nullptr) const;

    /**
     * Sets the first property called name (or the one under the cursor when
     * name is null), appending it when absent; a null value stores "".
     * False only when name is null and the cursor is on no property.
     */
    bool setString(const char* name, const char* value);

    /** True when a property of exactly that name is in this namespace. */
    bool exists(const char* name) const;

    // --- Typed values ---------------------------------------------------
    // Each reads the value getString gives (the property under the cursor
    // when name is null). A missing value is never an error: the getter
    // returns its default. Text that cannot be read as the type is logged.

    /**
     * NONE without a value; by comma count VECTOR2 (1), VECTOR3 (2),
     * VECTOR4 (3) or MATRIX (15); NUMBER for an optional '-', a digit, then
     * digits and at most one '.'; STRING otherwise.
     */
    Type getType(const char* name = nullptr) const;

    /** True only for the exact text "true"; defaultValue without a value. */
    bool getBool(const char* name = nullptr, bool defaultValue = false) const;

    /** The leading integer ("3.7" gives 3, "7abc" 7), clamped to the int range; 0 without a value or on error. */
    int getInt(const char* name = nullptr) const;

    /** The leading float; 0 without a value or on error. */
    float getFloat(const char* name = nullptr) const;

    /** The leading long integer, clamped to the long range; 0 without a value or on error. */
    long getLong(const char* name = nullptr) const;

    /**
     * Sixteen comma-separated numbers in storage (column) order, so the 13th
     * to 15th are the translation. Without a value or on error out is the
     * identity and the result false.
     */
    bool getMatrix(const char* name, Matrix* out) const;

    /** "x,y" (further numbers ignored); out may be null. False and zeros without a readable value. */
    bool getVector2(const char* name, Vector2* out) const;
    bool getVector3(const char* name, Vector3* out) const;
    bool getVector4(const char* name, Vector4* out) const;

    /** "x,y,z,degrees": a rotation about the axis; out may be null. Identity and false otherwise. */
    bool getQuaternionFromAxisAngle(const char* name, Quaternion* out) const;

    /** "#RRGGBB" into a Vector3 or "#RRGGBBAA" into a Vector4, each byte over 255; out may be null. */
    bool getColor(const char* name, Vector3* out) const;
    bool getColor(const char* name, Vector4* out) const;

    /**
     * The value as a path to an existing file: as written (relative to the
     * resource path), else relative to the directory of the file this
     * namespace (or an enclosing one) was loaded from. False, leaving path
     * unchanged, when neither exists.
     */
    bool getPath(const char* name, std::string* path) const;

    /** Text parsers behind the getters; a null str gives false without a message, out may be null. */
    static bool parseVector2(const char* str, Vector2* out);
    static bool parseVector3(const char* str, Vector3* out);
    static bool parseVector4(const char* str, Vector4* out);
    static bool parseAxisAngle(const char* str, Quaternion* out);
    static bool parseColor(const char* str, Vector3* out);
    static bool parseColor(const char* str, Vector4* out);

    // --- Variables ------------------------------------------------------

    /** The variable from this namespace or the nearest enclosing one that has it; defaultValue when none. */
    const char* getVariable(const char* name, const char* defaultValue = nullptr) const;

    /**
     * Changes the variable in the outermost namespace that already has it,
     * or defines it here. A null value stores "". Names longer than
     * MAX_VARIABLE_NAME characters are refused with a warning.
     */
    void setVariable(const char* name, const char* value);

    /** The longest variable name accepted. */
    static constexpr size_t MAX_VARIABLE_NAME = 255;

    /**
     * The deepest nesting of namespaces accepted (the root is level 0), and
     * the longest chain of parents inheritance follows.
     */
    static constexpr int MAX_NESTING_DEPTH = 256;

private:
    Properties& operator=(const Properties&) = delete;

    // A nested namespace: sets its fields and reads its content from the stream.
    Properties(Stream* stream, const char* name, const char* id, const char* parentId, Properties* parent,
               int depth);

    // The root of the file at path, inheritance resolved, with the file's directory; null and a warning when
    // the file cannot be opened.
    static Properties* readFile(const std::string& path);
    // A copy of a namespace of the file at path, free of the file around it, as create hands it out.
    static Properties* detachedCopy(const Properties& selected, const std::string& path);

    void readProperties(Stream* stream, int depth);
    static void skipWhiteSpace(Stream* stream);
    static void skipByteOrderMark(Stream* stream);
    void readRoot(Stream* stream);

    struct Inheritance;
    // fileBytes: the size of the text read, which the bytes inheritance may copy are kept in proportion to.
    void applyInheritance(size_t fileBytes);
    void applyInheritance(Inheritance& state);
    void applyInheritance(Properties* derived, Inheritance& state);
    static void inherit(Properties* derived, const Properties* base);
    void mergeOverrides(const Properties& overrides);

    const Property* findProperty(const char* name) const;
    const char* propertyName(const char* name) const;
    Property* findProperty(const char* name);
    // The variable of that name defined in this namespace itself, or null.
    Property* ownVariable(const char* name) const;
    // The position of the first child whose id (or kind word, with byName) is key; npos when none.
    size_t findChild(std::string_view key, bool byName) const;
    // The first namespace below this one whose id (or kind word) is key, in the order a depth-first walk
    // meets them; null when none.
    Properties* findBelow(std::string_view key, bool byName) const;
    // The same by a walk that gives up, leaving *budget at 0, after *budget namespaces.
    Properties* walkBelow(std::string_view key, bool byName, size_t* budget) const;
    // Drops the lookups of this namespace and of the namespaces around it, which see its children.
    void namespacesChanged();
    int level() const;
    int height() const;
    // The bytes of names, values and ids in this namespace and below it.
    size_t byteSize() const;
    void deleteChildren();
    void setDirectory(const std::string& directory);
    // Marks the file being read as cut short by a nesting, chain or copy limit.
    void noteLimitReached();

    std::string _namespace;
    std::string _id;
    std::string _parentId;
    // Deques, so appending never moves the text getString handed out.
    std::deque<Property> _properties;
    size_t _propertyCursor = 0;   // 0: before the first; n: on _properties[n - 1]
    // The first property of each name, made by the first lookup in a long list;
    // the list keeps the order and the repeats.
    mutable std::unique_ptr<NameIndex> _propertyIndex;
    std::vector<Properties*> _namespaces;
    size_t _namespaceCursor = 0;  // same convention over _namespaces
    // The first child of each id and of each kind word, and the first namespace of each below this one;
    // made by the first lookups in a large tree, and dropped when the namespaces below change.
    struct Lookup;
    mutable std::unique_ptr<Lookup> _lookup;
    struct Variables;
    std::unique_ptr<Variables> _variables;
    std::unique_ptr<std::string> _directory;
    Properties* _parent = nullptr;

    // Inheritance bookkeeping while a file is read; never copied.
    bool _inheritanceResolved = false;
    // Where the namespace stands in the file while inheritance looks ids up:
    // its place among its parent's children and its depth below the root.
    size_t _childIndex = 0;
    size_t _depth = 0;
    // Set on the root when a limit cut the file short; never copied.
    bool _limitReached = false;
};

/**
 * Splits "file#a/b" into "file" and the ids {"a", "b"} (at the last '#';
 * empty pieces are kept, so "f#" gives one empty id). Without '#' the path
 * stays empty.
 */
void splitPropertiesUrl(const std::string& url, std::string* fileString, std::vector<std::string>* namespacePath);

/**
 * Walks namespacePath from properties, taking at each step the first child
 * with that id; an empty path gives properties. Null, with a warning, when
 * an id is not found. Leaves the cursors of the walked namespaces on the
 * matched children.
 */
Properties* getPropertiesFromNamespacePath(Properties* properties, const std::vector<std::string>& namespacePath);

}

#endif
