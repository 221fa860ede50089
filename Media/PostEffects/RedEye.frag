#version 120
// Everything seen through red: brightness kept, colour pushed to red, edges darkened.
uniform sampler2D scene;
// Fixed-function vertex stage: the quad coordinates arrive in texture unit 0.
#define uv gl_TexCoord[0].xy
void main()
{
    vec3 colour = texture2D(scene, uv).rgb;
    float brightness = dot(colour, vec3(0.299, 0.587, 0.114));
    float vignette = 1.0 - 0.6 * dot(uv - 0.5, uv - 0.5);
    gl_FragColor = vec4(vec3(0.35 + brightness, brightness * 0.25, brightness * 0.2) * vignette, 1.0);
}
