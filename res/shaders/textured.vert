// Textured models. Defines: LIGHTING (needs a_normal), VERTEX_COLOR (needs a_color).
attribute vec4 a_position;
attribute vec2 a_texCoord;
#if defined(LIGHTING)
attribute vec3 a_normal;
uniform mat4 u_inverseTransposeWorldMatrix;
varying vec3 v_normal;
#endif
#if defined(VERTEX_COLOR)
attribute vec4 a_color;
varying vec4 v_color;
#endif

uniform mat4 u_worldViewProjectionMatrix;

varying vec2 v_texCoord;

void main()
{
    gl_Position = u_worldViewProjectionMatrix * a_position;
    v_texCoord = a_texCoord;
#if defined(LIGHTING)
    v_normal = (u_inverseTransposeWorldMatrix * vec4(a_normal, 0.0)).xyz;
#endif
#if defined(VERTEX_COLOR)
    v_color = a_color;
#endif
}
