#ifdef GL_ES
precision mediump float;
#endif

// u_diffuseTexture, times the vertex colour with VERTEX_COLOR, lit with LIGHTING.
uniform sampler2D u_diffuseTexture;
#if defined(VERTEX_COLOR)
varying vec4 v_color;
#endif

varying vec2 v_texCoord;

#include "lighting.frag"

void main()
{
    vec4 color = texture2D(u_diffuseTexture, v_texCoord);
#if defined(VERTEX_COLOR)
    color *= v_color;
#endif
#if defined(LIGHTING)
    color.rgb *= lighting();
#endif
    gl_FragColor = color;
}
