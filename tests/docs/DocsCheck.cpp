// Checks what README.md and docs/*.md cite against the tree, so that a renamed file, a test that
// went or a CMake function that changed fails a test instead of a contributor:
//
//     docs_check <source folder>
//
// Only code spans, code blocks and link targets are read; prose is not. What counts as a citation:
// - A path: a word with a '/' whose first folder is one at the top of the tree (`tests/support`),
//   one of engine/src's (`core/Ref.h`), or, for a link, one beside the page. "../" leads from docs/
//   (or from the build folder, where some commands run) to the top, and so does "$PWD/". It must
//   name a file or folder of the tree (a folder where it ends in '/'), or a class's pair
//   (`tests/support/RandomScenePair` for RandomScenePair.h); under res/, a file the build writes
//   there counts ("${GAMEPLAY_RESOURCE_DIR}/..." in a CMake file). `<name>`, '*' and a word in
//   capitals (NAME, SEED) stand for any name, "..." for anything below; "file.cpp:120" names a
//   line of the file; '|' separates words (`colored.vert|frag`). Not checked: what the tree's
//   .gitignore names (build folders, a run's output), absolute paths, "~/", "./" (relative to
//   where a command runs), other "$VAR/" and urls.
// - A file name alone with a source file's extension (`Logger.h`): some file of the tree has it.
// - A link's "#anchor": a heading of the page it names.
// - A test: Suite.Name, with a program or an instantiation's prefix before it and a parameter or a
//   typed test's index around it (`engine_tests/MatrixTest.X`, `Levels/RacerGameOpponents.X/L1`,
//   `Suite/0.X`), a suite's CTest entry (`engine_tests/MatrixTest`) or a suite alone, where Suite
//   is one the tests define or its name ends in "Test" after something (`SceneFileRandomTest`):
//   the suite, the case and the prefix must be defined (TEST, TEST_F, TEST_P, TYPED_TEST,
//   TYPED_TEST_P outside line comments; INSTANTIATE_TEST_SUITE_P); '*' stands for any part.
// - A call of a CMake function or macro the tree defines: its number of arguments must be one the
//   function takes ("..." stands for any more; one that reads ARGN takes at least its parameters).
// The check's own faulty tree (tests/docs/fixture) holds no tests or functions of the tree it is in.

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{

const char* const OWN_FIXTURE = "tests/docs/fixture";

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool matches(const std::string& pattern, const std::string& text, int flags = 0)
{
    return fnmatch(pattern.c_str(), text.c_str(), flags) == 0;
}

// The patterns of the tree's .gitignore ('!' lines are not read).
class Ignored
{
public:
    explicit Ignored(const fs::path& file)
    {
        for (std::string line : splitLines(readFile(file)))
        {
            while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
                line.pop_back();
            if (line.empty() || line[0] == '#' || line[0] == '!')
                continue;
            Pattern pattern;
            pattern.folderOnly = line.back() == '/';
            if (pattern.folderOnly)
                line.pop_back();
            pattern.anchored = line.find('/') != std::string::npos;
            if (line[0] == '/')
                line.erase(0, 1);
            pattern.glob = line;
            _patterns.push_back(pattern);
        }
    }

    // True when the path (relative, '/'-separated) or a folder it lies in is ignored.
    bool operator()(const std::string& path, bool folder) const
    {
        size_t end = 0;
        while (end != std::string::npos)
        {
            end = path.find('/', end + 1);
            const std::string part = path.substr(0, end);
            const bool partIsFolder = end != std::string::npos || folder;
            const std::string name = part.substr(part.rfind('/') + 1);
            for (const Pattern& pattern : _patterns)
            {
                if (pattern.folderOnly && !partIsFolder)
                    continue;
                if (pattern.anchored ? matches(pattern.glob, part, FNM_PATHNAME) : matches(pattern.glob, name))
                    return true;
            }
        }
        return false;
    }

private:
    struct Pattern
    {
        std::string glob;
        bool anchored = false;
        bool folderOnly = false;
    };
    std::vector<Pattern> _patterns;
};

// The files and folders of the tree, relative and '/'-separated, less .git and what is ignored.
struct Tree
{
    explicit Tree(const fs::path& folder) : root(folder), ignored(folder / ".gitignore") {}

    fs::path root;
    Ignored ignored;
    std::set<std::string> files;
    std::set<std::string> folders;
    std::set<std::string> fileNames;
    std::set<std::string> top;
    std::set<std::string> subsystems;

    // What the build writes into its resource folder ("${GAMEPLAY_RESOURCE_DIR}/..." in a CMake file),
    // as globs under res/.
    std::vector<std::string> generated;

    bool has(const std::string& path) const { return files.count(path) || folders.count(path); }

    // A file or folder the glob (placeholders already '*') matches.
    bool hasMatch(const std::string& glob, bool folderOnly) const
    {
        for (const std::string& folder : folders)
            if (matches(glob, folder, FNM_PATHNAME))
                return true;
        if (folderOnly)
            return false;
        for (const std::string& file : files)
            if (matches(glob, file, FNM_PATHNAME))
                return true;
        return false;
    }
};

Tree readTree(const fs::path& root)
{
    Tree tree(root);
    const Ignored& ignored = tree.ignored;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
    {
        const std::string path = fs::relative(it->path(), root).generic_string();
        const bool folder = it->is_directory();
        if (path == ".git" || ignored(path, folder))
        {
            if (folder)
                it.disable_recursion_pending();
            continue;
        }
        if (folder)
            tree.folders.insert(path);
        else
        {
            tree.files.insert(path);
            tree.fileNames.insert(it->path().filename().string());
        }
        if (path.find('/') == std::string::npos)
            tree.top.insert(path);
        if (folder && startsWith(path, "engine/src/") && path.find('/', 11) == std::string::npos)
            tree.subsystems.insert(path.substr(11));
    }
    return tree;
}

bool ownFixture(const std::string& path)
{
    return startsWith(path, std::string(OWN_FIXTURE) + "/");
}

// The suites and cases the tests define, and the prefixes their instantiations give.
struct Tests
{
    std::map<std::string, std::set<std::string>> cases;
    std::map<std::string, std::set<std::string>> prefixes;
};

// Reads "NAME ( a , b" at `at` (NAME already matched); false when the text is not that.
bool readArguments(const std::string& text, size_t at, std::string* first, std::string* second)
{
    auto skipSpace = [&]() {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
    };
    auto word = [&](std::string* out) {
        skipSpace();
        const size_t start = at;
        while (at < text.size() && isWordChar(text[at]))
            ++at;
        *out = text.substr(start, at - start);
        return !out->empty();
    };
    skipSpace();
    if (at >= text.size() || text[at++] != '(' || !word(first))
        return false;
    skipSpace();
    if (at >= text.size() || text[at++] != ',')
        return false;
    return word(second);
}

void readTests(const std::string& text, Tests* tests)
{
    static const std::set<std::string> definers = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "TYPED_TEST_P"};
    static const std::set<std::string> instantiators = {"INSTANTIATE_TEST_SUITE_P", "INSTANTIATE_TYPED_TEST_SUITE_P",
                                                        "INSTANTIATE_TEST_CASE_P", "INSTANTIATE_TYPED_TEST_CASE_P"};
    for (size_t at = text.find("TEST"); at != std::string::npos; at = text.find("TEST", at + 1))
    {
        size_t start = at;
        while (start > 0 && isWordChar(text[start - 1]))
            --start;
        size_t end = at;
        while (end < text.size() && isWordChar(text[end]))
            ++end;
        // A definition in a line comment is none ("// TEST(A, B)"); npos + 1 is the text's start.
        const size_t lineStart = start == 0 ? 0 : text.rfind('\n', start - 1) + 1;
        if (text.substr(lineStart, start - lineStart).find("//") != std::string::npos)
            continue;
        const std::string macro = text.substr(start, end - start);
        const bool defines = definers.count(macro) > 0;
        if (!defines && !instantiators.count(macro))
            continue;
        std::string first;
        std::string second;
        if (!readArguments(text, end, &first, &second))
            continue;
        if (defines)
            tests->cases[first].insert(second);
        else
            tests->prefixes[second].insert(first);
        at = end;
    }
}

