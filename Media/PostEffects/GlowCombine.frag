#version 120
// The scene with its glow added on top.
uniform sampler2D scene;
uniform sampler2D glow;
uniform float strength;
// Fixed-function vertex stage: the quad coordinates arrive in texture unit 0.
#define uv gl_TexCoord[0].xy
void main()
{
    vec4 colour = texture2D(scene, uv);
    gl_FragColor = vec4(colour.rgb + texture2D(glow, uv).rgb * strength, colour.a);
}
