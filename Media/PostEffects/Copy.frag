#version 120
uniform sampler2D source;
// Fixed-function vertex stage: the quad coordinates arrive in texture unit 0.
#define uv gl_TexCoord[0].xy
void main()
{
    gl_FragColor = texture2D(source, uv);
}
