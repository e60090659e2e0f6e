#version 440
// Y in one texture, U and V interleaved in a second (two channels; the colour matrix puts them in order).

layout(location = 0) in vec2 texCoord;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 matrix;
    mat4 colorMatrix;
    float opacity;
};

layout(binding = 1) uniform sampler2D plane1;
layout(binding = 2) uniform sampler2D plane2;

void main()
{
    vec2 uv = texture(plane2, texCoord).rg;
    fragColor = colorMatrix * vec4(texture(plane1, texCoord).r, uv, 1.0) * opacity;
}