// A CMake function or macro: where it is defined, its parameters, and whether it reads more (ARGN).
struct Function
{
    std::string where;
    std::vector<std::string> parameters;
    bool takesMore = false;
};

// The arguments of a CMake call whose '(' is at `open`, as CMake splits them (quoted arguments whole,
// nested parentheses inside one, '#' comments to the line's end); false when the call does not close.
bool readCall(const std::string& text, size_t open, std::vector<std::string>* arguments, size_t* close)
{
    int depth = 0;
    std::string current;
    auto flush = [&]() {
        if (!current.empty())
            arguments->push_back(current);
        current.clear();
    };
    for (size_t at = open + 1; at < text.size(); ++at)
    {
        const char c = text[at];
        if (c == '"')
        {
            const size_t end = text.find('"', at + 1);
            if (end == std::string::npos)
                return false;
            current += text.substr(at, end - at + 1);
            at = end;
        }
        else if (c == '#' && current.empty())
        {
            at = text.find('\n', at);
            if (at == std::string::npos)
                return false;
        }
        else if (c == '(')
        {
            ++depth;
            current += c;
        }
        else if (c == ')')
        {
            if (depth == 0)
            {
                flush();
                *close = at;
                return true;
            }
            --depth;
            current += c;
        }
        else if (std::isspace(static_cast<unsigned char>(c)) && depth == 0)
            flush();
        else
            current += c;
    }
    return false;
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

void readFunctions(const std::string& file, const std::string& text, std::map<std::string, Function>* functions)
{
    const std::string folded = lower(text);
    for (const std::string kind : {"function", "macro"})
    {
        for (size_t at = folded.find(kind + "("); at != std::string::npos; at = folded.find(kind + "(", at + 1))
        {
            if (at > 0 && (isWordChar(folded[at - 1]) || folded[at - 1] == '.'))
                continue;
            std::vector<std::string> words;
            size_t close = 0;
            if (!readCall(text, at + kind.size(), &words, &close) || words.empty())
                continue;
            Function function;
            function.where = file + ":" + std::to_string(std::count(text.begin(), text.begin() + at, '\n') + 1);
            function.parameters.assign(words.begin() + 1, words.end());
            size_t end = folded.find("end" + kind + "(", close);
            const std::string body = text.substr(close, end == std::string::npos ? std::string::npos : end - close);
            function.takesMore = body.find("ARGN") != std::string::npos || body.find("ARGV") != std::string::npos ||
                                 body.find("ARGC") != std::string::npos ||
                                 lower(body).find("cmake_parse_arguments") != std::string::npos;
            (*functions)[lower(words[0])] = function;
        }
    }
}

void readGenerated(const std::string& text, std::vector<std::string>* generated)
{
    static const std::string folder = "${GAMEPLAY_RESOURCE_DIR}/";
    static const std::regex variable(R"(\$\{[^}]*\})");
    for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at + 1))
    {
        const size_t start = at + folder.size();
        const size_t end = text.find_first_of(" \t\n\")", start);
        const std::string path = std::regex_replace(text.substr(start, end - start), variable, "*");
        // A name that is one variable alone is a copy of a file named elsewhere ("${file}").
        if (!path.empty() && path != "*" && !endsWith(path, "/*"))
            generated->push_back("res/" + path);
    }
}

