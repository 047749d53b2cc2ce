#ifdef GL_ES
precision mediump float;
#endif

// The texture tinted by the vertex colour.
uniform sampler2D u_texture;

varying vec2 v_texCoord;
varying vec4 v_color;

void main()
{
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
