// Property files, in this order: text helpers; reading a file or stream into namespaces (the line
// reader, comments, variables); inheritance of "name id : parent" namespaces in file order; the
// size limits; walking and finding namespaces and properties; strings and variables; url splitting.
// The typed getters and their parsers are in PropertiesValues.cpp.
#include "core/Properties.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/MemoryStream.h"
#include "script/ScriptLifeline.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

namespace gameplay
{

namespace
{

// One line of a property file, with its NUL; longer lines are read in pieces.
const int LINE_BUFFER_SIZE = 2048;

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips leading white space and cuts trailing white space in place.
char* trimBlank(char* text)
{
    if (!text)
        return nullptr;
    while (isWhiteSpace(*text))
        ++text;
    size_t length = strlen(text);
    while (length > 0 && isWhiteSpace(text[length - 1]))
        --length;
    text[length] = '\0';
    return text;
}

bool startsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// True when the text, ignoring trailing white space, ends with suffix.
bool endsWithIgnoringBlank(const char* text, const char* suffix)
{
    size_t length = strlen(text);
    while (length > 0 && isWhiteSpace(text[length - 1]))
        --length;
    const size_t suffixLength = strlen(suffix);
    return length >= suffixLength && strncmp(text + length - suffixLength, suffix, suffixLength) == 0;
}

bool onlyBlank(const char* text)
{
    for (; *text; ++text)
    {
        if (!isWhiteSpace(*text))
            return false;
    }
    return true;
}

// "${name}" gives name; anything else is not a variable reference.
bool parseVariableName(const char* text, std::string* name)
{
    const size_t length = text ? strlen(text) : 0;
    if (length < 4 || text[0] != '$' || text[1] != '{' || text[length - 1] != '}')
        return false;
    name->assign(text + 2, length - 3);
    return true;
}

// strtok_r: skips leading delimiters, cuts the token at the next one and
// continues after it. Null when only delimiters are left.
char* nextToken(char** cursor, const char* delimiters)
{
    char* start = *cursor + strspn(*cursor, delimiters);
    if (*start == '\0')
    {
        *cursor = start;
        return nullptr;
    }
    char* end = start + strcspn(start, delimiters);
    if (*end != '\0')
    {
        *end = '\0';
        ++end;
    }
    *cursor = end;
    return start;
}

// The next byte, or EOF at the end of the stream or when the read fails.
int readOneChar(Stream* stream)
{
    unsigned char c;
    if (stream->read(&c, 1, 1) != 1)
        return EOF;
    return c;
}

}

// A namespace's own variables: at most one of each name. A namespace has a few, walked; the index is made
// only for a long list.
struct Properties::Variables
{
    std::deque<Property> list;
    NameIndex byName;
};

// What getNamespace and url paths look namespaces up in once a tree is large.
struct Properties::Lookup
{
    NameIndex childById;
    NameIndex childByName;
    using Below = std::unordered_map<std::string_view, Properties*>;
    std::unique_ptr<Below> belowById;
    std::unique_ptr<Below> belowByName;
};

Properties::Properties()
{
}

Properties::Properties(const Properties& copy)
    : _namespace(copy._namespace),
      _id(copy._id),
      _parentId(copy._parentId),
      _properties(copy._properties),
      _parent(copy._parent)
{
    if (copy._directory)
        _directory.reset(new std::string(*copy._directory));
    _namespaces.reserve(copy._namespaces.size());
    for (const Properties* child : copy._namespaces)
    {
        Properties* childCopy = new Properties(*child);
        childCopy->_parent = this;
        _namespaces.push_back(childCopy);
    }
}

Properties::Properties(Stream* stream, const char* name, const char* id, const char* parentId, Properties* parent,
                       int depth)
    : _namespace(name ? name : ""),
      _id(id ? id : ""),
      _parentId(parentId ? parentId : ""),
      _parent(parent),
      _depth(static_cast<size_t>(depth))
{
    readProperties(stream, depth);
}

Properties::~Properties()
{
    // A namespace goes with its file, the game's configuration with the shutdown.
    const ScriptLifeline::Dying dying(this);
    deleteChildren();
}

void Properties::deleteChildren()
{
    for (Properties* child : _namespaces)
        delete child;
    _namespaces.clear();
    _namespaceCursor = 0;
}

Properties* Properties::create(const char* url)
{
    if (!url || url[0] == '\0')
    {
        GP_ERROR("Attempting to create a Properties object from an empty URL!");
        return nullptr;
    }

    std::string fileString;
    std::vector<std::string> namespacePath;
    splitPropertiesUrl(url, &fileString, &namespacePath);

    std::unique_ptr<Properties> root(readFile(fileString));
    if (!root)
        return nullptr;
    Properties* selected = getPropertiesFromNamespacePath(root.get(), namespacePath);
    if (!selected)
    {
        GP_WARN("Failed to load properties from url '%s'.", url);
        return nullptr;
    }
    // The caller gets only the namespace it asked for, free of the file around it.
    return selected == root.get() ? root.release() : detachedCopy(*selected, fileString);
}

Properties* Properties::readFile(const std::string& path)
{
    std::unique_ptr<Stream> file(FileSystem::open(path.c_str(), FileSystem::OPEN_READ));
    if (!file)
    {
        GP_WARN_AS("create", "Failed to open file '%s'.", path.c_str());
        return nullptr;
    }
    // The reader steps back a character at a time, a seek each on a file: it reads from memory instead.
    std::unique_ptr<Stream> text(MemoryStream::readFrom(file.get()));
    Properties* root = new Properties();
    root->readRoot(text ? text.get() : file.get());
    file->close();
    // The reader's own messages cannot say which file they were about.
    if (root->_limitReached)
        GP_ERROR_AS("create",
                    "File '%s' goes past the property reader's limits; what lies past them is left out or left "
                    "as read.",
                    path.c_str());
    root->setDirectory(FileSystem::getDirectoryName(path.c_str()));
    return root;
}

Properties* Properties::detachedCopy(const Properties& selected, const std::string& path)
{
    Properties* detached = new Properties(selected);
    detached->_parent = nullptr;
    detached->setDirectory(FileSystem::getDirectoryName(path.c_str()));
    return detached;
}

Properties* Properties::createFromStream(Stream* stream)
{
    if (!stream)
    {
        GP_ERROR("Attempting to create a Properties object from a null stream!");
        return nullptr;
    }
    Properties* root = new Properties();
    root->readRoot(stream);
    return root;
}

void Properties::readRoot(Stream* stream)
{
    const long start = stream->position();
    skipByteOrderMark(stream);
    readProperties(stream, 0);
    const long end = stream->position();
    applyInheritance(start >= 0 && end > start ? static_cast<size_t>(end - start) : 0);
}

void Properties::skipByteOrderMark(Stream* stream)
{
    // Editors on some systems start UTF-8 files with EF BB BF; it is not part of the first name.
    unsigned char mark[3];
    const size_t count = stream->read(mark, 1, sizeof(mark));
    if (count == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF)
        return;
    if (count > 0 && !stream->seek(-static_cast<long>(count), SEEK_CUR))
        GP_ERROR("Failed to seek back %u characters after testing for a byte-order mark.", static_cast<unsigned>(count));
}

void Properties::skipWhiteSpace(Stream* stream)
{
    int c;
    do
    {
        c = readOneChar(stream);
    } while (c != EOF && isWhiteSpace(static_cast<char>(c)));

    if (c != EOF && !stream->seek(-1, SEEK_CUR))
        GP_ERROR("Failed to seek backwards one character after skipping whitespace.");
}

void Properties::readProperties(Stream* stream, int depth)
{
    char line[LINE_BUFFER_SIZE];
    bool inComment = false;

    for (;;)
    {
        skipWhiteSpace(stream);
        if (stream->eof())
            return;

        // Where the line starts, so a one-line namespace can step back to its '}'
        // even when the line holds a NUL that hides part of it from strlen.
        const long lineStart = stream->position();
        if (!stream->readLine(line, LINE_BUFFER_SIZE))
        {
            GP_ERROR("Error reading line from file.");
            return;
        }

        if (inComment)
        {
            if (startsWith(line, "*/") || endsWithIgnoringBlank(line, "*/"))
                inComment = false;
            continue;
        }
        // The rest of a "/*" line is not looked at, so "/* ... */" on one line leaves the comment open.
        if (startsWith(line, "/*"))
        {
            inComment = true;
            continue;
        }
        if (startsWith(line, "//"))
            continue;

        if (strchr(line, '='))
        {
            char* name = line;
            while (*name == '=')
                ++name;
            // The line's own end does not count: "===" on a line of its own has no name either.
            if (onlyBlank(name))
            {
                GP_ERROR("Error parsing properties file: attribute without name.");
                return;
            }
            char* equals = strchr(name, '=');
            if (!equals || equals[1] == '\0')
            {
                if (equals)
                    *equals = '\0';
                GP_ERROR("Error parsing properties file: attribute with name ('%s') but no value.", trimBlank(name));
                return;
            }
            *equals = '\0';
            name = trimBlank(name);
            const char* value = trimBlank(equals + 1);

            std::string variableName;
            if (parseVariableName(name, &variableName))
                setVariable(variableName.c_str(), value);
            else
                _properties.emplace_back(name, value);
            continue;
        }

        // Looked at before tokenising, which cuts the line at its delimiters.
        const bool hasBrace = strchr(line, '{') != nullptr;
        const bool hasColon = strchr(line, ':') != nullptr;
        const char* firstClose = strchr(line, '}');
        const bool closesOnSameLine = firstClose && onlyBlank(firstClose + 1);
        const long closeOffset = firstClose ? static_cast<long>(firstClose - line) : 0;

        char* cursor = line;
        char* token = nextToken(&cursor, " \t\n{");
        if (!token)
        {
            GP_ERROR("Error parsing properties file: failed to determine a valid token for line '%s'.",
                     trimBlank(line));
            return;
        }
        token = trimBlank(token);
        if (token[0] == '}')
            return;

        char* id = trimBlank(nextToken(&cursor, ":{"));
        char* parentId = hasColon ? trimBlank(nextToken(&cursor, "{")) : nullptr;

        if (hasBrace)
        {
            if (depth >= MAX_NESTING_DEPTH)
            {
                GP_ERROR("Error parsing properties file: namespace '%s' is nested deeper than %d levels.", token,
                         MAX_NESTING_DEPTH);
                noteLimitReached();
                return;
            }
            if (closesOnSameLine)
            {
                // Step back onto the '}' so the child's reader meets it first and the child stays empty.
                if (lineStart < 0 || !stream->seek(lineStart + closeOffset, SEEK_SET))
                {
                    GP_ERROR("Failed to seek back to before a '}' character in properties file.");
                    return;
                }
            }
            _namespaces.push_back(new Properties(stream, token, id, parentId, this, depth + 1));
            continue;
        }

        // A header may have its '{' on a later line; anything else is a bare "name value" property.
        skipWhiteSpace(stream);
        const int next = readOneChar(stream);
        if (next == '{')
        {
            if (depth >= MAX_NESTING_DEPTH)
            {
                GP_ERROR("Error parsing properties file: namespace '%s' is nested deeper than %d levels.", token,
                         MAX_NESTING_DEPTH);
                noteLimitReached();
                return;
            }
            _namespaces.push_back(new Properties(stream, token, id, parentId, this, depth + 1));
            continue;
        }
        _properties.emplace_back(token, id ? id : "");
        if (next != EOF && !stream->seek(-1, SEEK_CUR))
        {
            GP_ERROR("Failed to seek backwards a single character after testing if the next line starts with '{'.");
            return;
        }
    }
}

// Shared by every level of one inheritance pass over a file.
struct Properties::Inheritance
{
    // Namespaces waiting for their base to be resolved, outermost first.
    std::vector<Properties*> inProgress;
    // Set when a limit left a namespace as read.
    bool limitReached = false;
    // Bytes of names, values and ids inheritance may still copy. Bases
    // copied into namespaces that are themselves copied again can grow a
    // file exponentially, and a few long values copied into many namespaces
    // can multiply it; this keeps what is copied to a multiple of the file.
    size_t copyBudget;

