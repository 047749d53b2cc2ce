#ifdef GL_ES
precision mediump float;
#endif

// Terrain patches: up to 8 texture layers from the patch's sampler slots.
// Layer 0 covers everything; each later layer lies over the ones below
// through one channel of its blend map, or covers them all without one.
// Defines: LAYER_COUNT, SAMPLER_COUNT, TEXTURE_INDEX_i and TEXTURE_REPEAT_i
// (its slot, and how often it repeats across the terrain), BLEND_INDEX_i
// (the blend map's slot, -1 for none) and BLEND_CHANNEL_i (0 red to 3
// alpha); NORMAL_MAP (terrain-space normals in red, green and blue from
// u_normalMap); DEBUG_PATCHES (a tint from the patch's row and column).
#if !defined(LAYER_COUNT)
#define LAYER_COUNT 0
#endif
#if !defined(SAMPLER_COUNT)
#define SAMPLER_COUNT 0
#endif

uniform vec3 u_ambientColor;
uniform vec3 u_lightDirection;
uniform vec3 u_lightColor;
#if SAMPLER_COUNT > 0
uniform sampler2D u_surfaceLayerMaps[SAMPLER_COUNT];
#endif
#if defined(NORMAL_MAP)
uniform sampler2D u_normalMap;
uniform mat4 u_inverseTransposeWorldMatrix;
#else
varying vec3 v_normal;
#endif
#if defined(DEBUG_PATCHES)
uniform float u_row;
uniform float u_column;
#endif

varying vec2 v_texCoord;

#define LAYER_TEXTURE(slot, repeat) texture2D(u_surfaceLayerMaps[slot], v_texCoord * (repeat))
#define BLEND_WEIGHT(slot, channel) texture2D(u_surfaceLayerMaps[slot], v_texCoord)[channel]

void main()
{
#if LAYER_COUNT > 0
    vec4 color = LAYER_TEXTURE(TEXTURE_INDEX_0, TEXTURE_REPEAT_0);
#else
    vec4 color = vec4(1.0);
#endif
#if LAYER_COUNT > 1
#if BLEND_INDEX_1 >= 0
    color = mix(color, LAYER_TEXTURE(TEXTURE_INDEX_1, TEXTURE_REPEAT_1), BLEND_WEIGHT(BLEND_INDEX_1, BLEND_CHANNEL_1));
#else
    color = LAYER_TEXTURE(TEXTURE_INDEX_1, TEXTURE_REPEAT_1);
#endif
#endif
#if LAYER_COUNT > 2
#if BLEND_INDEX_2 >= 0
    color = mix(color, LAYER_TEXTURE(TEXTURE_INDEX_2, TEXTURE_REPEAT_2), BLEND_WEIGHT(BLEND_INDEX_2, BLEND_CHANNEL_2));
#else
    color = LAYER_TEXTURE(TEXTURE_INDEX_2, TEXTURE_REPEAT_2);
#endif
#endif
#if LAYER_COUNT > 3
#if BLEND_INDEX_3 >= 0
    color = mix(color, LAYER_TEXTURE(TEXTURE_INDEX_3, TEXTURE_REPEAT_3), BLEND_WEIGHT(BLEND_INDEX_3, BLEND_CHANNEL_3));
#else
    color = LAYER_TEXTURE(TEXTURE_INDEX_3, TEXTURE_REPEAT_3);
#endif
#endif
#if LAYER_COUNT > 4
#if BLEND_INDEX_4 >= 0
    color = mix(color, LAYER_TEXTURE(TEXTURE_INDEX_4, TEXTURE_REPEAT_4), BLEND_WEIGHT(BLEND_INDEX_4, BLEND_CHANNEL_4));
#else
    color = LAYER_TEXTURE(TEXTURE_INDEX_4, TEXTURE_REPEAT_4);
#endif
#endif
#if LAYER_COUNT > 5
#if BLEND_INDEX_5 >= 0
    color = mix(color, LAYER_TEXTURE(TEXTURE_INDEX_5, TEXTURE_REPEAT_5), BLEND_WEIGHT(BLEND_INDEX_5, BLEND_CHANNEL_5));
#else
    color = LAYER_TEXTURE(TEXTURE_INDEX_5, TEXTURE_REPEAT_5);
#endif
#endif
#if LAYER_COUNT > 6
#if BLEND_INDEX_6 >= 0
    color = mix(color, LAYER_TEXTURE(TEXTURE_INDEX_6, TEXTURE_REPEAT_6), BLEND_WEIGHT(BLEND_INDEX_6, BLEND_CHANNEL_6));
#else
    color = LAYER_TEXTURE(TEXTURE_INDEX_6, TEXTURE_REPEAT_6);
#endif
#endif
#if LAYER_COUNT > 7
#if BLEND_INDEX_7 >= 0
    color = mix(color, LAYER_TEXTURE(TEXTURE_INDEX_7, TEXTURE_REPEAT_7), BLEND_WEIGHT(BLEND_INDEX_7, BLEND_CHANNEL_7));
#else
    color = LAYER_TEXTURE(TEXTURE_INDEX_7, TEXTURE_REPEAT_7);
#endif
#endif

#if defined(NORMAL_MAP)
    vec3 normal = (u_inverseTransposeWorldMatrix * vec4(texture2D(u_normalMap, v_texCoord).xyz * 2.0 - 1.0, 0.0)).xyz;
#else
    vec3 normal = v_normal;
#endif
    float diffuse = max(dot(normalize(normal), -normalize(u_lightDirection)), 0.0);
    color.rgb *= u_ambientColor + u_lightColor * diffuse;

#if defined(DEBUG_PATCHES)
    // Neighbouring patches differ in red (by column) or in green (by row).
    color.rgb = mix(color.rgb, vec3(mod(u_column, 2.0), mod(u_row, 2.0), 0.5), 0.5);
#endif
    gl_FragColor = color;
}
