#version 120
// The picture as a mosaic of small tiles with dark joints.
uniform sampler2D scene;
uniform vec4 viewportSize; // width, height, 1/width, 1/height
// Fixed-function vertex stage: the quad coordinates arrive in texture unit 0.
#define uv gl_TexCoord[0].xy
void main()
{
    const float tilePixels = 8.0;
    vec2 pixel = uv * viewportSize.xy;
    vec2 tile = floor(pixel / tilePixels);
    vec2 centre = (tile + 0.5) * tilePixels * viewportSize.zw;
    vec2 inside = fract(pixel / tilePixels);
    float joint = (inside.x < 0.12 || inside.y < 0.12) ? 0.55 : 1.0;
    gl_FragColor = vec4(texture2D(scene, centre).rgb * joint, 1.0);
}