// A piece of a page to read: a code span or block, or a link target, with the line it starts on.
struct Piece
{
    enum Kind
    {
        CODE,
        LINK
    };
    Kind kind;
    std::string text;
    int line;
};

struct Page
{
    std::string path;
    std::vector<Piece> pieces;
    std::set<std::string> anchors;
};

// The anchor a heading gets: lower case, spaces to '-', punctuation dropped; a repeat gets "-1", "-2".
void addAnchor(std::string heading, Page* page)
{
    heading.erase(std::remove(heading.begin(), heading.end(), '`'), heading.end());
    std::string anchor;
    for (char c : lower(heading))
    {
        if (isWordChar(c) || c == '-' || (c & 0x80))
            anchor += c;
        else if (c == ' ')
            anchor += '-';
    }
    std::string unique = anchor;
    for (int n = 1; page->anchors.count(unique); ++n)
        unique = anchor + "-" + std::to_string(n);
    page->anchors.insert(unique);
}

// The code spans and link targets of a paragraph (its lines joined; a span may cross a line).
void readParagraph(const std::vector<std::string>& lines, int firstLine, Page* page)
{
    std::string text;
    std::vector<size_t> starts;
    for (const std::string& line : lines)
    {
        starts.push_back(text.size());
        text += line + "\n";
    }
    auto lineOf = [&](size_t at) {
        return firstLine + static_cast<int>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
    };
    size_t at = 0;
    while (at < text.size())
    {
        if (text[at] == '`')
        {
            size_t run = at;
            while (run < text.size() && text[run] == '`')
                ++run;
            const std::string fence = text.substr(at, run - at);
            size_t close = run;
            while ((close = text.find(fence, close)) != std::string::npos &&
                   (close + fence.size() < text.size() && text[close + fence.size()] == '`'))
                close = text.find_first_not_of('`', close);
            if (close == std::string::npos)
            {
                at = run;
                continue;
            }
            std::string code = text.substr(run, close - run);
            std::replace(code.begin(), code.end(), '\n', ' ');
            page->pieces.push_back({Piece::CODE, code, lineOf(run)});
            at = close + fence.size();
            continue;
        }
        if (text[at] == ']' && at + 1 < text.size() && text[at + 1] == '(')
        {
            const size_t close = text.find(')', at + 2);
            if (close != std::string::npos)
            {
                page->pieces.push_back({Piece::LINK, text.substr(at + 2, close - at - 2), lineOf(at)});
                at = close + 1;
                continue;
            }
        }
        ++at;
    }
}

