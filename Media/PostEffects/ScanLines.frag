#version 120
// Every other screen row darker, as on a cathode-ray screen.
uniform sampler2D scene;
// Fixed-function vertex stage: the quad coordinates arrive in texture unit 0.
#define uv gl_TexCoord[0].xy
void main()
{
    vec4 colour = texture2D(scene, uv);
    float row = mod(floor(gl_FragCoord.y), 2.0);
    gl_FragColor = vec4(colour.rgb * (row < 1.0 ? 0.6 : 1.0), colour.a);
}
