#version 440
// One direction of a separable Gaussian (see GlassKernel), sampled at this pass's output resolution,
// which may be coarser than the source's: the blur then also shrinks it, and being a Gaussian of
// several source texels it is its own anti-aliasing filter.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 texel;   // one source texel along the pass's direction, in texture coordinates
    float centre;
    vec4 offsetsA; // texels; paired fetches 1..4 and 5..8
    vec4 offsetsB;
    vec4 weightsA;
    vec4 weightsB;
};
layout(binding = 1) uniform sampler2D src;

vec4 pair(float offset, float weight)
{
    vec2 d = texel * offset;
    return (texture(src, qt_TexCoord0 + d) + texture(src, qt_TexCoord0 - d)) * weight;
}

void main()
{
    // The weights fall off with distance: stop at the first zero (the branch is the same for every
    // fragment, so it costs nothing, and light kernels skip their unused fetches).
    vec4 sum = texture(src, qt_TexCoord0) * centre;
    sum += pair(offsetsA.x, weightsA.x);
    if (weightsA.y > 0.0) {
        sum += pair(offsetsA.y, weightsA.y);
        if (weightsA.z > 0.0) {
            sum += pair(offsetsA.z, weightsA.z);
            if (weightsA.w > 0.0) {
                sum += pair(offsetsA.w, weightsA.w);
                if (weightsB.x > 0.0) {
                    sum += pair(offsetsB.x, weightsB.x);
                    if (weightsB.y > 0.0) {
                        sum += pair(offsetsB.y, weightsB.y);
                        if (weightsB.z > 0.0) {
                            sum += pair(offsetsB.z, weightsB.z);
                            if (weightsB.w > 0.0)
                                sum += pair(offsetsB.w, weightsB.w);
                        }
                    }
                }
            }
        }
    }
    fragColor = sum * qt_Opacity;
}
