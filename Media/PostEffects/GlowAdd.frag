#version 120
// The glow, strengthened, to be added over the scene (the pass blends additively; alpha 0 leaves
// the scene's alpha as it is).
uniform sampler2D glow;
uniform float strength;
// Fixed-function vertex stage: the quad coordinates arrive in texture unit 0.
#define uv gl_TexCoord[0].xy
void main()
{
    gl_FragColor = vec4(texture2D(glow, uv).rgb * strength, 0.0);
}
