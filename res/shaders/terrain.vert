// Terrain patches (terrain.frag has the layers). Without NORMAL_MAP the
// normal comes with each vertex; with it, from the normal map per fragment.
attribute vec4 a_position;
attribute vec2 a_texCoord;
#if !defined(NORMAL_MAP)
attribute vec3 a_normal;
uniform mat4 u_inverseTransposeWorldMatrix;
varying vec3 v_normal;
#endif

uniform mat4 u_worldViewProjectionMatrix;

// Spans the whole terrain from 0 to 1.
varying vec2 v_texCoord;

void main()
{
    gl_Position = u_worldViewProjectionMatrix * a_position;
    v_texCoord = a_texCoord;
#if !defined(NORMAL_MAP)
    v_normal = (u_inverseTransposeWorldMatrix * vec4(a_normal, 0.0)).xyz;
#endif
}
