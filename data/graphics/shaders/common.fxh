// The samplers, parameters and helpers of the main effect.

sampler2D baseMap = 0;
sampler2D stage1Map = 1;
sampler2D stage2Map = 2;
sampler2D stage3Map = 3;
sampler2D stage4Map = 4;
sampler2D stage5Map = 5;
sampler2D stage6Map = 6;
sampler2D stage7Map = 7;

glsl {
    uniform mat4 matWorldViewProjection;
    uniform mat4 matWorld;
    uniform mat4 matWorldRotation;
    uniform mat4 matWorldView;
    uniform mat4 matWorldArray[26];
    uniform int g_iCurNumBones;
    uniform mat4 matViewProjection;
    uniform mat4 matProjection;
    uniform mat4 matViewToLightProjection;

    uniform vec4 g_v4dViewportSize;
    uniform vec4 g_v4dInverseViewportSize;
    uniform vec4 g_v4dFXAAConsoleSharpness;
    uniform vec4 g_v4dFXAAConsoleOpt1;
    uniform vec4 g_v4dFXAAConsoleOpt2;
    uniform float g_fFloat1;
    uniform float g_fFloat2;
    uniform float g_fFloat3;
    uniform float g_fFloat4;
    uniform vec4 g_v4dGameFrameBrightness; // game ticks, brightness
    uniform vec4 g_v4dThingColorBlend;
    uniform float g_fFaceAlpha;
    uniform vec4 g_v4dLightDirection;
    uniform vec4 g_v4dLightColor;
    uniform vec4 g_v4dLightPositionIntensity;
    uniform float g_fOutlineThickness;
    uniform vec4 g_v4dMaterialDiffuse;
    uniform float g_fDamageBlendPercentage;
    uniform float g_fDirectionalShadowIntensity;
    uniform vec4 g_v4dLightAttenuation;
    uniform vec4 g_v4dLightColorRadius;
    uniform vec4 g_v4dLightDirectionFadeOutType;
    uniform vec4 g_v4dLightTypePhiTheta;
    uniform vec4 g_v4dShadowBlurbPosRadius;
    uniform vec2 g_v2dTextureScroll;
    uniform vec2 g_v2dEffectRange;
    uniform vec4 g_v4dFogColor;
    uniform vec4 g_v4dBloomFactor;
    uniform vec4 g_v4dCameraPosition; // the eye, w 1

    // The base texture with a ripple that moves with the game ticks.
    vec4 WaterSample(vec2 uv) {
        float t = g_v4dGameFrameBrightness.x / 60.0;
        return texture(baseMap, uv + 0.01 * vec2(sin(uv.y * 12.0 + t), cos(uv.x * 12.0 + t)));
    }

    // Fog over the effect range: none before its start, full at its end.
    vec4 RangeFog(float along) {
        float amount = clamp((along - g_v2dEffectRange.x) / max(g_v2dEffectRange.y - g_v2dEffectRange.x, 1.0), 0.0, 1.0);
        return vec4(g_v4dFogColor.rgb, g_v4dFogColor.a * amount);
    }

    // The tangent frame of a face from the screen-space derivatives of its
    // position and texture coordinates: tangent, bitangent, normal. Fragment
    // shaders only (FACE_FRAME takes the derivatives).
    mat3 FaceTangentFrame(vec3 dpx, vec3 dpy, vec2 duvx, vec2 duvy, vec3 normal) {
        vec3 n = normalize(normal);
        vec3 px = cross(dpy, n), py = cross(n, dpx);
        vec3 t = px * duvx.x + py * duvy.x;
        vec3 b = px * duvx.y + py * duvy.y;
        float scale = inversesqrt(max(max(dot(t, t), dot(b, b)), 1e-12));
        return mat3(t * scale, b * scale, n);
    }
    // 1 while the face drawn has neither a normal map (stage 3) nor a bump
    // map (stage 4): the unbound stages read as nought, which moves nothing
    // and gives a relief of 1, so the work is skipped with the same result.
    // FACE_FRAME declares the frame; a branch rather than a choice between
    // two values, which would work out the derivatives for flat faces too.
    uniform float g_fFaceFlat;
#define FACE_FRAME(frame, world, uv, normal) mat3 frame = mat3(1.0); if (g_fFaceFlat == 0.0) frame = FaceTangentFrame(dFdx(world), dFdy(world), dFdx(uv), dFdy(uv), normal)

    // The texture coordinates moved toward the eye by the bump map's height
    // (stage 4); a height of 0, or no bump map, moves nothing.
    vec2 ParallaxUv(vec2 uv, vec3 world, mat3 frame) {
        if (g_fFaceFlat != 0.0)
            return uv;
        float height = texture(stage4Map, uv).r;
        vec3 toEye = normalize(g_v4dCameraPosition.xyz - world);
        vec3 tangentEye = vec3(dot(toEye, frame[0]), dot(toEye, frame[1]), dot(toEye, frame[2]));
        return uv + tangentEye.xy / max(tangentEye.z, 0.25) * height * 0.04;
    }

    // The relief the normal map (stage 3) gives the face, as a factor of 1
    // where it is flat: the light of the eye's side on the mapped normal
    // over the same on the face's own. An all-zero texel is flat.
    float Relief(vec2 uv, vec3 world, mat3 frame) {
        if (g_fFaceFlat != 0.0)
            return 1.0;
        vec3 texel = texture(stage3Map, uv).rgb;
        if (dot(texel, texel) == 0.0)
            return 1.0;
        vec3 mapped = normalize(frame * (texel * 2.0 - 1.0));
        vec3 key = normalize(normalize(g_v4dCameraPosition.xyz - world) + vec3(0.0, 0.6, 0.0));
        float plain = 0.55 + 0.45 * max(dot(frame[2], key), 0.0);
        return (0.55 + 0.45 * max(dot(mapped, key), 0.0)) / plain;
    }

    // The extra textures of stages 5 to 7: each multiplies as 2 x texel, so
    // the grey null texture leaves the colour as it is. 1 in
    // g_fFaceExtrasAlike while the three stages hold one texture (the null
    // texture of a face without extras): one read serves for all three,
    // multiplied in the same order.
    uniform float g_fFaceExtrasAlike;
    vec3 Extras(vec2 uv) {
        if (g_fFaceExtrasAlike != 0.0) {
            vec3 texel = texture(stage5Map, uv).rgb;
            return 8.0 * texel * texel * texel;
        }
        return 8.0 * texture(stage5Map, uv).rgb * texture(stage6Map, uv).rgb * texture(stage7Map, uv).rgb;
    }

    // A face's surface under the light already in the target: texture,
    // vertex colour, relief and extras.
    vec4 FaceSurface(vec4 base, vec2 uv, vec3 world, mat3 frame, vec4 vertexColor) {
        return vec4(base.rgb * vertexColor.rgb * Relief(uv, world, frame) * Extras(uv), base.a * vertexColor.a);
    }

    // A light's colour at a point: inverse-square fade over its radius.
    vec3 PointLight(vec3 world, vec3 normal) {
        vec3 toLight = g_v4dLightPositionIntensity.xyz - world;
        float distance = length(toLight);
        float fade = clamp(1.0 - distance / max(g_v4dLightColorRadius.w, 1.0), 0.0, 1.0);
        float facing = max(dot(normalize(normal), toLight / max(distance, 0.0001)), 0.0);
        return g_v4dLightColorRadius.rgb * g_v4dLightPositionIntensity.w * fade * fade * facing;
    }

    // Cel shading: how much the surface faces the light (the direction
    // points toward it) looked up in the shading ramp (stage 1).
    vec3 CelLight(vec3 normal) {
        float facing = dot(normalize(normal), normalize(g_v4dLightDirection.xyz)) * 0.5 + 0.5;
        return texture(stage1Map, vec2(facing, 0.5)).rgb * g_v4dLightColor.rgb;
    }

    // A thing's colour: lit base, tinted, faded by its alpha.
    vec4 ThingColor(vec4 base, vec3 light) {
        return vec4(base.rgb * light * mix(vec3(1.0), g_v4dThingColorBlend.rgb, g_v4dThingColorBlend.a),
                    base.a * g_fFaceAlpha);
    }

    // A skinned point and direction: the palette bones of the vertex (its
    // indices arrive as a colour: bytes 0, 1, 2, 3 in z, y, x, w), the last
    // bone in use taking what the other weights leave.
    vec3 SkinPoint(vec3 position, vec3 direction, vec4 weights, vec4 indices, out vec3 skinnedDirection) {
        ivec4 bones = ivec4(indices.zyxw * 255.0 + 0.5);
        vec3 point = vec3(0.0);
        skinnedDirection = vec3(0.0);
        float last = 1.0;
        for (int i = 0; i < 4; i++) {
            if (i > g_iCurNumBones)
                break;
            float weight = i == g_iCurNumBones ? last : weights[i];
            last -= weight;
            mat4 bone = matWorldArray[clamp(bones[i], 0, 25)];
            point += weight * (bone * vec4(position, 1.0)).xyz;
            skinnedDirection += weight * (bone * vec4(direction, 0.0)).xyz;
        }
        return point;
    }

    // Nine taps along the step, Gaussian weights.
    vec4 Blur(vec2 uv, vec2 step) {
        const float weights[5] = float[5](0.227, 0.195, 0.122, 0.054, 0.016);
        vec4 sum = texture(baseMap, uv) * weights[0];
        for (int i = 1; i < 5; i++)
            sum += (texture(baseMap, uv + step * float(i)) + texture(baseMap, uv - step * float(i))) * weights[i];
        return sum;
    }
}
