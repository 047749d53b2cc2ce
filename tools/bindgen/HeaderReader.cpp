/*
 * Parses a header with libclang and fills a HeaderModel with the classes, enumerations and global
 * functions of the engine's namespace. readHeaders parses and stops on any error diagnostic;
 * otherwise a Reader walks the cursors from the top. visitScope goes down through the namespaces
 * and passes definitions to readClass and readEnum and functions to readFunction. These turn
 * cursors into plain strings and flags through typeOf and parametersOf, so the results need
 * nothing from libclang once the translation unit is disposed. Names are stored without the
 * engine's prefix and serve as keys of the model.
 */
#include "HeaderReader.h"

#include <clang-c/Index.h>

#include <algorithm>
#include <memory>

namespace bindgen
{

namespace
{

// Classes, enumerations and functions outside this namespace are not added to the model.
const char* const ENGINE_NAMESPACE = "gameplay";

// Copies the characters and disposes the CXString, so a string passed in must not be used again. A
// null C string becomes an empty one.
std::string text(CXString string)
{
    const char* chars = clang_getCString(string);
    std::string result = chars ? chars : "";
    clang_disposeString(string);
    return result;
}

std::string spellingOf(CXCursor cursor)
{
    return text(clang_getCursorSpelling(cursor));
}

// The cursor's name qualified by its enclosing namespaces and classes.
std::string qualifiedName(CXCursor cursor)
{
    // Collected from the innermost name outwards, hence the reversed loop that joins them.
    std::vector<std::string> parts;
    for (CXCursor c = cursor; !clang_Cursor_isNull(c) && c.kind != CXCursor_TranslationUnit;
         c = clang_getCursorSemanticParent(c))
    {
        // An extern "C" block can be a parent but has no name; it would leave an empty part
        // between two "::".
        if (c.kind == CXCursor_LinkageSpec)
            continue;
        parts.push_back(spellingOf(c));
    }
    std::string name;
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
    {
        if (!name.empty())
            name += "::";
        name += *part;
    }
    return name;
}

// The name within the engine's namespace ("Theme::UVs"); empty for anything outside it.
std::string engineName(CXCursor cursor)
{
    // The namespace itself gives an empty result too, since "gameplay" lacks the "::" of the
    // prefix. visitScope therefore compares its spelling separately.
    const std::string name = qualifiedName(cursor);
    const std::string prefix = std::string(ENGINE_NAMESPACE) + "::";
    return name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : std::string();
}

std::vector<std::string> tokensOf(CXTranslationUnit unit, CXCursor cursor)
{
    // libclang allocates the token array; it is released below with the same unit and count, after
    // each spelling was copied.
    CXToken* tokens = nullptr;
    unsigned count = 0;
    clang_tokenize(unit, clang_getCursorExtent(cursor), &tokens, &count);
    std::vector<std::string> result;
    for (unsigned i = 0; i < count; ++i)
        result.push_back(text(clang_getTokenSpelling(unit, tokens[i])));
    clang_disposeTokens(unit, tokens, count);
    return result;
}

// "= delete" closes the declaration.
bool isDeleted(CXTranslationUnit unit, CXCursor cursor)
{
    const std::vector<std::string> tokens = tokensOf(unit, cursor);
    // Starts at 1 because each token is compared together with the one before it.
    for (size_t i = 1; i < tokens.size(); ++i)
    {
        if (tokens[i] == "delete" && tokens[i - 1] == "=")
            return true;
    }
    return false;
}

// The path of the file that holds the cursor, relative to sourceRoot. The slash added to the root
// keeps "src" from matching "src2/a.h"; a path outside the root is returned whole.
std::string headerOf(CXCursor cursor, const std::string& sourceRoot)
{
    CXFile file = nullptr;
    clang_getSpellingLocation(clang_getCursorLocation(cursor), &file, nullptr, nullptr, nullptr);
    std::string path = file ? text(clang_getFileName(file)) : std::string();
    std::string root = sourceRoot;
    if (!root.empty() && root.back() != '/')
        root += '/';
    if (path.compare(0, root.size(), root) == 0)
        path = path.substr(root.size());
    return path;
}

// Describes a type by peeling it from the outside in: reference, then pointers, then array, and
// what remains is classified. "const char*" gives pointers 1, constTarget true and base CHAR;
// "const Theme::Style&" gives reference true, constTarget true, base RECORD and name
// "Theme::Style". The spelling is taken first, so it keeps the type as the header wrote it.
TypeRef typeOf(CXType type)
{
    TypeRef ref;
    ref.spelling = text(clang_getTypeSpelling(type));
    // An unnamed type is spelled with its file's full path; reports stay free of paths.
    if (ref.spelling.find("(unnamed") != std::string::npos || ref.spelling.find("(anonymous") != std::string::npos)
        ref.spelling = "unnamed type";
    CXType t = type;
    // An alias has its own kind, which would hide a reference or pointer behind it from the tests
    // below.
    if (t.kind == CXType_Elaborated || t.kind == CXType_Typedef)
        t = clang_getCanonicalType(t);
    if (t.kind == CXType_LValueReference || t.kind == CXType_RValueReference)
    {
        ref.reference = t.kind == CXType_LValueReference;
        ref.rvalueReference = t.kind == CXType_RValueReference;
        t = clang_getCanonicalType(clang_getPointeeType(t));
    }
    // Only the innermost target's const counts in constTarget, as it is read after this loop:
    // "char* const" has one pointer and a target that is not const.
    while (t.kind == CXType_Pointer)
    {
        ++ref.pointers;
        t = clang_getCanonicalType(clang_getPointeeType(t));
    }
    // Arrays are only marked as such; the element type is not classified, so base and name keep
    // their initial values.
    if (t.kind == CXType_ConstantArray || t.kind == CXType_IncompleteArray)
    {
        ref.array = true;
        return ref;
    }
    ref.constTarget = clang_isConstQualifiedType(t) != 0;
    const CXType canonical = clang_getCanonicalType(t);
    switch (canonical.kind)
    {
    case CXType_Void:
        ref.base = TypeRef::VOID;
        break;
    case CXType_Bool:
        ref.base = TypeRef::BOOL;
        ref.name = "bool";
        break;
    case CXType_Char_S:
    case CXType_Char_U:
        ref.base = TypeRef::CHAR;
        ref.name = "char";
        break;
    case CXType_SChar:
    case CXType_Short:
    case CXType_Int:
    case CXType_Long:
    case CXType_LongLong:
        ref.base = TypeRef::SIGNED;
        break;
    case CXType_UChar:
    case CXType_UShort:
    case CXType_UInt:
    case CXType_ULong:
    case CXType_ULongLong:
        ref.base = TypeRef::UNSIGNED;
        break;
    case CXType_Float:
    case CXType_Double:
        ref.base = TypeRef::REAL;
        break;
    case CXType_Enum:
        ref.base = TypeRef::ENUM;
        ref.name = engineName(clang_getTypeDeclaration(canonical));
        // An enumeration outside the engine's namespace has no name the model could know, so it is
        // treated as an unsupported type.
        if (ref.name.empty())
            ref.base = TypeRef::OTHER;
        break;
    case CXType_Record:
    {
        const CXCursor declaration = clang_getTypeDeclaration(canonical);
        const std::string qualified = qualifiedName(declaration);
        ref.name = engineName(declaration);
        // std::string is an alias, so its canonical type arrives here as a record. The name is
        // searched rather than compared whole because a standard library may put an inline
        // namespace between std and basic_string.
        if (qualified.rfind("std::", 0) == 0 && qualified.find("basic_string") != std::string::npos &&
            text(clang_getTypeSpelling(canonical)).find("basic_string<char") != std::string::npos)
        {
            ref.base = TypeRef::STD_STRING;
            ref.name = "std::string";
        }
        else if (!ref.name.empty())
            ref.base = TypeRef::RECORD;
        break;
    }
    default:
        break;
    }
    // The switch only sorted numbers into groups; the name keeps the exact type, so that "short"
    // and "long long", both SIGNED, can still be told apart.
    if (ref.base == TypeRef::SIGNED || ref.base == TypeRef::UNSIGNED || ref.base == TypeRef::REAL)
    {
        // The canonical spelling without qualifiers: "unsigned int", "float".
        CXType plain = canonical;
        ref.name = text(clang_getTypeSpelling(plain));
        const std::string constPrefix = "const ";
        if (ref.name.compare(0, constPrefix.size(), constPrefix) == 0)
            ref.name = ref.name.substr(constPrefix.size());
    }
    return ref;
}

Parameter parameterOf(CXTranslationUnit unit, CXCursor cursor, unsigned index)
{
    Parameter parameter;
    parameter.name = spellingOf(cursor);
    // index counts from 0 and the made-up names from 1: an unnamed first parameter becomes "p1".
    if (parameter.name.empty())
        parameter.name = "p" + std::to_string(index + 1);
    parameter.type = typeOf(clang_getCursorType(cursor));
    const std::vector<std::string> tokens = tokensOf(unit, cursor);
    // The default value is taken from the source tokens: what follows the first "=" is joined
    // without blanks, so "float x = -1.0f" stores "-1.0f".
    const auto equals = std::find(tokens.begin(), tokens.end(), "=");
    if (equals != tokens.end())
    {
        parameter.hasDefault = true;
        std::string value;
        for (auto token = equals + 1; token != tokens.end(); ++token)
            value += *token;
        // Looks at the text alone, so "int x = 0" sets nullDefault as well; it speaks of a null
        // pointer only together with a pointer type.
        parameter.nullDefault = value == "nullptr" || value == "NULL" || value == "0";
        parameter.defaultValue = value;
    }
    return parameter;
}

std::vector<Parameter> parametersOf(CXTranslationUnit unit, CXCursor cursor)
{
    std::vector<Parameter> parameters;
    // libclang answers -1 for a cursor that has no arguments to ask for, and the loop then does
    // not run.
    const int count = clang_Cursor_getNumArguments(cursor);
    for (int i = 0; i < count; ++i)
        parameters.push_back(parameterOf(unit, clang_Cursor_getArgument(cursor, static_cast<unsigned>(i)), i));
    return parameters;
}

// The state shared by the walk. model is the caller's object and is filled in place; unit must
// stay alive as long as cursors are used. libclang takes a plain function pointer as visitor, so
// the lambdas capture nothing and get their state through the data pointer.
struct Reader
{
    CXTranslationUnit unit;
    std::string sourceRoot;
    HeaderModel& model;

