#version 120
// Blends the new frame into the running sum of the previous ones.
uniform sampler2D current;
uniform sampler2D previous;
uniform float blur;
// Fixed-function vertex stage: the quad coordinates arrive in texture unit 0.
#define uv gl_TexCoord[0].xy
void main()
{
    gl_FragColor = mix(texture2D(current, uv), texture2D(previous, uv), blur);
}
