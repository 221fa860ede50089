#version 120
// Every other screen row darker, as on a cathode-ray screen: the pass multiplies the picture
// beneath by this colour, and the rows left as they are draw nothing.
void main()
{
    if (mod(floor(gl_FragCoord.y), 2.0) >= 1.0)
        discard;
    gl_FragColor = vec4(0.6, 0.6, 0.6, 1.0);
}
