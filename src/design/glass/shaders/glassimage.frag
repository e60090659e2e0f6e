#version 440
// A texture cut to a rounded rectangle: the blurred backdrop of a glass surface, its content when
// that must be clipped to the corners, or a picture with rounded corners.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 uvMap;   // texture coordinate = item coordinate (0..1) * uvMap.xy + uvMap.zw
    vec2 size;    // item size, logical pixels
    float radius;
    float aa;     // one device pixel in logical pixels: the width of the edge's antialiasing
    float fitted; // 1: nothing is drawn where the texture coordinate leaves 0..1 (a picture fitted
                  // inside the box); 0 (unset): the texture's edge is drawn on
};
layout(binding = 1) uniform sampler2D src;

float roundedBox(vec2 p, vec2 halfSize, float r)
{
    vec2 q = abs(p) - halfSize + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main()
{
    vec2 p = qt_TexCoord0 * size;
    float r = min(radius, 0.5 * min(size.x, size.y));
    float d = roundedBox(p - 0.5 * size, 0.5 * size, r);
    float coverage = clamp(0.5 - d / aa, 0.0, 1.0);
    vec2 uv = qt_TexCoord0 * uvMap.xy + uvMap.zw;
    if (fitted > 0.5 && (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))))
        coverage = 0.0;
    fragColor = texture(src, uv) * (coverage * qt_Opacity);
}
