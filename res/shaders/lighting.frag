// One directional light and the scene's ambient colour, for the model
// shaders compiled with LIGHTING. Lights are not bound to materials by the
// engine: the material gives the light's direction (the way it shines, in
// world space) and colour as uniforms.
#if defined(LIGHTING)
uniform vec3 u_ambientColor;
uniform vec3 u_lightDirection;
uniform vec3 u_lightColor;

varying vec3 v_normal;

vec3 lighting()
{
    float diffuse = max(dot(normalize(v_normal), -normalize(u_lightDirection)), 0.0);
    return u_ambientColor + u_lightColor * diffuse;
}
#endif
