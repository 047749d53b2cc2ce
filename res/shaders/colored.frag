#ifdef GL_ES
precision mediump float;
#endif

// u_diffuseColor, times the vertex colour with VERTEX_COLOR, lit with LIGHTING.
uniform vec4 u_diffuseColor;
#if defined(VERTEX_COLOR)
varying vec4 v_color;
#endif

#include "lighting.frag"

void main()
{
    vec4 color = u_diffuseColor;
#if defined(VERTEX_COLOR)
    color *= v_color;
#endif
#if defined(LIGHTING)
    color.rgb *= lighting();
#endif
    gl_FragColor = color;
}
