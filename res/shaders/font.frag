#ifdef GL_ES
#ifdef DISTANCE_FIELD
#extension GL_OES_standard_derivatives : enable
#endif
precision mediump float;
#endif

// Glyph textures are GL_ALPHA: the coverage (or, for distance fields, the
// distance to the outline, 0.5 on it) is in the alpha channel.
uniform sampler2D u_texture;

#ifdef DISTANCE_FIELD
// Widens the edge ramp inside (x) and outside (y) the outline, in multiples of one pixel's change.
uniform vec2 u_cutoff;
#endif

varying vec2 v_texCoord;
varying vec4 v_color;

void main()
{
    float alpha = texture2D(u_texture, v_texCoord).a;
#ifdef DISTANCE_FIELD
    float ramp = max(fwidth(alpha), 0.0001);
    alpha = smoothstep(0.5 - ramp * u_cutoff.x, 0.5 + ramp * u_cutoff.y, alpha);
#endif
    gl_FragColor = vec4(v_color.rgb, v_color.a * alpha);
}
