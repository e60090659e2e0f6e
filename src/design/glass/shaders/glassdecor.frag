#version 440
// Everything of a glass surface but its blur, inside its rounded box: the shadow (showing through the
// translucent fill as a darkening towards the bottom), the diagonal gradient fill and the 1 px border.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 size;         // logical pixels
    float radius;
    float aa;          // one device pixel in logical pixels
    float fill;        // multiplies the gradient's opacities
    float stops;       // 2 or 3 gradient colours, spread evenly from top-left to bottom-right
    vec4 c0;           // gradient colours and the others: straight (not premultiplied) RGBA
    vec4 c1;
    vec4 c2;
    vec4 border;
    vec4 shadow;       // alpha 0: no shadow
    float shadowSigma;
    float shadowOffset;
};

float roundedBox(vec2 p, vec2 halfSize, float r)
{
    vec2 q = abs(p) - halfSize + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

float erfApprox(float x)
{
    // Winitzki's approximation, within 1e-3: plenty for 8 bits.
    float x2 = x * x;
    float a = 0.147;
    float t = x2 * (1.27324 + a * x2) / (1.0 + a * x2);
    return sign(x) * sqrt(1.0 - exp(-t));
}

// One axis of a Gaussian-blurred box [lo, hi]; 1 more than 3 sigma inside both edges, where the
// error functions would only round to 1 at some cost.
float blurredSpan(float p, float lo, float hi, float sigma)
{
    float reach = 3.0 * sigma;
    if (p > lo + reach && p < hi - reach)
        return 1.0;
    float k = 1.0 / (sqrt(2.0) * sigma);
    return 0.5 * (erfApprox((p - lo) * k) - erfApprox((p - hi) * k));
}

// Coverage of a Gaussian-blurred rectangle [lo, hi]: exact for the box, corners treated as square.
float blurredRect(vec2 p, vec2 lo, vec2 hi, float sigma)
{
    return blurredSpan(p.x, lo.x, hi.x, sigma) * blurredSpan(p.y, lo.y, hi.y, sigma);
}

vec4 premultiplied(vec4 c)
{
    return vec4(c.rgb * c.a, c.a);
}

vec4 over(vec4 top, vec4 below)
{
    return top + below * (1.0 - top.a);
}

void main()
{
    vec2 p = qt_TexCoord0 * size;
    float r = min(radius, 0.5 * min(size.x, size.y));
    float d = roundedBox(p - 0.5 * size, 0.5 * size, r);
    float inside = clamp(0.5 - d / aa, 0.0, 1.0);
    float innerEdge = clamp(0.5 - (d + 1.0) / aa, 0.0, 1.0);

    vec4 colour = vec4(0.0);
    if (shadow.a > 0.0) {
        float s = blurredRect(p, vec2(0.0, shadowOffset), size + vec2(0.0, shadowOffset), max(shadowSigma, 0.001));
        colour = premultiplied(vec4(shadow.rgb, shadow.a * s));
    }

    // Position along the top-left to bottom-right diagonal.
    float t = clamp(dot(p, size) / dot(size, size), 0.0, 1.0);
    vec4 g;
    if (stops > 2.5)
        g = t < 0.5 ? mix(c0, c1, t * 2.0) : mix(c1, c2, t * 2.0 - 1.0);
    else
        g = mix(c0, c1, t);
    g.a *= fill;
    colour = over(premultiplied(g), colour) * inside;

    colour = over(premultiplied(vec4(border.rgb, border.a * (inside - innerEdge))), colour);
    fragColor = colour * qt_Opacity;
}