Page readPage(const Tree& tree, const std::string& path)
{
    Page page;
    page.path = path;
    const std::vector<std::string> lines = splitLines(readFile(tree.root / path));
    std::vector<std::string> paragraph;
    int paragraphLine = 0;
    auto endParagraph = [&]() {
        if (!paragraph.empty())
            readParagraph(paragraph, paragraphLine, &page);
        paragraph.clear();
    };
    std::string fence;
    std::string block;
    int blockLine = 0;
    bool indented = false;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const std::string& line = lines[i];
        const int number = static_cast<int>(i) + 1;
        const size_t indent = line.find_first_not_of(' ');
        const std::string trimmed = indent == std::string::npos ? "" : line.substr(indent);
        if (!fence.empty())
        {
            if (startsWith(trimmed, fence))
            {
                page.pieces.push_back({Piece::CODE, block, blockLine});
                fence.clear();
            }
            else
                block += line + "\n";
            continue;
        }
        if (startsWith(trimmed, "```") || startsWith(trimmed, "~~~"))
        {
            endParagraph();
            fence = trimmed.substr(0, 3);
            block.clear();
            blockLine = number + 1;
            continue;
        }
        const bool blank = trimmed.empty();
        if (indented && !blank && indent < 4)
        {
            page.pieces.push_back({Piece::CODE, block, blockLine});
            indented = false;
        }
        // An indented block starts after a blank line (a deeper line inside a paragraph continues it).
        const bool afterBlank = i == 0 || lines[i - 1].find_first_not_of(' ') == std::string::npos;
        if (indented || (!blank && indent >= 4 && paragraph.empty() && afterBlank))
        {
            if (!indented)
            {
                block.clear();
                blockLine = number;
                indented = true;
            }
            block += line + "\n";
            continue;
        }
        if (blank)
        {
            endParagraph();
            continue;
        }
        if (trimmed[0] == '#')
        {
            endParagraph();
            const size_t text = trimmed.find_first_not_of('#');
            if (text != std::string::npos && trimmed[text] == ' ')
                addAnchor(trimmed.substr(text + 1), &page);
            readParagraph({trimmed}, number, &page);
            continue;
        }
        if (paragraph.empty())
            paragraphLine = number;
        paragraph.push_back(line);
    }
    endParagraph();
    if (indented || !fence.empty())
        page.pieces.push_back({Piece::CODE, block, blockLine});
    return page;
}

struct Report
{
    int problems = 0;
    int paths = 0;
    int tests = 0;
    int calls = 0;

    void problem(const Page& page, int line, const std::string& message)
    {
        std::printf("%s:%d: %s\n", page.path.c_str(), line, message.c_str());
        ++problems;
    }
};

// Placeholders to '*': <name>, a word in capitals of three letters or more.
std::string placeholdersToGlob(const std::string& path)
{
    static const std::regex angle(R"(<[^<>/]*>)");
    static const std::regex capitals(R"(\b[A-Z][A-Z_]{2,}\b)");
    return std::regex_replace(std::regex_replace(path, angle, "*"), capitals, "*");
}

