#version 440
// A picture already in colour (premultiplied).

layout(location = 0) in vec2 texCoord;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 matrix;
    mat4 colorMatrix;
    float opacity;
};

layout(binding = 1) uniform sampler2D plane1;

void main()
{
    fragColor = texture(plane1, texCoord) * opacity;
}
