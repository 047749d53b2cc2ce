// Property files: every text asset goes through this reader.

#include "core/Properties.h"

#include "Shapes.h"

#include <cstring>
#include <memory>
#include <string>

namespace gameplay
{
namespace scaling
{

namespace
{

// Reads the file, hands the root to walk (true when there is none), frees it.
Load readFile(const Folder& folder, const std::string& text, std::function<bool(Properties*)> walk = nullptr)
{
    // The text is written once, when the load is built; run then reads it from disk at each call.
    // The path and walk are copied into run because both parameters and locals are gone by the
    // time it is called.
    const std::string path = folder.write("shape.properties", text);
    Load load;
    load.bytes = text.size();
    load.run = [path, walk] {
        // The unique_ptr deletes the tree when run returns, so freeing it is part of what is
        // measured, and walk must not keep the pointer it gets. An empty walk, the default, makes
        // any root a success.
        std::unique_ptr<Properties> root(Properties::create(path.c_str()));
        return root && (!walk || walk(root.get()));
    };
    return load;
}

// The namespace of that id among the root's children.
Properties* child(Properties* root, const std::string& childId)
{
    // The first false matches ids, not namespace names; the second keeps the search from going
    // below the root's children. A namespace that isn't there gives null, which the callers test
    // for.
    return root->getNamespace(childId.c_str(), false, false);
}

// Whether the root's child of that id has the key (its own or inherited).
bool childHas(Properties* root, const std::string& childId, const char* key)
{
    Properties* space = child(root, childId);
    return space && space->exists(key);
}

// A namespace "base" and a namespace "derived : base", each of count lines item(i, derived).
std::string baseAndDerived(unsigned int count, const std::function<std::string(unsigned int, bool)>& item)
{
    // The base comes before the namespace that inherits it, and item gets the same i for both.
    // When the ids it writes depend on i alone, each line of derived overrides one of base. item
    // must end its text with a newline.
    std::string text = "space base\n{\n";
    for (unsigned int i = 0; i < count; ++i)
        text += item(i, false);
    text += "}\nspace derived : base\n{\n";
    for (unsigned int i = 0; i < count; ++i)
        text += item(i, true);
    return text + "}\n";
}

// True when every key k<i> of the namespace reads as expected(i).
bool readKeys(Properties* space, unsigned int n, const std::function<std::string(unsigned int)>& expected)
{
    // Taking null here lets callers pass the result of child straight on: a namespace that is
    // missing counts as a failed read.
    if (!space)
        return false;
    for (unsigned int i = 0; i < n; ++i)
    {
        // The null test has to come before the comparison, as comparing a std::string with a null
        // pointer is undefined. The loop stops at the first key that is missing or reads
        // differently.
        const char* value = space->getString(id("k", i).c_str());
        if (!value || expected(i) != value)
            return false;
    }
    return true;
}

}

void addPropertyShapes(std::vector<Shape>& shapes)
{
    const char* reader = "property files";
    shapes.push_back({reader, "namespaces one after another", "namespaces", 5000, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          std::string text;
                          for (unsigned int i = 0; i < n; ++i)
                              text += "space " + id("s", i) + "\n{\n    key = value " + std::to_string(i) + "\n}\n";
                          // Looking up the last namespace shows that the reader got to the end of
                          // the file, at the price of a single search by id.
                          return readFile(folder, text, [n](Properties* root) {
                              return child(root, id("s", n - 1)) != nullptr;
                          });
                      }});
    shapes.push_back({reader, "keys of one namespace, each read by name", "keys", 3000, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          std::string text = "space big\n{\n";
                          for (unsigned int i = 0; i < n; ++i)
                              text += "    " + id("k", i) + " = " + id("v", i) + "\n";
                          text += "}\n";
                          // Reading all n keys makes the cost of one lookup show in the total: if
                          // a lookup went through the keys in order, 3,000 of them would take
                          // about 4.5 million steps, and twice the keys four times as many.
                          return readFile(folder, text, [n](Properties* root) {
                              return readKeys(child(root, "big"), n, [](unsigned int i) { return id("v", i); });
                          });
                      }});
    shapes.push_back({reader, "child namespaces of one namespace, each found by id", "namespaces", 3000,
                      Needs::NOTHING, [](unsigned int n, const Folder& folder) {
                          std::string text = "space big\n{\n";
                          for (unsigned int i = 0; i < n; ++i)
                              text += "    item " + id("c", i) + "\n    {\n        key = value\n    }\n";
                          text += "}\n";
                          return readFile(folder, text, [n](Properties* root) {
                              Properties* big = child(root, "big");
                              // big is tested in the loop's condition, so a missing namespace
                              // skips the loop and the last return gives false. As with the keys
                              // above, each of the n ids is looked up, not just the last.
                              for (unsigned int i = 0; big && i < n; ++i)
                              {
                                  if (!big->getNamespace(id("c", i).c_str(), false, false))
                                      return false;
                              }
                              return big != nullptr;
                          });
                      }});
    // Nesting stops at 256 levels: the depth grows from 30 to 240, over as many chains each time.
    shapes.push_back({reader, "nested namespaces (100 chains)", "levels", 30, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          std::string text;
                          // A chain opens n namespaces and then closes them all, so depth comes
                          // from the braces alone. The ids l0 to l<n - 1> repeat from chain to
                          // chain. The file has 100 * n namespaces: 3,000 at depth 30, 24,000 at
                          // 240.
                          for (unsigned int c = 0; c < 100; ++c)
                          {
                              for (unsigned int d = 0; d < n; ++d)
                                  text += "level " + id("l", d) + "\n{\n    key = value\n";
                              for (unsigned int d = 0; d < n; ++d)
                                  text += "}\n";
                          }
                          return readFile(folder, text);
                      }});
    shapes.push_back({reader, "namespaces naming a missing parent", "namespaces", 5000, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          std::string text;
                          // No namespace in the text is called missing, so each of the n parents
                          // is searched for in vain. The load succeeds when the reader still gives
                          // a root.
                          for (unsigned int i = 0; i < n; ++i)
                              text += "space " + id("s", i) + " : missing\n{\n    key = value\n}\n";
                          return readFile(folder, text);
                      }});
    shapes.push_back({reader, "parents defined after their children", "pairs", 2500, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          std::string text;
                          // All the children are written before the first parent, so none can be
                          // resolved from what stands above it in the file. The key inherited is
                          // written only in the parents; finding it in the last child shows that
                          // the link was made.
                          for (unsigned int i = 0; i < n; ++i)
                              text += "space " + id("c", i) + " : " + id("p", i) + "\n{\n    own = 1\n}\n";
                          for (unsigned int i = 0; i < n; ++i)
                              text += "space " + id("p", i) + "\n{\n    inherited = 2\n}\n";
                          return readFile(folder, text, [n](Properties* root) {
                              return childHas(root, id("c", n - 1), "inherited");
                          });
                      }});
    shapes.push_back({reader, "namespaces inheriting one base", "namespaces", 2000, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          std::string text = "space base\n{\n";
                          // Eight keys are enough to give the copying or looking up of a base some
                          // weight: 2,000 derived namespaces inherit 16,000 keys in all. The check
                          // asks the last of them for b7, the last key of the base.
                          for (unsigned int k = 0; k < 8; ++k)
                              text += "    " + id("b", k) + " = base value\n";
                          text += "}\n";
                          for (unsigned int i = 0; i < n; ++i)
                              text += "space " + id("d", i) + " : base\n{\n    own = 1\n}\n";
                          return readFile(folder, text, [n](Properties* root) {
                              return childHas(root, id("d", n - 1), "b7");
                          });
                      }});
    shapes.push_back({reader, "keys a derived namespace overrides", "keys", 3000, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          const std::string text = baseAndDerived(n, [](unsigned int i, bool derived) {
                              return "    " + id("k", i) + " = " + (derived ? id("v", i) : std::string("base")) + "\n";
                          });
                          // k0 is in both namespaces, as base in one and v0 in the other, so
                          // reading v0 shows that the derived value won. One key is enough here;
                          // the load is about merging the n overridden keys.
                          return readFile(folder, text, [](Properties* root) {
                              Properties* derived = child(root, "derived");
                              return derived && derived->getString("k0") && std::strcmp(derived->getString("k0"), "v0") == 0;
                          });
                      }});
    shapes.push_back({reader, "child namespaces a derived namespace overrides", "namespaces", 2000, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          const std::string text = baseAndDerived(n, [](unsigned int i, bool derived) {
                              return "    item " + id("c", i) + "\n    {\n        key = " + (derived ? "own" : "base") +
                                     "\n    }\n";
                          });
                          return readFile(folder, text, [n](Properties* root) {
                              Properties* derived = child(root, "derived");
                              // The last child's key reads own if the derived namespace's version
                              // is found and base if the inherited one is. The default of an empty
                              // text keeps strcmp from being given null when the key is absent.
                              Properties* last = derived ? derived->getNamespace(id("c", n - 1).c_str(), false, false) : nullptr;
                              return last && std::strcmp(last->getString("key", ""), "own") == 0;
                          });
                      }});
    shapes.push_back({reader, "variables, each used by a key that is read", "variables", 3000, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          std::string text;
                          // The variables are defined at the top of the file, before the namespace
                          // that uses them. readKeys expects v<i>, so a key still holding the text
                          // of its reference, or the value of another variable, fails the load.
                          for (unsigned int i = 0; i < n; ++i)
                              text += "${" + id("var", i) + "} = " + id("v", i) + "\n";
                          text += "space uses\n{\n";
                          for (unsigned int i = 0; i < n; ++i)
                              text += "    " + id("k", i) + " = ${" + id("var", i) + "}\n";
                          text += "}\n";
                          return readFile(folder, text, [n](Properties* root) {
                              return readKeys(child(root, "uses"), n, [](unsigned int i) { return id("v", i); });
                          });
                      }});
    // Lines are read up to 2,047 characters: values grow from 200 to 1,600, over as many keys.
    shapes.push_back({reader, "long values (10,000 keys)", "characters", 200, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          std::string text = "space long\n{\n";
                          // The key count is fixed, so only the length of the values grows. A line
                          // is 4 spaces, the name, 3 characters and the value: for k9999 at 1,600
                          // characters that is 1,612, well within what a line may hold. The letter
                          // goes round the alphabet, so neighbouring values differ: key 25 is z,
                          // key 26 is a.
                          for (unsigned int i = 0; i < 10000; ++i)
                              text += "    " + id("k", i) + " = " + std::string(n, static_cast<char>('a' + i % 26)) + "\n";
                          text += "}\n";
                          return readFile(folder, text, [](Properties* root) {
                              Properties* space = child(root, "long");
                              return space && space->getString("k9999");
                          });
                      }});
    shapes.push_back({reader, "long names (2,000 namespaces)", "characters", 200, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          std::string text;
                          for (unsigned int i = 0; i < 2000; ++i)
                          {
                              // The number comes before the run of x, so the names are distinct
                              // whatever n is. The same long name serves as the namespace's id and
                              // as its key, so both kinds of name are measured.
                              const std::string name = id("s", i) + std::string(n, 'x');
                              text += "space " + name + "\n{\n    " + name + " = 1\n}\n";
                          }
                          return readFile(folder, text);
                      }});
    shapes.push_back({reader, "comment lines", "lines", 20000, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          // n counts each of two kinds: n line comments inside a namespace that
                          // has no keys, then n lines of one block comment outside it. At 20,000
                          // that makes 40,000 comment lines, and nothing else in the file grows.
                          std::string text = "space a\n{\n";
                          for (unsigned int i = 0; i < n; ++i)
                              text += "    // a comment of a few words, " + std::to_string(i) + "\n";
                          text += "}\n/*\n";
                          for (unsigned int i = 0; i < n; ++i)
                              text += "a line of a block comment " + std::to_string(i) + "\n";
                          text += "*/\n";
                          return readFile(folder, text);
                      }});
}

}
}