// True when the path, relative to `base` ("" for the top), names something of the tree.
bool pathExists(const Tree& tree, const std::string& base, std::string path)
{
    const bool folderOnly = !path.empty() && path.back() == '/';
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    const size_t ellipsis = path.find("...");
    if (ellipsis != std::string::npos)
    {
        path = path.substr(0, ellipsis);
        while (!path.empty() && path.back() == '/')
            path.pop_back();
        return path.empty() || tree.folders.count(base + path) > 0;
    }
    const std::string full = base + path;
    if (folderOnly ? tree.folders.count(full) > 0 : tree.has(full))
        return true;
    if (!folderOnly && (tree.files.count(full + ".h") || tree.files.count(full + ".cpp")))
        return true;
    if (startsWith(full, "res/"))
        for (const std::string& pattern : tree.generated)
            if (matches(pattern, full, FNM_PATHNAME))
                return true;
    const std::string glob = placeholdersToGlob(full);
    return (glob != full || glob.find_first_of("*?[") != std::string::npos) && tree.hasMatch(glob, folderOnly);
}

// Leading "../" and "./" stripped; the base the rest is relative to ("" for the top, "engine/src/", or
// the page's folder), or false when the word is no path of the tree.
bool pathBase(const Tree& tree, const Page& page, bool link, std::string* path, std::string* base)
{
    const std::string pageFolder = page.path.find('/') == std::string::npos
                                       ? std::string()
                                       : page.path.substr(0, page.path.rfind('/') + 1);
    if (startsWith(*path, "../"))
    {
        path->erase(0, 3);
        *base = "";
    }
    else if (link)
        *base = pageFolder;
    else
        *base = "";
    const std::string first = path->substr(0, path->find('/'));
    if (first.empty() || first == "." || first == "..")
        return false;
    if (link)
        return true;
    if (tree.top.count(first))
        return true;
    if (tree.subsystems.count(first))
    {
        *base = "engine/src/";
        return true;
    }
    return false;
}

const std::set<std::string> SOURCE_EXTENSIONS = {"h", "cpp", "c", "md", "txt", "cmake", "lua", "sh", "supp",
                                                 "dict", "tmx", "theme", "form", "scene", "physics",
                                                 "material", "particle", "vert", "frag", "config", "in"};

void checkPath(const Tree& tree, const Page& page, int line, std::string word, Report* report)
{
    while (!word.empty() && std::string("\"'([{").find(word.front()) != std::string::npos)
        word.erase(0, 1);
    while (!word.empty() && std::string("\"')]},;:.").find(word.back()) != std::string::npos &&
           !endsWith(word, "/..."))
        word.pop_back();
    if (startsWith(word, "$PWD/"))
        word.erase(0, 5);
    // "file.cpp:120" names a line of the file.
    static const std::regex lineNumber(R"((:[0-9]+)+$)");
    word = std::regex_replace(word, lineNumber, "");
    if (word.empty() || word.find("://") != std::string::npos || word[0] == '/' || word[0] == '~' ||
        word[0] == '$' || word[0] == '-' || startsWith(word, "./"))
        return;
    if (word.find('/') == std::string::npos)
    {
        static const std::regex fileName(R"(^[A-Za-z0-9_][A-Za-z0-9_.+-]*\.([a-z]+)$)");
        std::smatch match;
        if (!std::regex_match(word, match, fileName) || !SOURCE_EXTENSIONS.count(match[1]))
            return;
        ++report->paths;
        if (!tree.fileNames.count(word) && !tree.hasMatch("*/" + placeholdersToGlob(word), false) &&
            !tree.hasMatch(placeholdersToGlob(word), false))
            report->problem(page, line, "cites the file '" + word + "', which no file of the tree is named.");
        return;
    }
    std::string path = word;
    std::string base;
    if (!pathBase(tree, page, false, &path, &base))
        return;
    if (tree.ignored(base + path, path.back() == '/'))
        return;
    ++report->paths;
    if (!pathExists(tree, base, path))
        report->problem(page, line, "cites '" + word + "', which is not in the tree.");
}

