#version 120
// The new frame, to be blended into the running sum of the previous ones: the pass mixes by
// source alpha, so the sum keeps the blur's share of itself.
uniform sampler2D current;
uniform float blur;
// Fixed-function vertex stage: the quad coordinates arrive in texture unit 0.
#define uv gl_TexCoord[0].xy
void main()
{
    gl_FragColor = vec4(texture2D(current, uv).rgb, 1.0 - blur);
}