    void visitScope(CXCursor scope);
    void readClass(CXCursor cursor);
    void readEnum(CXCursor cursor);
    void readFunction(CXCursor cursor);
};

void Reader::visitScope(CXCursor scope)
{
    // The visitor returns Continue, which moves on to the next sibling without going into the
    // children. Descending happens only through the explicit calls, so foreign namespaces such as
    // std are skipped as a whole.
    clang_visitChildren(
        scope,
        [](CXCursor cursor, CXCursor, CXClientData data) {
            Reader* reader = static_cast<Reader*>(data);
            switch (cursor.kind)
            {
            case CXCursor_Namespace:
                if (spellingOf(cursor) == ENGINE_NAMESPACE || !engineName(cursor).empty())
                    reader->visitScope(cursor);
                break;
            case CXCursor_ClassDecl:
            case CXCursor_StructDecl:
                // Forward declarations are passed over, so a class is read where its members are
                // known. Class templates have a cursor kind of their own and fall to the default
                // case.
                if (clang_isCursorDefinition(cursor) && !engineName(cursor).empty() && !spellingOf(cursor).empty())
                    reader->readClass(cursor);
                break;
            case CXCursor_EnumDecl:
                if (clang_isCursorDefinition(cursor) && !engineName(cursor).empty() && !spellingOf(cursor).empty())
                    reader->readEnum(cursor);
                break;
            case CXCursor_FunctionDecl:
                if (clang_getCursorSemanticParent(cursor).kind == CXCursor_Namespace && !engineName(cursor).empty())
                    reader->readFunction(cursor);
                break;
            default:
                break;
            }
            return CXChildVisit_Continue;
        },
        this);
}

void Reader::readClass(CXCursor cursor)
{
    const std::string name = engineName(cursor);
    // The first definition read under a name is kept.
    if (model.classes.count(name))
        return;
    // The local model hides the Reader's member of the same name, which is why the whole model is
    // written this->model. The entry is new here, as the test above has ruled out an existing one.
    ClassModel& model = this->model.classes[name];
    model.qualifiedName = name;
    model.header = headerOf(cursor, sourceRoot);
    model.nested = clang_getCursorSemanticParent(cursor).kind != CXCursor_Namespace;
    model.abstract = clang_CXXRecord_isAbstract(cursor) != 0;

    // Bundles what the visitor needs behind the single data pointer: the reader for its
    // translation unit, the class being filled, and the nested definitions put aside for later.
    struct Visit
    {
        Reader* reader;
        ClassModel* model;
        std::vector<CXCursor> nested;
    } visit{this, &model, {}};

    clang_visitChildren(
        cursor,
        [](CXCursor member, CXCursor, CXClientData data) {
            Visit& visit = *static_cast<Visit*>(data);
            ClassModel& model = *visit.model;
            const CX_CXXAccessSpecifier access = clang_getCXXAccessSpecifier(member);
            const bool isPublic = access == CX_CXXPublic;
            const std::string name = spellingOf(member);
            switch (member.kind)
            {
            case CXCursor_CXXBaseSpecifier:
                // Bases that are not public, or that lie outside the engine's namespace, are left
                // out of the model. The canonical type is used so that a base named through an
                // alias is found under its real name.
                if (isPublic)
                {
                    const CXCursor base = clang_getTypeDeclaration(clang_getCanonicalType(clang_getCursorType(member)));
                    const std::string baseName = engineName(base);
                    if (!baseName.empty())
                        model.bases.push_back(baseName);
                }
                break;
            case CXCursor_UsingDeclaration:
            {
                const size_t colon = name.rfind("::");
                // Keeps only the last part of a qualified name: "Node::clone" is stored as
                // "clone", a name without "::" as it is.
                model.usingNames.push_back(colon == std::string::npos ? name : name.substr(colon + 2));
                break;
            }
            case CXCursor_CXXMethod:
            case CXCursor_Constructor:
            case CXCursor_Destructor:
            {
                const bool deleted = isDeleted(visit.reader->unit, member);
                // Set before the access test below, because a private or protected virtual method
                // makes the class polymorphic too.
                if (clang_CXXMethod_isVirtual(member))
                    model.hasVirtuals = true;
                if (member.kind == CXCursor_Destructor)
                {
                    // A destructor never becomes a member; the model only notes whether outside
                    // code is barred from destroying an object, as with a protected or deleted
                    // one.
                    model.destructorBlocked = !isPublic || deleted;
                    break;
                }
                // Private and deleted constructors count as well: once a class declares any
                // constructor, C++ no longer supplies the default one.
                if (member.kind == CXCursor_Constructor)
                    model.declaresConstructor = true;
                // A class may declare several copy constructors, one taking a const reference and
                // one not. One that is barred sets the flag for good, whatever comes after it.
                if (member.kind == CXCursor_Constructor && clang_CXXConstructor_isCopyConstructor(member))
                    model.copyBlocked = model.copyBlocked || !isPublic || deleted;
                // Recorded before the filter below, since in C++ a method hides the base's methods
                // of the same name even when it is private or deleted.
                if (member.kind == CXCursor_CXXMethod)
                    model.declaredNames.push_back(name);
                // From here on only public methods and constructors go on, without deleted ones,
                // variadic ones and operators.
                if (!isPublic || deleted || clang_Cursor_isVariadic(member) || name.rfind("operator", 0) == 0)
                    break;
                if (member.kind == CXCursor_Constructor && clang_CXXConstructor_isMoveConstructor(member))
                    break;
                Member m;
                m.kind = member.kind == CXCursor_Constructor ? Member::CONSTRUCTOR
                         : clang_CXXMethod_isStatic(member)   ? Member::STATIC_METHOD
                                                              : Member::METHOD;
                // Constructors are stored under "new", the name the annotations use for them.
                m.name = member.kind == CXCursor_Constructor ? std::string("new") : name;
                m.owner = model.qualifiedName;
                m.parameters = parametersOf(visit.reader->unit, member);
                m.result = typeOf(clang_getCursorResultType(member));
                m.isConst = clang_CXXMethod_isConst(member) != 0;
                model.members.push_back(m);
                break;
            }
            case CXCursor_FunctionTemplate:
                // Only the name of a member template is kept: it hides names of the bases like any
                // other, but is not added to the members.
                model.declaredNames.push_back(name);
                break;
            case CXCursor_FieldDecl:
            case CXCursor_VarDecl:
            {
                model.declaredNames.push_back(name);
                if (!isPublic || name.empty())
                    break;
                Member m;
                // libclang reports a static data member as a VarDecl and one that each object has
                // as a FieldDecl.
                m.kind = member.kind == CXCursor_FieldDecl ? Member::FIELD : Member::STATIC_FIELD;
                m.name = name;
                m.owner = model.qualifiedName;
                const CXType type = clang_getCursorType(member);
                m.result = typeOf(type);
                // References and const values cannot be assigned.
                m.isConst = clang_isConstQualifiedType(type) != 0 || m.result.reference;
                model.members.push_back(m);
                break;
            }
            case CXCursor_ClassDecl:
            case CXCursor_StructDecl:
            case CXCursor_EnumDecl:
                // Forward declarations and unnamed types are not queued; the latter have no name
                // to be stored under.
                if (clang_isCursorDefinition(member) && !name.empty())
                    visit.nested.push_back(member);
                break;
            default:
                break;
            }
            return CXChildVisit_Continue;
        },
        &visit);

    // Nested definitions after the class itself, so the reference above stays valid while it is filled.
    for (CXCursor nested : visit.nested)
    {
        if (nested.kind == CXCursor_EnumDecl)
            readEnum(nested);
        else
            readClass(nested);
    }
}

void Reader::readEnum(CXCursor cursor)
{
    const std::string name = engineName(cursor);
    if (model.enums.count(name))
        return;
    EnumModel& model = this->model.enums[name];
    model.qualifiedName = name;
    model.header = headerOf(cursor, sourceRoot);
    model.scoped = clang_EnumDecl_isScoped(cursor) != 0;
    clang_visitChildren(
        cursor,
        [](CXCursor enumerator, CXCursor, CXClientData data) {
            // libclang works out the values, including those the header leaves implicit: "A, B =
            // 5, C" is stored as A 0, B 5 and C 6, in the order of declaration.
            if (enumerator.kind == CXCursor_EnumConstantDecl)
                static_cast<EnumModel*>(data)->enumerators.emplace_back(spellingOf(enumerator),
                                                                       clang_getEnumConstantDeclValue(enumerator));
            return CXChildVisit_Continue;
        },
        &model);
}

void Reader::readFunction(CXCursor cursor)
{
    FunctionModel function;
    function.name = engineName(cursor);
    function.header = headerOf(cursor, sourceRoot);
    function.parameters = parametersOf(unit, cursor);
    function.result = typeOf(clang_getCursorResultType(cursor));
    // Overloads share one entry under the function's name. A reference is needed here, since the
    // new overload is added to the model through it.
    std::vector<FunctionModel>& overloads = model.functions[function.name];
    // A function declared twice is one function.
    for (const FunctionModel& known : overloads)
    {
        if (known.parameters.size() == function.parameters.size())
        {
            bool same = true;
            // Compares parameter types by spelling and leaves out the result, as C++ cannot
            // overload on it. "f(int)" and "f(float)" stay two functions, while a second "f(int)"
            // is dropped, so the names and defaults of the first declaration are the ones kept.
            for (size_t i = 0; i < known.parameters.size(); ++i)
                same = same && known.parameters[i].type.spelling == function.parameters[i].type.spelling;
            if (same)
                return;
        }
    }
    overloads.push_back(function);
}

}

// Parses header with clangArgs and adds what it declares to model; on false, error says why and
// model is untouched. error must be empty on entry, because the diagnostics are gathered in it and
// a text already there would count as a failure.
bool readHeaders(const std::string& header, const std::string& sourceRoot, const std::vector<std::string>& clangArgs,
                 HeaderModel& model, std::string& error)
{
    std::unique_ptr<void, void (*)(CXIndex)> index(clang_createIndex(0, 0), clang_disposeIndex);
    // Holds pointers into the strings of clangArgs, which therefore must not change until the
    // parse is done.
    std::vector<const char*> args;
    for (const std::string& arg : clangArgs)
        args.push_back(arg.c_str());

    CXTranslationUnit unit = nullptr;
    // Function bodies are skipped as only declarations are read. KeepGoing lets the parser carry
    // on after a fatal error such as a missing include, so that one run can report further errors.
    const CXErrorCode code = clang_parseTranslationUnit2(
        index.get(), header.c_str(), args.data(), static_cast<int>(args.size()), nullptr, 0,
        CXTranslationUnit_SkipFunctionBodies | CXTranslationUnit_KeepGoing, &unit);
    if (code != CXError_Success || !unit)
    {
        error = "cannot parse '" + header + "' (libclang error " + std::to_string(code) + ")";
        return false;
    }
    // Declared after index and so destroyed before it: a translation unit has to be disposed
    // before the index it was made with.
    std::unique_ptr<CXTranslationUnitImpl, void (*)(CXTranslationUnit)> owner(unit, clang_disposeTranslationUnit);

    for (unsigned i = 0, count = clang_getNumDiagnostics(unit); i < count; ++i)
    {
        CXDiagnostic diagnostic = clang_getDiagnostic(unit, i);
        const CXDiagnosticSeverity severity = clang_getDiagnosticSeverity(diagnostic);
        // Takes in fatal errors too, which rank above Error; warnings and notes do not stop the
        // reading. Each message goes on its own line.
        if (severity >= CXDiagnostic_Error)
        {
            if (!error.empty())
                error += "\n";
            error += text(clang_formatDiagnostic(diagnostic, clang_defaultDiagnosticDisplayOptions()));
        }
        clang_disposeDiagnostic(diagnostic);
    }
    // A header with errors may leave types unresolved, so nothing is read from it rather than a
    // model with wrong types.
    if (!error.empty())
        return false;

    Reader reader{unit, sourceRoot, model};
    reader.visitScope(clang_getTranslationUnitCursor(unit));
    return true;
}

}