void checkLink(const Tree& tree, const std::map<std::string, Page>& pages, const Page& page, const Piece& piece,
               Report* report)
{
    std::string target = piece.text;
    const size_t space = target.find(' ');
    if (space != std::string::npos)
        target = target.substr(0, space);
    if (target.find("://") != std::string::npos || startsWith(target, "mailto:"))
        return;
    const size_t hash = target.find('#');
    const std::string anchor = hash == std::string::npos ? "" : target.substr(hash + 1);
    std::string path = target.substr(0, hash);
    ++report->paths;
    std::string named = page.path;
    if (!path.empty())
    {
        std::string base;
        pathBase(tree, page, true, &path, &base);
        named = fs::path(base + path).lexically_normal().generic_string();
        if (!pathExists(tree, "", named))
        {
            report->problem(page, piece.line, "links to '" + target + "', which is not in the tree.");
            return;
        }
    }
    if (anchor.empty())
        return;
    const auto linked = pages.find(named);
    if (linked == pages.end())
    {
        report->problem(page, piece.line, "links to '" + target + "', an anchor in a page that is not read.");
        return;
    }
    if (!linked->second.anchors.count(anchor))
        report->problem(page, piece.line, "links to '" + target + "': " + named + " has no heading '#" + anchor + "'.");
}

bool globMatchesAny(const std::string& glob, const std::set<std::string>& names)
{
    for (const std::string& name : names)
        if (matches(glob, name))
            return true;
    return false;
}

// A name that says it is a suite's: something, then "Test" or "Tests" (`Test` alone is a word).
bool looksLikeASuite(const std::string& name)
{
    return (endsWith(name, "Test") && name.size() > 4) || (endsWith(name, "Tests") && name.size() > 5);
}