    // The namespaces of each id in the order a depth-first walk of the file
    // meets them, so a base is found as getNamespace finds it without that
    // walk. The usual file names bases a short walk finds, so the index is
    // made only once the walks of a pass have visited more namespaces than
    // walkBudget allows (which keeps every file's walks linear in its size),
    // and is then kept in step as inheritance rebuilds namespaces.
    struct FileOrder
    {
        bool operator()(const Properties* a, const Properties* b) const;
    };
    std::unordered_map<std::string, std::set<Properties*, FileOrder>> byId;
    Properties* root = nullptr;
    bool indexed = false;
    size_t walkBudget = 0;

    // The first namespace with that id below scope, in file order; null when none.
    Properties* find(Properties* scope, const std::string& id);
    // Places the namespaces below space (their depth and place among their
    // siblings) and, once the index is made, takes them in; or lets go of them.
    void enter(Properties* space);
    void leave(Properties* space);
};

bool Properties::Inheritance::FileOrder::operator()(const Properties* a, const Properties* b) const
{
    if (a == b)
        return false;
    // A namespace comes before everything inside it.
    while (a->_depth > b->_depth)
    {
        a = a->_parent;
        if (a == b)
            return false;
    }
    while (b->_depth > a->_depth)
    {
        b = b->_parent;
        if (b == a)
            return true;
    }
    while (a->_parent != b->_parent)
    {
        a = a->_parent;
        b = b->_parent;
    }
    return a->_childIndex < b->_childIndex;
}

void Properties::Inheritance::enter(Properties* space)
{
    for (size_t i = 0; i < space->_namespaces.size(); ++i)
    {
        Properties* child = space->_namespaces[i];
        child->_childIndex = i;
        child->_depth = space->_depth + 1;
        if (indexed && !child->_id.empty())
            byId[child->_id].insert(child);
        enter(child);
    }
}

void Properties::Inheritance::leave(Properties* space)
{
    if (!indexed)
        return;
    for (Properties* child : space->_namespaces)
    {
        if (!child->_id.empty())
        {
            const auto found = byId.find(child->_id);
            if (found != byId.end())
                found->second.erase(child);
        }
        leave(child);
    }
}

Properties* Properties::Inheritance::find(Properties* scope, const std::string& id)
{
    if (!indexed)
    {
        size_t budget = walkBudget;
        Properties* found = scope->walkBelow(id, false, &budget);
        walkBudget = budget;
        // Unless the budget ran out, the walk gave the answer.
        if (found || budget > 0)
            return found;
        indexed = true;
        root->_depth = 0;
        enter(root);
    }
    const auto found = byId.find(id);
    if (found == byId.end())
        return nullptr;
    // Everything inside scope follows it in file order, before anything after it.
    const auto next = found->second.upper_bound(scope);
    if (next == found->second.end())
        return nullptr;
    Properties* candidate = *next;
    for (const Properties* p = candidate->_parent; p; p = p->_parent)
    {
        if (p == scope)
            return candidate;
    }
    return nullptr;
}

void Properties::applyInheritance(size_t fileBytes)
{
    Inheritance state;
    state.copyBudget = std::max<size_t>(1u << 16, 8 * std::max(fileBytes, byteSize()));
    state.walkBudget = std::max<size_t>(1u << 12, fileBytes / 16);
    state.root = this;
    applyInheritance(state);
    if (state.limitReached)
        noteLimitReached();
}

void Properties::applyInheritance(Inheritance& state)
{
    // Index loop: resolving a child never adds or removes children of this namespace.
    for (size_t i = 0; i < _namespaces.size(); ++i)
        applyInheritance(_namespaces[i], state);
}

void Properties::applyInheritance(Properties* derived, Inheritance& state)
{
    // A namespace another one inherited from is already complete when the loop reaches it.
    if (derived->_inheritanceResolved)
        return;

    Properties* base = derived->_parentId.empty() ? nullptr : state.find(this, derived->_parentId);
    if (base)
    {
        std::vector<Properties*>& inProgress = state.inProgress;
        inProgress.push_back(derived);

        // Resolving base rebuilds base's sub-tree, so it must hold nothing still waiting on
        // base: not derived itself nor anything on the chain that led here. That also covers
        // a namespace inheriting from one that encloses it.
        bool cycle = false;
        for (size_t i = 0; i < inProgress.size() && !cycle; ++i)
        {
            // Only base's own level can be base: the walk up stops there.
            const Properties* p = inProgress[i];
            while (p->_depth > base->_depth)
                p = p->_parent;
            cycle = p == base;
        }

        if (cycle)
        {
            GP_ERROR("Error applying inheritance: namespace '%s' inherits from '%s', which depends on it; "
                     "it is left as read.",
                     derived->_id.c_str(), derived->_parentId.c_str());
        }
        else if (inProgress.size() > static_cast<size_t>(MAX_NESTING_DEPTH))
        {
            GP_ERROR("Error applying inheritance: the chain of parents from namespace '%s' is longer than %d; "
                     "it is left as read.",
                     derived->_id.c_str(), MAX_NESTING_DEPTH);
            state.limitReached = true;
        }
        else
        {
            applyInheritance(base, state);
            const size_t cost = base->byteSize() + derived->byteSize();
            if (derived->level() + base->height() > MAX_NESTING_DEPTH)
            {
                GP_ERROR("Error applying inheritance: namespace '%s' inheriting from '%s' would nest deeper "
                         "than %d levels; it is left as read.",
                         derived->_id.c_str(), derived->_parentId.c_str(), MAX_NESTING_DEPTH);
                state.limitReached = true;
            }
            else if (cost > state.copyBudget)
            {
                GP_ERROR("Error applying inheritance: namespace '%s' inheriting from '%s' would copy %zu more "
                         "bytes, over the %zu left for this file; it is left as read.",
                         derived->_id.c_str(), derived->_parentId.c_str(), cost, state.copyBudget);
                state.limitReached = true;
            }
            else
            {
                state.copyBudget -= cost;
                state.leave(derived);
                inherit(derived, base);
                state.enter(derived);
            }
        }
        inProgress.pop_back();
    }

    derived->_inheritanceResolved = true;
    derived->applyInheritance(state);
}

void Properties::inherit(Properties* derived, const Properties* base)
{
    const Properties overrides(*derived);

    // Copy base before touching derived: base may live inside derived's sub-tree.
    std::deque<Property> properties(base->_properties);
    std::vector<Properties*> children;
    children.reserve(base->_namespaces.size());
    for (const Properties* child : base->_namespaces)
    {
        Properties* childCopy = new Properties(*child);
        childCopy->_parent = derived;
        children.push_back(childCopy);
    }

    derived->deleteChildren();
    derived->_properties.swap(properties);
    derived->_propertyIndex.reset();
    derived->_namespaces.swap(children);
    derived->namespacesChanged();
    derived->_propertyCursor = 0;
    derived->_namespaceCursor = 0;
    derived->mergeOverrides(overrides);
}

void Properties::mergeOverrides(const Properties& overrides)
{
    // The raw text is merged: a "${v}" value must resolve when read, here, where the
    // derived namespace's own variables are; the overrides copy has none.
    for (const Property& property : overrides._properties)
    {
        // Lookups find the first of repeated names, so that is the value that overrides.
        const Property* first = overrides.findProperty(property.name.c_str());
        setString(property.name.c_str(), first->value.c_str());
    }
    _propertyCursor = 0;

    // Children by kind and id, in order; a copy appended here is matched by the overrides after it.
    std::map<std::pair<std::string_view, std::string_view>, std::vector<Properties*>> byKind;
    for (Properties* child : _namespaces)
        byKind[{child->_namespace, child->_id}].push_back(child);
    bool appended = false;
    for (const Properties* overrideChild : overrides._namespaces)
    {
        std::vector<Properties*>& matches = byKind[{overrideChild->_namespace, overrideChild->_id}];
        if (matches.empty())
        {
            Properties* childCopy = new Properties(*overrideChild);
            childCopy->_parent = this;
            _namespaces.push_back(childCopy);
            matches.push_back(childCopy);
            appended = true;
            continue;
        }
        for (Properties* child : matches)
            child->mergeOverrides(*overrideChild);
    }
    if (appended)
        namespacesChanged();
}

int Properties::level() const
{
    int level = 0;
    for (const Properties* p = _parent; p; p = p->_parent)
        ++level;
    return level;
}

int Properties::height() const
{
    int height = 0;
    for (const Properties* child : _namespaces)
    {
        const int childHeight = child->height() + 1;
        if (childHeight > height)
            height = childHeight;
    }
    return height;
}

// Each string counts one byte more than its length, so empty entries cost something too.
size_t Properties::byteSize() const
{
    size_t size = _namespace.size() + _id.size() + _parentId.size() + 3;
    for (const Property& property : _properties)
        size += property.name.size() + property.value.size() + 2;
    for (const Properties* child : _namespaces)
        size += child->byteSize();
    return size;
}

void Properties::noteLimitReached()
{
    Properties* root = this;
    while (root->_parent)
        root = root->_parent;
    root->_limitReached = true;
}

void Properties::setDirectory(const std::string& directory)
{
    _directory.reset(new std::string(directory));
}

const char* Properties::getNamespace() const
{
    return _namespace.c_str();
}

const char* Properties::getId() const
{
    return _id.c_str();
}

Properties* Properties::getNextNamespace()
{
    if (_namespaceCursor < _namespaces.size())
        return _namespaces[_namespaceCursor++];
    _namespaceCursor = 0;
    return nullptr;
}

Properties* Properties::getNamespace(const char* id, bool searchNames, bool recurse) const
{
    if (!id)
        return nullptr;
    if (recurse)
        return findBelow(id, searchNames);
    const size_t found = findChild(id, searchNames);
    return found == NameIndex::npos ? nullptr : _namespaces[found];
}

size_t Properties::findChild(std::string_view key, bool byName) const
{
    // Ids and kind words never change, and the list only grows until inheritance replaces it.
    const auto idOf = [](const Properties* child) -> const std::string& { return child->_id; };
    const auto nameOf = [](const Properties* child) -> const std::string& { return child->_namespace; };
    if (_namespaces.size() < NameIndex::WALKED_BELOW)
        return byName ? NameIndex::walk(_namespaces, key, nameOf) : NameIndex::walk(_namespaces, key, idOf);
    if (!_lookup)
        _lookup.reset(new Lookup());
    return byName ? _lookup->childByName.find(_namespaces, key, nameOf)
                  : _lookup->childById.find(_namespaces, key, idOf);
}

Properties* Properties::findBelow(std::string_view key, bool byName) const
{
    std::unique_ptr<Lookup::Below>* below = nullptr;
    if (_lookup)
        below = byName ? &_lookup->belowByName : &_lookup->belowById;
    if (!below || !*below)
    {
        // What lies among the first few namespaces is found without an index.
        size_t budget = NameIndex::WALKED_BELOW;
        Properties* found = walkBelow(key, byName, &budget);
        if (found || budget > 0)
            return found;
        if (!_lookup)
            _lookup.reset(new Lookup());
        below = byName ? &_lookup->belowByName : &_lookup->belowById;
        below->reset(new Lookup::Below());
        // Depth first, each namespace before the ones inside it: the first of each key is what a walk meets first.
        std::vector<Properties*> pending(_namespaces.rbegin(), _namespaces.rend());
        while (!pending.empty())
        {
            Properties* space = pending.back();
            pending.pop_back();
            (*below)->emplace(byName ? space->_namespace : space->_id, space);
            pending.insert(pending.end(), space->_namespaces.rbegin(), space->_namespaces.rend());
        }
    }
    const auto found = (*below)->find(key);
    return found == (*below)->end() ? nullptr : found->second;
}

Properties* Properties::walkBelow(std::string_view key, bool byName, size_t* budget) const
{
    for (Properties* child : _namespaces)
    {
        if (*budget == 0)
            return nullptr;
        --*budget;
        if ((byName ? child->_namespace : child->_id) == key)
            return child;
        if (Properties* found = child->walkBelow(key, byName, budget))
            return found;
    }
    return nullptr;
}

void Properties::namespacesChanged()
{
    for (Properties* space = this; space; space = space->_parent)
        space->_lookup.reset();
}

void Properties::rewind()
{
    _propertyCursor = 0;
    _namespaceCursor = 0;
}

const char* Properties::getNextProperty()
{
    if (_propertyCursor < _properties.size())
        return _properties[_propertyCursor++].name.c_str();
    _propertyCursor = 0;
    return nullptr;
}

const Properties::Property* Properties::findProperty(const char* name) const
{
    // Names never change and the deque never moves an entry.
    const auto nameOf = [](const Property& property) -> const std::string& { return property.name; };
    if (!_propertyIndex && _properties.size() >= NameIndex::WALKED_BELOW)
        _propertyIndex.reset(new NameIndex());
    const size_t found = _propertyIndex ? _propertyIndex->find(_properties, name, nameOf)
                                        : NameIndex::walk(_properties, name, nameOf);
    return found == NameIndex::npos ? nullptr : &_properties[found];
}

Properties::Property* Properties::findProperty(const char* name)
{
    return const_cast<Property*>(static_cast<const Properties*>(this)->findProperty(name));
}

const char* Properties::getString(const char* name, const char* defaultValue) const
{
    const Property* property = nullptr;
    std::string variableName;
    if (!name)
    {
        if (_propertyCursor == 0 || _propertyCursor > _properties.size())
            return defaultValue;
        property = &_properties[_propertyCursor - 1];
    }
    else if (parseVariableName(name, &variableName))
    {
        return getVariable(variableName.c_str(), defaultValue);
    }
    else
    {
        property = findProperty(name);
        if (!property)
            return defaultValue;
    }

    if (parseVariableName(property->value.c_str(), &variableName))
        return getVariable(variableName.c_str(), defaultValue);
    return property->value.c_str();
}

bool Properties::setString(const char* name, const char* value)
{
    if (!value)
        value = "";
    if (!name)
    {
        if (_propertyCursor == 0 || _propertyCursor > _properties.size())
            return false;
        _properties[_propertyCursor - 1].value = value;
        return true;
    }
    if (Property* property = findProperty(name))
        property->value = value;
    else
        _properties.emplace_back(name, value);
    return true;
}

bool Properties::exists(const char* name) const
{
    return name && findProperty(name) != nullptr;
}

const char* Properties::getVariable(const char* name, const char* defaultValue) const
{
    if (!name)
        return defaultValue;
    for (const Properties* p = this; p; p = p->_parent)
    {
        if (const Property* variable = p->ownVariable(name))
            return variable->value.c_str();
    }
    return defaultValue;
}

Properties::Property* Properties::ownVariable(const char* name) const
{
    if (!_variables)
        return nullptr;
    const size_t found =
        _variables->byName.find(_variables->list, name, [](const Property& variable) -> const std::string& {
            return variable.name;
        });
    return found == NameIndex::npos ? nullptr : &_variables->list[found];
}

void Properties::setVariable(const char* name, const char* value)
{
    if (!name)
        return;
    const size_t length = strlen(name);
    if (length > MAX_VARIABLE_NAME)
    {
        GP_WARN("Variable name of %zu characters is longer than the limit of %zu; the definition is ignored.",
                length, MAX_VARIABLE_NAME);
        return;
    }
    if (!value)
        value = "";

    // The outermost namespace that already has the variable owns it.
    Property* owner = nullptr;
    for (const Properties* p = this; p; p = p->_parent)
    {
        if (Property* variable = p->ownVariable(name))
            owner = variable;
    }
    if (owner)
    {
        owner->value = value;
        return;
    }
    if (!_variables)
        _variables.reset(new Variables());
    _variables->list.emplace_back(name, value);
}

void splitPropertiesUrl(const std::string& url, std::string* fileString, std::vector<std::string>* namespacePath)
{
    if (!fileString || !namespacePath)
        return;
    const size_t hash = url.rfind('#');
    if (hash == std::string::npos)
    {
        *fileString = url;
        return;
    }
    *fileString = url.substr(0, hash);
    size_t start = hash + 1;
    for (;;)
    {
        const size_t slash = url.find('/', start);
        if (slash == std::string::npos)
        {
            namespacePath->push_back(url.substr(start));
            return;
        }
        namespacePath->push_back(url.substr(start, slash - start));
        start = slash + 1;
    }
}

Properties* getPropertiesFromNamespacePath(Properties* properties, const std::vector<std::string>& namespacePath)
{
    if (!properties)
        return nullptr;
    Properties* current = properties;
    for (const std::string& id : namespacePath)
    {
        const size_t match = current->findChild(id, false);
        if (match == NameIndex::npos)
        {
            current->_namespaceCursor = 0;
            GP_WARN("Failed to load properties object from url.");
            return nullptr;
        }
        current->_namespaceCursor = match + 1;
        current = current->_namespaces[match];
    }
    return current;
}

}
