// Skinning for the model shaders compiled with SKINNING. The matrix palette
// (MATRIX_PALETTE) holds three rows per joint: the joint's world matrix
// times its inverse bind pose times the skin's bind shape, so a skinned
// position comes out in world space. SKINNING_JOINT_COUNT sizes the palette;
// joint indices past it are clamped to the last joint.
//
// Up to four joints move a vertex (a_blendIndices, a_blendWeights). The
// weights add up to 1, so the fourth is what the first three leave: a mesh
// may give fewer than four, the missing ones reading as 0.
#if defined(SKINNING)
#if !defined(SKINNING_JOINT_COUNT)
#error SKINNING needs SKINNING_JOINT_COUNT, the number of joints the palette holds.
#endif
attribute vec4 a_blendWeights;
attribute vec4 a_blendIndices;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];

// The three rows of the blended joint matrix of this vertex.
vec4 skinRow0;
vec4 skinRow1;
vec4 skinRow2;

void addJoint(float index, float weight)
{
    int row = int(clamp(index, 0.0, float(SKINNING_JOINT_COUNT - 1)) + 0.5) * 3;
    skinRow0 += u_matrixPalette[row] * weight;
    skinRow1 += u_matrixPalette[row + 1] * weight;
    skinRow2 += u_matrixPalette[row + 2] * weight;
}

void blendJoints()
{
    skinRow0 = vec4(0.0);
    skinRow1 = vec4(0.0);
    skinRow2 = vec4(0.0);
    addJoint(a_blendIndices.x, a_blendWeights.x);
    addJoint(a_blendIndices.y, a_blendWeights.y);
    addJoint(a_blendIndices.z, a_blendWeights.z);
    addJoint(a_blendIndices.w, 1.0 - a_blendWeights.x - a_blendWeights.y - a_blendWeights.z);
}

vec4 skinPosition(vec4 position)
{
    return vec4(dot(skinRow0, position), dot(skinRow1, position), dot(skinRow2, position), position.w);
}

vec3 skinDirection(vec3 direction)
{
    vec4 d = vec4(direction, 0.0);
    return vec3(dot(skinRow0, d), dot(skinRow1, d), dot(skinRow2, d));
}
#endif