void checkTest(const Tests& tests, const Page& page, int line, const std::string& word, Report* report)
{
    std::vector<std::string> parts;
    for (size_t start = 0;;)
    {
        const size_t slash = word.find('/', start);
        parts.push_back(word.substr(start, slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    static const std::regex dotted(R"(^([A-Za-z_*][A-Za-z0-9_*]*)\.([A-Z*][A-Za-z0-9_*]*)$)");
    static const std::regex suiteName(R"(^[A-Z][A-Za-z0-9_]*$)");
    static const std::regex typed(R"(^[0-9]+\.([A-Z*][A-Za-z0-9_*]*)$)");
    for (size_t i = 0; i < parts.size(); ++i)
    {
        std::smatch match;
        std::string suite;
        std::string name;
        if (std::regex_match(parts[i], match, dotted))
        {
            suite = match[1];
            name = match[2];
        }
        else if (i > 0 && std::regex_match(parts[i], match, typed) && std::regex_match(parts[i - 1], suiteName))
        {
            // A typed test's "Suite/0.Name".
            suite = parts[i - 1];
            name = match[1];
            --i;
        }
        else if (std::regex_match(parts[i], suiteName) &&
                 ((i > 0 && endsWith(parts[i - 1], "_tests")) ||
                  (parts.size() == 1 && looksLikeASuite(parts[i]))))
            suite = parts[i];
        else
            continue;
        std::set<std::string> suites;
        for (const auto& entry : tests.cases)
            if (matches(suite, entry.first))
                suites.insert(entry.first);
        if (suites.empty() && !looksLikeASuite(suite))
            return;
        ++report->tests;
        if (suites.empty())
        {
            report->problem(page, line, "cites the test '" + word + "': no test defines the suite '" + suite + "'.");
            return;
        }
        bool found = name.empty();
        for (const std::string& each : suites)
            found = found || globMatchesAny(name, tests.cases.at(each));
        if (!found)
        {
            report->problem(page, line,
                            "cites the test '" + word + "': no test of '" + suite + "' is named '" + name + "'.");
            return;
        }
        const std::string prefix = i > 0 ? parts[i - 1] : "";
        if (!prefix.empty() && std::isupper(static_cast<unsigned char>(prefix[0])))
        {
            bool instantiated = false;
            for (const std::string& each : suites)
            {
                const auto it = tests.prefixes.find(each);
                instantiated = instantiated || (it != tests.prefixes.end() && globMatchesAny(prefix, it->second));
            }
            if (!instantiated)
                report->problem(page, line,
                                "cites '" + word + "': no INSTANTIATE of '" + suite + "' is named '" + prefix + "'.");
        }
        return;
    }
}

void checkCalls(const std::map<std::string, Function>& functions, const Page& page, const Piece& piece, Report* report)
{
    const std::string& text = piece.text;
    for (size_t at = 0; at < text.size(); ++at)
    {
        if (!isWordChar(text[at]) || (at > 0 && isWordChar(text[at - 1])))
            continue;
        size_t end = at;
        while (end < text.size() && isWordChar(text[end]))
            ++end;
        size_t open = end;
        while (open < text.size() && (text[open] == ' ' || text[open] == '\t'))
            ++open;
        const auto function = functions.find(lower(text.substr(at, end - at)));
        if (open >= text.size() || text[open] != '(' || function == functions.end())
        {
            at = end;
            continue;
        }
        std::vector<std::string> arguments;
        size_t close = 0;
        if (!readCall(text, open, &arguments, &close))
            return;
        ++report->calls;
        const bool more = std::count(arguments.begin(), arguments.end(), "...") > 0;
        const size_t given = arguments.size() - std::count(arguments.begin(), arguments.end(), "...");
        const size_t takes = function->second.parameters.size();
        const bool fits =
            function->second.takesMore ? given >= takes || more : given == takes || (more && given <= takes);
        if (!fits)
        {
            std::string list;
            for (const std::string& parameter : function->second.parameters)
                list += (list.empty() ? "" : " ") + parameter;
            const int line = piece.line + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
            report->problem(page, line,
                            "calls " + text.substr(at, end - at) + " with " + std::to_string(given) + " argument" +
                                (given == 1 ? "" : "s") + "; " + function->second.where + " defines it with " +
                                (function->second.takesMore ? "at least " : "") + std::to_string(takes) + " (" +
                                list + ").");
        }
        at = close;
    }
}

// The words of a piece between white space and the separators, each with the line it is on.
std::vector<std::pair<std::string, int>> words(const Piece& piece, const std::string& separators)
{
    std::vector<std::pair<std::string, int>> found;
    std::string current;
    int line = piece.line;
    for (char c : piece.text + "\n")
    {
        if (std::isspace(static_cast<unsigned char>(c)) || separators.find(c) != std::string::npos)
        {
            if (!current.empty())
                found.push_back({current, line});
            current.clear();
            if (c == '\n')
                ++line;
        }
        else
            current += c;
    }
    return found;
}

}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::printf("usage: docs_check <source folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    std::error_code error;
    if (!fs::is_regular_file(root / "README.md", error) || !fs::is_directory(root / "docs", error))
    {
        std::printf("docs_check -- '%s' has no README.md and docs/ to read.\n", argv[1]);
        return 1;
    }
    Tree tree = readTree(root);

    Tests tests;
    std::map<std::string, Function> functions;
    for (const std::string& file : tree.files)
    {
        if (ownFixture(file))
            continue;
        const std::string name = file.substr(file.rfind('/') + 1);
        const std::string extension = fs::path(file).extension().string();
        if (startsWith(file, "tests/") && (extension == ".cpp" || extension == ".h"))
            readTests(readFile(root / file), &tests);
        else if (name == "CMakeLists.txt" || extension == ".cmake" || endsWith(name, ".cmake.in"))
        {
            const std::string text = readFile(root / file);
            readFunctions(file, text, &functions);
            readGenerated(text, &tree.generated);
        }
    }

    std::map<std::string, Page> pages;
    pages["README.md"] = readPage(tree, "README.md");
    for (const std::string& file : tree.files)
        if (startsWith(file, "docs/") && file.find('/', 5) == std::string::npos && endsWith(file, ".md"))
            pages[file] = readPage(tree, file);

    Report report;
    for (const auto& entry : pages)
    {
        const Page& page = entry.second;
        for (const Piece& piece : page.pieces)
        {
            if (piece.kind == Piece::LINK)
            {
                checkLink(tree, pages, page, piece, &report);
                continue;
            }
            for (const auto& word : words(piece, "|"))
            {
                const size_t equals = word.first.rfind('=');
                checkPath(tree, page, word.second, word.first.substr(equals == std::string::npos ? 0 : equals + 1),
                          &report);
            }
            for (auto word : words(piece, "\"'`=,;:()[]{}<>|"))
            {
                word.first.erase(0, word.first.find_first_not_of('-'));
                if (!word.first.empty())
                    checkTest(tests, page, word.second, word.first, &report);
            }
            checkCalls(functions, page, piece, &report);
        }
    }
    if (report.problems > 0)
    {
        std::printf("docs_check: %d problem%s.\n", report.problems, report.problems == 1 ? "" : "s");
        return 1;
    }
    std::printf("docs_check: %zu pages; %d paths, %d tests and %d CMake calls cited, each found.\n", pages.size(),
                report.paths, report.tests, report.calls);
    return 0;
}
