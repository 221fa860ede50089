#version 120
// One direction of the glow's separable blur (nine taps, Gaussian weights).
uniform sampler2D source;
uniform vec4 texelSize; // 1/width, 1/height of the source
uniform vec2 axis;      // (1, 0) horizontal, (0, 1) vertical
// Fixed-function vertex stage: the quad coordinates arrive in texture unit 0.
#define uv gl_TexCoord[0].xy
void main()
{
    vec2 direction = axis * texelSize.xy;
    float weights[5] = float[5](0.227027, 0.194595, 0.121622, 0.054054, 0.016216);
    vec4 sum = texture2D(source, uv) * weights[0];
    for (int i = 1; i < 5; ++i)
    {
        sum += texture2D(source, uv + direction * float(i) * 1.5) * weights[i];
        sum += texture2D(source, uv - direction * float(i) * 1.5) * weights[i];
    }
    gl_FragColor = sum;
}
