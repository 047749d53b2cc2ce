#ifdef GL_ES
precision mediump float;
#endif

// u_diffuseColor, times the vertex colour with VERTEX_COLOR, lit with LIGHTING,
// tinted by the scene's ambient colour with AMBIENT_TINT.
uniform vec4 u_diffuseColor;
#if defined(VERTEX_COLOR)
varying vec4 v_color;
#endif

#include "lighting.frag"

#if defined(AMBIENT_TINT)
// The model takes on the scene's ambient colour, relative to the ambient
// that leaves its own colour unchanged: one sky tinted for each level.
#if !defined(LIGHTING)
uniform vec3 u_ambientColor;
#endif
uniform float u_ambientReference;
#endif

void main()
{
    vec4 color = u_diffuseColor;
#if defined(VERTEX_COLOR)
    color *= v_color;
#endif
#if defined(LIGHTING)
    color.rgb *= lighting();
#endif
#if defined(AMBIENT_TINT)
    color.rgb *= u_ambientColor / u_ambientReference;
#endif
    gl_FragColor = color;
}
