// Models in one colour. Defines: LIGHTING (needs a_normal), VERTEX_COLOR (needs a_color),
// SKINNING with SKINNING_JOINT_COUNT (needs a_blendWeights and a_blendIndices);
// AMBIENT_TINT (colored.frag only: u_ambientColor and u_ambientReference).
attribute vec4 a_position;
#if defined(LIGHTING)
attribute vec3 a_normal;
varying vec3 v_normal;
#if !defined(SKINNING)
uniform mat4 u_inverseTransposeWorldMatrix;
#endif
#endif
#if defined(VERTEX_COLOR)
attribute vec4 a_color;
varying vec4 v_color;
#endif

#if defined(SKINNING)
#include "skinning.vert"
// Skinned positions are in world space already.
uniform mat4 u_viewProjectionMatrix;
#else
uniform mat4 u_worldViewProjectionMatrix;
#endif

void main()
{
#if defined(SKINNING)
    blendJoints();
    gl_Position = u_viewProjectionMatrix * skinPosition(a_position);
#else
    gl_Position = u_worldViewProjectionMatrix * a_position;
#endif
#if defined(LIGHTING) && defined(SKINNING)
    v_normal = skinDirection(a_normal);
#elif defined(LIGHTING)
    v_normal = (u_inverseTransposeWorldMatrix * vec4(a_normal, 0.0)).xyz;
#endif
#if defined(VERTEX_COLOR)
    v_color = a_color;
#endif
}
