#version 440
// Y, U and V each in a texture of their own (one channel each).

layout(location = 0) in vec2 texCoord;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 matrix;
    mat4 colorMatrix;
    float opacity;
};

layout(binding = 1) uniform sampler2D plane1;
layout(binding = 2) uniform sampler2D plane2;
layout(binding = 3) uniform sampler2D plane3;

void main()
{
    vec4 yuv = vec4(texture(plane1, texCoord).r, texture(plane2, texCoord).r, texture(plane3, texCoord).r, 1.0);
    fragColor = colorMatrix * yuv * opacity;
}
