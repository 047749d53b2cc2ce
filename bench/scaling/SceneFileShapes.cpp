// Text scene files (".scene"), loaded with Scene::load and walked. Every url is absolute: the engine's
// resource path stays the build folder.

#include "scene/Node.h"
#include "scene/Scene.h"

#include "RigRecords.h"
#include "SceneFiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gameplay
{
namespace scaling
{

namespace
{

const float AMBIENT[3] = {0, 0, 0};

// The load of a scene file (with its other files' bytes), walked as walkScene does; without walk,
// only the top-level node lastId is looked for.
Load sceneFileLoad(const Folder& folder, const std::string& text, uint64_t otherBytes, const std::string& lastId,
                   bool walk = true)
{
    // The file is written while the load is being built and run only reads it, so the lambda needs
    // just a copy of the path. The text's own size is added here; otherBytes must hold only what
    // the scene file refers to.
    const std::string path = folder.write("shape.scene", text);
    return sceneLoad(text.size() + otherBytes, [path] { return Scene::load(path.c_str()); }, lastId, walk);
}

std::string entry(const std::string& nodeId, const std::string& body = "")
{
    // Nesting comes from the braces, not the indentation, so an entry can be passed as the body of
    // another. Callers put four spaces before a nested one, which shifts only its first line. body
    // must end in a newline or be empty.
    return "    node " + nodeId + "\n    {\n" + body + "    }\n";
}

// A bundle of a scene "s" of top-level plain nodes with these ids.
std::string plainNodes(const std::vector<std::string>& ids)
{
    // The nodes keep the order of the ids given, so the shapes that name them one by one go
    // through the bundle from its start to its end.
    BundleWriter w;
    std::vector<BundleWriter::Node> nodes(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        nodes[i].id = ids[i];
    w.addScene("s", nodes, "", AMBIENT);
    return w.bytes();
}

std::vector<std::string> ids(const char* prefix, unsigned int count, const char* suffix = "")
{
    // The suffix closes the number off: with "_x" the ids are g0_x, g1_x and so on, and the prefix
    // g1_ matches only g1_x. Without it, the prefix g1 would match g10 and g100 too, and one url
    // would give many nodes.
    std::vector<std::string> out;
    for (unsigned int i = 0; i < count; ++i)
        out.push_back(id(prefix, i) + suffix);
    return out;
}

// A bundle of the joint record "j" at the top of a rig of joints joints, a model "skinned" skinned to every
// joint of it, and the records g0 to g<n - 1> (skinned to it as well when skinned); with holder, the joint
// record "k" and a model "holder" skinned to it.
std::string nestedSkinsBundle(unsigned int n, unsigned int joints, bool skinned, bool holder = false)
{
    // The records are added one by one and no scene is written, so this bundle can't serve as a
    // main scene; its nodes are reached through urls. Every skin names the same joint ids, so what
    // differs between the loads is how many skins there are and where the entries put them.
    BundleWriter w;
    w.addMesh("m", smallMesh());
    w.addNode(test::rigRecord("j", joints));
    const std::vector<std::string> rig = test::rigJointIds("j", joints);
    // k is a skeleton of a single joint apart from the rig, and holder is skinned to nothing else.
    // A url reading holder is thus a way to bring k into a scene without touching j.
    if (holder)
    {
        BundleWriter::Node joint;
        joint.id = "k";
        joint.type = BundleWriter::JOINT;
        w.addNode(joint);
        BundleWriter::Node held;
        held.id = "holder";
        held.model = skinnedModel({"k"});
        w.addNode(held);
    }
    BundleWriter::Node model;
    model.id = "skinned";
    model.model = skinnedModel(rig);
    w.addNode(model);
    // Of the records named here, only these begin with g, so the prefix url g* gives these n and
    // neither skinned nor holder. Without a skin they are plain nodes, and the rig is reached
    // through skinned alone.
    for (unsigned int i = 0; i < n; ++i)
    {
        BundleWriter::Node group;
        group.id = id("g", i);
        if (skinned)
            group.model = skinnedModel(rig);
        w.addNode(group);
    }
    return w.bytes();
}

// An entry e whose prefix url gives the records g0 to g<n - 1> of nestedSkinsBundle, with a child entry m
// below each whose url reads "skinned".
Load nestedSkinsLoad(unsigned int n, unsigned int joints, const Folder& folder, bool skinned)
{
    const std::string bundle = nestedSkinsBundle(n, joints, skinned);
    const std::string path = folder.write("skins.gpb", bundle);
    // The child is written once, inside e, but goes below each of the n nodes the prefix url
    // gives, so skinned is read n times from a text of fixed length.
    const std::string child = "    " + entry("m", "            url = " + path + "#skinned\n");
    const std::string text = "scene big\n{\n" + entry("e", "        url = " + path + "#g*\n" + child) + "}\n";
    // A prefix url puts the entry's id in place of the prefix, so g0 becomes e0, which is the node
    // to look for. The false leaves out the walk over the scene.
    return sceneFileLoad(folder, text, bundle.size(), "e0", false);
}

// The entry e of a prefix url over the skinned records of nestedSkinsBundle: n skeletons of one joint "j",
// each reached only through its g; a url reading "skinned" looks "j" up among them.
std::string skinnedRecordsEntry(const std::string& path)
{
    return entry("e", "        url = " + path + "#g*\n");
}

// The skinned records of nestedSkinsBundle and a main scene of top-level nodes named mainPrefix<i>, written; the
// scene file's text starts with e.
struct SkinnedRecordsFiles
{
    // The two bundles must be written before the text, which holds their paths. mainPrefix should
    // differ from the ids the callers give their own entries: p and x are used, beside e, m, a and
    // b.
    SkinnedRecordsFiles(unsigned int n, unsigned int joints, const char* mainPrefix, const Folder& folder)
    {
        const std::string skins = nestedSkinsBundle(n, joints, true);
        skinsPath = folder.write("skins.gpb", skins);
        const std::string main = plainNodes(ids(mainPrefix, n));
        mainPath = folder.write("main.gpb", main);
        bytes = skins.size() + main.size();
        text = "scene big\n{\n    path = " + mainPath + "\n" + skinnedRecordsEntry(skinsPath);
    }

    std::string skinsPath;
    std::string mainPath;
    // The size of the two bundles only; sceneFileLoad adds the scene text's own once the caller
    // has finished it.
    uint64_t bytes = 0;
    // The scene's brace is still open after e: callers append their entries and then the closing
    // brace. The order matters, as e must bring its skeletons in before the later urls look for
    // them.
    std::string text;
};

// A main scene of top-level p0 to p<n - 1>, then e, then entries naming p<n - 1> down to p0, each with a url
// below reading "skinned": each new skin leads into the first g's skeleton earlier than every skin before it.
Load skinsBeforeEarlierSkinsLoad(unsigned int n, unsigned int joints, const Folder& folder)
{
    SkinnedRecordsFiles files(n, joints, "p", folder);
    const std::string child = "    " + entry("m", "            url = " + files.skinsPath + "#skinned\n");
    // The index is tested and then lowered, so it runs from n - 1 to 0 and stops; a test for i >=
    // 0 would hold for ever on an unsigned number. With n = 3 the entries name p2, p1 and p0, the
    // opposite of their order in the main scene.
    for (unsigned int i = n; i-- > 0;)
        files.text += entry(id("p", i), child);
    return sceneFileLoad(folder, files.text + "}\n", files.bytes, "e0", false);
}

// After e, a url reading "holder" brings the skeleton "k"; an entry naming "k" has n child entries, each a url
// reading "skinned": each new skin hangs in a skeleton a skin leads into.
Load skinsInsideSkeletonLoad(unsigned int n, unsigned int joints, const Folder& folder)
{
    const std::string skins = nestedSkinsBundle(n, joints, true, true);
    const std::string skinsPath = folder.write("skins.gpb", skins);
    std::string body;
    for (unsigned int i = 0; i < n; ++i)
        body += "    " + entry(id("m", i), "            url = " + skinsPath + "#skinned\n");
    // The order of the three entries counts: e brings the n skeletons, h brings k through the
    // holder's skin, and only then is there a k in the scene for the third entry to name. That
    // entry has all n children, so the skins gather below one joint.
    const std::string text = "scene big\n{\n" + skinnedRecordsEntry(skinsPath) +
                             entry("h", "        url = " + skinsPath + "#holder\n") + entry("k", body) + "}\n";
    return sceneFileLoad(folder, text, skins.size(), "e0", false);
}

// After e, pairs of top-level entries: a url naming the main scene's x<i> by its path, which moves that node
// to the end, then a url reading "skinned".
Load skinsAfterMovesLoad(unsigned int n, unsigned int joints, const Folder& folder)
{
    SkinnedRecordsFiles files(n, joints, "x", folder);
    // A move comes before each url reading skinned, so whatever a load remembers about the order
    // of nodes has to hold up to a change every time. 250 pairs are 500 entries, and a<i> takes
    // x<i>, so no node is moved twice.
    for (unsigned int i = 0; i < n; ++i)
        files.text += entry(id("a", i), "        url = " + files.mainPath + "#" + id("x", i) + "\n") +
                      entry(id("b", i), "        url = " + files.skinsPath + "#skinned\n");
    return sceneFileLoad(folder, files.text + "}\n", files.bytes, "e0", false);
}

std::string animationFile()
{
    // The three lists must agree: keyCount is 3, so there are 3 times and, at three numbers for a
    // translation, 9 values. The keys are (0, 0, 0) at 0, (1, 2, 3) at 500 and (4, 5, 6) at 1,000
    // milliseconds.
    return "animation\n{\n    property = ANIMATE_TRANSLATE\n    keyCount = 3\n    keyTimes = 0 500 1000\n"
           "    keyValues = 0 0 0 1 2 3 4 5 6\n    curve = LINEAR\n}\n";
}

}

void addSceneFileShapes(std::vector<Shape>& shapes)
{
    const char* reader = "scene files";
    shapes.push_back({reader, "top-level node entries", "entries", 1000, Needs::GL, [](unsigned int n, const Folder& folder) {
                          std::string text = "scene big\n{\n";
                          // The entries have empty bodies and the scene has no bundle, so the time
                          // goes to reading the text and making n nodes. The ids are distinct; the
                          // last, n999 at 1,000 entries, is the one looked for.
                          for (unsigned int i = 0; i < n; ++i)
                              text += entry(id("n", i));
                          return sceneFileLoad(folder, text + "}\n", 0, id("n", n - 1));
                      }});
    shapes.push_back({reader, "child entries of one node entry", "entries", 1000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          std::string body;
                          for (unsigned int i = 0; i < n; ++i)
                              body += "    " + entry(id("c", i));
                          return sceneFileLoad(folder, "scene big\n{\n" + entry("parent", body) + "}\n", 0, id("c", n - 1));
                      }});
    // Property files nest at most 256 deep: the depth grows from 30 to 240 over the same 100 chains.
    shapes.push_back({reader, "nested node entries (100 chains)", "levels", 30, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          std::string text = "scene big\n{\n";
                          // The chain's number is part of the id, so no two nodes share one: the
                          // last of 30 levels is c99_29. The scene's own namespace takes one level
                          // as well, so 240 nested entries reach 241, within the limit.
                          for (unsigned int c = 0; c < 100; ++c)
                          {
                              for (unsigned int d = 0; d < n; ++d)
                                  text += "node c" + std::to_string(c) + "_" + std::to_string(d) + "\n{\n";
                              for (unsigned int d = 0; d < n; ++d)
                                  text += "}\n";
                          }
                          return sceneFileLoad(folder, text + "}\n", 0, "c99_" + std::to_string(n - 1));
                      }});
    shapes.push_back({reader, "top-level entries naming the ids of one entry's children", "entries", 1000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          std::string body;
                          for (unsigned int i = 0; i < n; ++i)
                              body += "    " + entry(id("a", i));
                          // The parent with its n children comes first, so each later top-level
                          // entry has an id that is already in the scene, but one level down. The
                          // translate gives those entries something to set.
                          std::string text = "scene big\n{\n" + entry("parent", body);
                          for (unsigned int i = 0; i < n; ++i)
                              text += entry(id("a", i), "        translate = 1, 0, 0\n");
                          return sceneFileLoad(folder, text + "}\n", 0, id("a", n - 1));
                      }});
    shapes.push_back({reader, "child entries of one entry naming the ids of earlier top-level entries", "entries", 1000,
                      Needs::GL, [](unsigned int n, const Folder& folder) {
                          std::string text = "scene big\n{\n";
                          std::string body;
                          // This is the previous shape turned round: the top-level a<i> are
                          // written first and the parent's children of the same ids last. One loop
                          // fills both strings, and body is added only after it so that the parent
                          // ends the scene.
                          for (unsigned int i = 0; i < n; ++i)
                          {
                              text += entry(id("a", i), "        translate = 1, 0, 0\n");
                              body += "    " + entry(id("a", i));
                          }
                          text += entry("parent", body);
                          return sceneFileLoad(folder, text + "}\n", 0, id("a", n - 1));
                      }});
    shapes.push_back({reader, "top-level entries each with a child entry of one id", "entries", 1000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          std::string text = "scene big\n{\n";
                          // The n children share the id c but have different parents. A search for
                          // c over the whole scene would find another parent's child, so each
                          // entry has to be matched below its own parent.
                          for (unsigned int i = 0; i < n; ++i)
                              text += entry(id("p", i), "    " + entry("c", "            translate = 1, 0, 0\n"));
                          return sceneFileLoad(folder, text + "}\n", 0, "c");
                      }});
    shapes.push_back({reader, "urls into one bundle", "urls", 500, Needs::GL, [](unsigned int n, const Folder& folder) {
                          const std::string bundle = plainNodes(ids("n", n));
                          const std::string path = folder.write("nodes.gpb", bundle);
                          std::string text = "scene big\n{\n";
                          // The node read as n<i> takes the entry's id e<i>, which is why the load
                          // looks for e<n - 1>. The bundle is one file, so n grows both its table
                          // of nodes and the number of urls looked up in it.
                          for (unsigned int i = 0; i < n; ++i)
                              text += entry(id("e", i), "        url = " + path + "#" + id("n", i) + "\n");
                          return sceneFileLoad(folder, text + "}\n", bundle.size(), id("e", n - 1));
                      }});
    shapes.push_back({reader, "prefix urls into one bundle", "urls", 500, Needs::GL, [](unsigned int n, const Folder& folder) {
                          const std::string bundle = plainNodes(ids("g", n, "_x"));
                          const std::string path = folder.write("nodes.gpb", bundle);
                          std::string text = "scene big\n{\n";
                          // Each prefix matches a single node, so n urls give n nodes. The entry's
                          // id replaces the prefix and the rest of the name stays: g7_x read
                          // through g7_* by e7 becomes e7x, hence the x on the id looked for.
                          for (unsigned int i = 0; i < n; ++i)
                              text += entry(id("e", i), "        url = " + path + "#" + id("g", i) + "_*\n");
                          return sceneFileLoad(folder, text + "}\n", bundle.size(), id("e", n - 1) + "x");
                      }});
    shapes.push_back({reader, "urls each into a bundle of its own", "urls", 500, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          const std::string bundle = plainNodes({"only"});
                          std::string text = "scene big\n{\n";
                          for (unsigned int i = 0; i < n; ++i)
                          {
                              // The bundles have the same contents but different file names, so
                              // each url opens a file not seen before in the load. That is also
                              // why the size of the one bundle counts n times.
                              const std::string path = folder.write(id("b", i) + ".gpb", bundle);
                              text += entry(id("e", i), "        url = " + path + "#only\n");
                          }
                          return sceneFileLoad(folder, text + "}\n", bundle.size() * n, id("e", n - 1));
                      }});
    for (const unsigned int joints : RIG_SIZES)
    {
        shapes.push_back({reader, "skinned nodes stitched from a bundle (" + rigsOf(joints) + ")", "urls",
                          overRigs(250, joints), Needs::GL, [joints](unsigned int n, const Folder& folder) {
                              BundleWriter w;
                              w.addMesh("m", smallMesh());
                              std::vector<BundleWriter::Node> nodes;
                              // Each model has a rig to itself, its joints' ids starting from
                              // j<i>, and the rig is put in the scene before the model skinned to
                              // it. The urls below name only the models; the joints are reached
                              // through their skins. joints is captured by value, as the loop's
                              // variable is gone when the load is built.
                              for (unsigned int i = 0; i < n; ++i)
                              {
                                  nodes.push_back(test::rigRecord(id("j", i), joints));
                                  BundleWriter::Node model;
                                  model.id = id("m", i);
                                  model.model = skinnedModel(test::rigJointIds(id("j", i), joints));
                                  nodes.push_back(model);
                              }
                              w.addScene("s", nodes, "", AMBIENT);
                              const std::string bundle = w.bytes();
                              const std::string path = folder.write("skins.gpb", bundle);
                              std::string text = "scene big\n{\n";
                              for (unsigned int i = 0; i < n; ++i)
                                  text += entry(id("e", i), "        url = " + path + "#" + id("m", i) + "\n");
                              return sceneFileLoad(folder, text + "}\n", bundle.size(), id("e", n - 1));
                          }});
        const std::string rigs = " (" + rigsOf(joints) + ")";
        // Below each node the prefix url gives, an exact url reads a model skinned to a rig the scene has by
        // then.
        shapes.push_back({reader, "nested urls into a bundle with skins below a prefix url" + rigs, "urls",
                          overRigs(250, joints), Needs::GL, [joints](unsigned int n, const Folder& folder) {
                              return nestedSkinsLoad(n, joints, folder, false);
                          }});
        // Each node the prefix url gives brings a rig of its own, which only its skin reaches, and each url
        // below looks the rig's joints up in the scene.
        shapes.push_back({reader, "nested urls into a bundle with skins below a prefix url of skinned records" + rigs,
                          "urls", overRigs(250, joints), Needs::GL, [joints](unsigned int n, const Folder& folder) {
                              return nestedSkinsLoad(n, joints, folder, true);
                          }});
        // Each url of the last three looks the rig's joints up among the n skeletons just after a change to
        // the tree: a new skin leading into the first of them before the skins noted for it, a new skin
        // hanging in another skeleton, a node moved.
        shapes.push_back({reader,
                          "urls reading a skinned model below main-scene entries in reverse order, after skinned "
                          "records" + rigs,
                          "urls", overRigs(250, joints), Needs::GL, [joints](unsigned int n, const Folder& folder) {
                              return skinsBeforeEarlierSkinsLoad(n, joints, folder);
                          }});
        shapes.push_back({reader, "urls reading a skinned model below a skeleton's entry, after skinned records" + rigs,
                          "urls", overRigs(250, joints), Needs::GL, [joints](unsigned int n, const Folder& folder) {
                              return skinsInsideSkeletonLoad(n, joints, folder);
                          }});
        shapes.push_back({reader,
                          "urls reading a skinned model after urls moving main-scene nodes, after skinned records" +
                              rigs,
                          "urls", overRigs(250, joints), Needs::GL, [joints](unsigned int n, const Folder& folder) {
                              return skinsAfterMovesLoad(n, joints, folder);
                          }});
    }
    shapes.push_back({reader, "prefix urls over the main scene", "entries", 1000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          // These urls have no file in front, so they are matched against the main
                          // scene that path brings in, not against a bundle named by the url. The
                          // naming is as before: g7_x becomes e7x.
                          const std::string bundle = plainNodes(ids("g", n, "_x"));
                          const std::string path = folder.write("main.gpb", bundle);
                          std::string text = "scene big\n{\n    path = " + path + "\n";
                          for (unsigned int i = 0; i < n; ++i)
                              text += entry(id("e", i), "        url = " + id("g", i) + "_*\n");
                          return sceneFileLoad(folder, text + "}\n", bundle.size(), id("e", n - 1) + "x");
                      }});
    // A prefix url's entry with a child entry, which has one of its own: the grandchild goes below each
    // child node once.
    shapes.push_back({reader, "an entry below each node of a child entry below a prefix url", "nodes", 1000,
                      Needs::GL, [](unsigned int n, const Folder& folder) {
                          const std::string bundle = plainNodes(ids("g", n, "_x"));
                          const std::string path = folder.write("main.gpb", bundle);
                          std::string text = "scene big\n{\n    path = " + path + "\n";
                          // The three entries are written once and give 3,000 nodes at n = 1,000:
                          // e<i>_x, a c below each and a d below each c. As the prefix is g alone,
                          // the _x stays, so g0_x becomes e0_x.
                          text += entry("e", "        url = g*\n    " + entry("c", "        " + entry("d")));
                          return sceneFileLoad(folder, text + "}\n", bundle.size(), "e0_x", false);
                      }});
    shapes.push_back({reader, "entries naming nodes of the main scene", "entries", 1000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          const std::string bundle = plainNodes(ids("n", n));
                          const std::string path = folder.write("main.gpb", bundle);
                          std::string text = "scene big\n{\n    path = " + path + "\n";
                          // The entries have no url: an id already in the main scene picks that
                          // node, and the translate is applied to it. Every entry therefore costs
                          // a lookup by id among the n nodes the bundle brought.
                          for (unsigned int i = 0; i < n; ++i)
                              text += entry(id("n", i), "        translate = 0, 1, 0\n");
                          return sceneFileLoad(folder, text + "}\n", bundle.size(), id("n", n - 1));
                      }});
    shapes.push_back({reader, "urls naming the main bundle's nodes by its path", "entries", 1000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          const std::string bundle = plainNodes(ids("n", n));
                          const std::string path = folder.write("main.gpb", bundle);
                          std::string text = "scene big\n{\n    path = " + path + "\n";
                          // The urls carry the same path as the scene's main bundle, so they name
                          // nodes the scene already has. Each is found under its old id n<i> and
                          // looked for afterwards as e<i>.
                          for (unsigned int i = 0; i < n; ++i)
                              text += entry(id("e", i), "        url = " + path + "#" + id("n", i) + "\n");
                          return sceneFileLoad(folder, text + "}\n", bundle.size(), id("e", n - 1));
                      }});
    // Each url names the next of 40 bundles in turn, more than a load keeps open.
    shapes.push_back({reader, "urls taking turns over 40 bundles", "urls", 1000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          const unsigned int bundles = 40;
                          std::vector<std::string> paths;
                          uint64_t bytes = 0;
                          for (unsigned int b = 0; b < bundles; ++b)
                          {
                              // The division rounds up so that every index used below exists:
                              // 1,000 urls need 25 nodes in each bundle, 1,001 need 26. Entry i
                              // takes node i / 40 of bundle i % 40, so entry 999 reads n24 of b39.
                              const std::string bundle = plainNodes(ids("n", (n + bundles - 1) / bundles));
                              bytes += bundle.size();
                              paths.push_back(folder.write(id("b", b) + ".gpb", bundle));
                          }
                          std::string text = "scene big\n{\n";
                          for (unsigned int i = 0; i < n; ++i)
                              text += entry(id("e", i),
                                            "        url = " + paths[i % bundles] + "#" + id("n", i / bundles) + "\n");
                          return sceneFileLoad(folder, text + "}\n", bytes, id("e", n - 1));
                      }});
    shapes.push_back({reader, "entries with a nested w, each followed by a top-level entry w", "pairs", 1000,
                      Needs::GL, [](unsigned int n, const Folder& folder) {
                          std::string text = "scene big\n{\n";
                          // The id w comes back 2 * n times, n times below a p<i> and n times at
                          // the top level. Each top-level w has to be told from the nested ones
                          // before it, while the distinct p<i> give the check an id found once.
                          for (unsigned int i = 0; i < n; ++i)
                              text += entry(id("p", i), "    " + entry("w")) +
                                      entry("w", "        translate = 1, 0, 0\n");
                          return sceneFileLoad(folder, text + "}\n", 0, id("p", n - 1));
                      }});
    shapes.push_back({reader, "models dressed from one material file", "entries", 500, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          const std::string bundle = nodesBundle(n, true);
                          const std::string path = folder.write("main.gpb", bundle);
                          // The n materials have the same contents under different ids, all in one
                          // file, so node n<i> needs material mat<i> looked up among n. The
                          // shaders are named by paths relative to the resource path, and are the
                          // same two for all.
                          std::string materials;
                          for (unsigned int i = 0; i < n; ++i)
                              materials += "material " + id("mat", i) +
                                           "\n{\n    u_worldViewProjectionMatrix = WORLD_VIEW_PROJECTION_MATRIX\n"
                                           "    u_diffuseColor = 1, 0, 0, 1\n    technique\n    {\n        pass\n"
                                           "        {\n            vertexShader = res/shaders/colored.vert\n"
                                           "            fragmentShader = res/shaders/colored.frag\n        }\n    }\n}\n";
                          const std::string materialPath = folder.write("models.material", materials);
                          std::string text = "scene big\n{\n    path = " + path + "\n";
                          for (unsigned int i = 0; i < n; ++i)
                              text += entry(id("n", i), "        material = " + materialPath + "#" + id("mat", i) + "\n");
                          return sceneFileLoad(folder, text + "}\n", bundle.size() + materials.size(), id("n", n - 1));
                      }});
    shapes.push_back({reader, "tags of one entry", "tags", 10000, Needs::GL, [](unsigned int n, const Folder& folder) {
                          // The scene has a single node, so n grows only its tags block. Names and
                          // values both carry the number, so no tag replaces an earlier one and no
                          // two values are the same.
                          std::string body = "        tags\n        {\n";
                          for (unsigned int i = 0; i < n; ++i)
                              body += "            " + id("tag", i) + " = " + id("value", i) + "\n";
                          body += "        }\n";
                          return sceneFileLoad(folder, "scene big\n{\n" + entry("tagged", body) + "}\n", 0, "tagged");
                      }});
    shapes.push_back({reader, "entries with an inline light each", "entries", 500, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          std::string text = "scene big\n{\n";
                          // The light is written out in the entry instead of being read from
                          // another file, so no other bytes are counted. The settings are equal
                          // throughout; n changes only how many nodes and lights are made.
                          for (unsigned int i = 0; i < n; ++i)
                              text += entry(id("n", i), "        light\n        {\n            type = POINT\n"
                                                        "            color = 1, 1, 1\n            range = 10\n        }\n");
                          return sceneFileLoad(folder, text + "}\n", 0, id("n", n - 1));
                      }});
    shapes.push_back({reader, "animations of the animations namespace", "animations", 1000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          const std::string animation = animationFile();
                          const std::string path = folder.write("move.animation", animation);
                          std::string text = "scene big\n{\n";
                          // The targets are written as plain nodes ahead of the animations block,
                          // and animation a<i> names node n<i>. All n urls read the same file, so
                          // its bytes count once, while the load applies it to n different
                          // targets.
                          for (unsigned int i = 0; i < n; ++i)
                              text += entry(id("n", i));
                          text += "    animations\n    {\n";
                          for (unsigned int i = 0; i < n; ++i)
                              text += "        animation " + id("a", i) + "\n        {\n            url = " + path +
                                      "\n            target = " + id("n", i) + "\n        }\n";
                          return sceneFileLoad(folder, text + "    }\n}\n", animation.size(), id("n", n - 1));
                      }});
    for (const unsigned int joints : RIG_SIZES)
    {
        // Built once for each rig size and captured by value, so every load of the shape works on
        // a copy that outlives this loop.
        const SharedSkeletons rigs(joints);
        shapes.push_back({reader, "a scene file over nested shared skeletons (" + rigs.name() + ")", "levels", 3,
                          Needs::GL, [rigs](unsigned int n, const Folder& folder) {
                              // n is the number of nested levels, not of entries: the scene file
                              // has one entry whatever n is, and the work grows inside the bundle
                              // it names. That entry names the node lastTop gives and sets a
                              // translate on it, and the same id is then looked for without a
                              // walk.
                              const std::string bundle = rigs.bundle(n);
                              const std::string path = folder.write("rig.gpb", bundle);
                              const std::string top = rigs.lastTop();
                              return sceneFileLoad(folder,
                                                   "scene rig\n{\n    path = " + path + "\n" +
                                                       entry(top, "        translate = 1, 0, 0\n") + "}\n",
                                                   bundle.size(), top, false);
                          }});
    }
}

}
}
