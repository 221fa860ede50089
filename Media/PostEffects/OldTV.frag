#version 120
// An old television: grey picture, rolling bright band, grain and dark corners.
uniform sampler2D scene;
uniform float time;
// Fixed-function vertex stage: the quad coordinates arrive in texture unit 0.
#define uv gl_TexCoord[0].xy
float noise(vec2 point) { return fract(sin(dot(point, vec2(12.9898, 78.233))) * 43758.5453); }
void main()
{
    float grey = dot(texture2D(scene, uv).rgb, vec3(0.299, 0.587, 0.114));
    float band = 0.08 * smoothstep(0.05, 0.0, abs(fract(uv.y - time * 0.25) - 0.5));
    float grain = (noise(uv * 500.0 + time) - 0.5) * 0.15;
    float vignette = 1.0 - 1.2 * dot(uv - 0.5, uv - 0.5);
    gl_FragColor = vec4(vec3(grey + band + grain) * vignette, 1.0);
}
