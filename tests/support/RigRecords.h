#ifndef GAMEPLAY_TEST_RIGRECORDS_H_
#define GAMEPLAY_TEST_RIGRECORDS_H_

// Character rigs as bundle records, for the tests and the scaling benchmark:
// the readers' costs must not change their order when a skeleton of one joint
// becomes one of a couple of hundred.

#include "BundleWriter.h"

#include <string>
#include <vector>

namespace gameplay
{
namespace test
{

/**
 * The ids of a rig of count joints: top, then top-1 to top-<count - 1>.
 */
inline std::vector<std::string> rigJointIds(const std::string& top, unsigned int count)
{
    std::vector<std::string> ids;
    for (unsigned int k = 0; k < count; ++k)
        ids.push_back(k == 0 ? top : top + "-" + std::to_string(k));
    return ids;
}

/**
 * The joint record top holding a rig of count joints (rigJointIds): joint k
 * below joint (k - 1) / 2, so a rig of 200 is 8 levels deep, as a body's
 * limbs and fingers are a few levels below its hips.
 */
inline BundleWriter::Node rigRecord(const std::string& top, unsigned int count)
{
    const std::vector<std::string> ids = rigJointIds(top, count);
    std::vector<BundleWriter::Node> joints(count);
    for (unsigned int k = 0; k < count; ++k)
    {
        joints[k].id = ids[k];
        joints[k].type = BundleWriter::JOINT;
    }
    // Children are copied into their parents from the last up, each after its own children.
    for (unsigned int k = count; k-- > 1;)
        joints[(k - 1) / 2].children.insert(joints[(k - 1) / 2].children.begin(), joints[k]);
    return joints.empty() ? BundleWriter::Node() : joints[0];
}

/** Each id written "#id", as a skin names its joints. */
inline std::vector<std::string> jointReferences(const std::vector<std::string>& ids)
{
    std::vector<std::string> references;
    for (const std::string& id : ids)
        references.push_back("#" + id);
    return references;
}

}
}

#endif
