#include "scene/RecentBundles.h"
#include "scene/Bundle.h"
#include "scene/Node.h"

#include "BundleWriter.h"
#include "LogCapture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using gameplay::Bundle;
using gameplay::BundleWriter;
using gameplay::Node;
using gameplay::RecentBundles;
using gameplay::test::TempDir;

namespace
{

// Node records of these ids, in this order, each translated along x by its place plus one.
std::string nodeRecords(const std::vector<std::string>& ids)
{
    BundleWriter w;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        BundleWriter::Node node;
        node.id = ids[i];
        node.transform[12] = static_cast<float>(i + 1);
        w.addNode(node);
    }
    return w.bytes();
}

// A bundle whose file was closed while others were read, and written again since, is read afresh when it is
// used again: its records as a full read finds them, even where the file kept its size, its header and the
// entry of the id asked for.
TEST(RecentBundlesTest, ABundleWrittenAgainWhileItsFileWasClosedIsReadAfresh)
{
    struct Row
    {
        const char* what;
        std::vector<std::string> after;
        // The x of the node "q" read after.
        float x;
    };
    const Row rows[] = {
        {"the file as it was", {"p", "q"}, 2.0f},
        {"an earlier entry given the id q, over p's record", {"q", "q"}, 1.0f},
        {"the records the other way round", {"q", "p"}, 1.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        gameplay::test::LogCapture log;
        TempDir files;
        const std::string first = files.write("first.gpb", nodeRecords({"p", "q"}));
        const std::string other = files.write("other.gpb", nodeRecords({"r"}));
        RecentBundles bundles(1);
        ASSERT_NE(bundles.open(first), nullptr);
        // Closes the first one's file, keeping its table.
        ASSERT_NE(bundles.open(other), nullptr);
        files.rewrite("first.gpb", nodeRecords(row.after));
        Bundle* bundle = bundles.open(first);
        ASSERT_NE(bundle, nullptr) << log.text();
        Node* q = bundle->loadNode("q");
        ASSERT_NE(q, nullptr) << log.text();
        EXPECT_EQ(q->getTranslationX(), row.x);
        q->release();
        EXPECT_TRUE(log.errors().empty()) << log.text();
    }
}

}
