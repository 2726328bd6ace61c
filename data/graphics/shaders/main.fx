// The game's main effect: every technique the renderer selects by name and
// every parameter it sets. Map faces and things come through vertex
// shaders; full-screen and screen-quad passes are pre-transformed quads
// that read the fixed-function stage's varyings (gfx_Color, gfx_TexCoord0).

#include "common.fxh"
#include "editor.fxh"

// ---------------------------------------------------------------- vertex shaders

vertexshader VS_Face {
    layout(location = GFX_ATTR_POSITION) in vec3 inPosition;
    layout(location = GFX_ATTR_NORMAL) in vec3 inNormal;
    layout(location = GFX_ATTR_COLOR0) in vec4 inColor;
    layout(location = GFX_ATTR_TEXCOORD0) in vec2 inUv;
    layout(location = GFX_ATTR_TEXCOORD1) in vec2 inLightmapUv;
    out vec2 vUv;
    out vec2 vLightmapUv;
    out vec4 vColor;
    out vec3 vWorld;
    out vec3 vNormal;
    void main() {
        gl_Position = matWorldViewProjection * vec4(inPosition, 1.0);
        vUv = inUv;
        vLightmapUv = inLightmapUv;
        vColor = inColor;
        vWorld = (matWorld * vec4(inPosition, 1.0)).xyz;
        vNormal = (matWorld * vec4(inNormal, 0.0)).xyz;
    }
}

vertexshader VS_Thing {
    layout(location = GFX_ATTR_POSITION) in vec3 inPosition;
    layout(location = GFX_ATTR_NORMAL) in vec3 inNormal;
    layout(location = GFX_ATTR_TEXCOORD0) in vec2 inUv;
    out vec2 vUv;
    out vec3 vWorld;
    out vec3 vNormal;
    out float vDepth;
    void main() {
        gl_Position = matWorldViewProjection * vec4(inPosition, 1.0);
        vUv = inUv;
        vWorld = (matWorld * vec4(inPosition, 1.0)).xyz;
        vNormal = normalize((matWorldRotation * vec4(inNormal, 0.0)).xyz);
        vDepth = gl_Position.z / max(gl_Position.w, 0.0001);
    }
}

vertexshader VS_ThingSkinned {
    layout(location = GFX_ATTR_POSITION) in vec3 inPosition;
    layout(location = GFX_ATTR_BLENDWEIGHT) in vec4 inWeights;
    layout(location = GFX_ATTR_BLENDINDICES) in vec4 inIndices;
    layout(location = GFX_ATTR_NORMAL) in vec3 inNormal;
    layout(location = GFX_ATTR_TEXCOORD0) in vec2 inUv;
    out vec2 vUv;
    out vec3 vWorld;
    out vec3 vNormal;
    out float vDepth;
    void main() {
        vec3 normal;
        vec3 position = SkinPoint(inPosition, inNormal, inWeights, inIndices, normal);
        gl_Position = matViewProjection * vec4(position, 1.0);
        vUv = inUv;
        vWorld = position;
        vNormal = normalize(normal);
        vDepth = gl_Position.z / max(gl_Position.w, 0.0001);
    }
}

// The outline: the mesh pushed out along its outline normals (which
// vertices at one place share, so the hull stays closed at hard edges) by
// the thickness in world units, drawn with its front faces culled so that
// only the rim shows.
vertexshader VS_ThingOutline {
    layout(location = GFX_ATTR_POSITION) in vec3 inPosition;
    layout(location = GFX_ATTR_TEXCOORD1) in vec3 inOutlineNormal;
    void main() {
        vec3 world = (matWorld * vec4(inPosition, 1.0)).xyz;
        vec3 outward = normalize((matWorldRotation * vec4(inOutlineNormal, 0.0)).xyz);
        gl_Position = matViewProjection * vec4(world + outward * g_fOutlineThickness, 1.0);
    }
}

vertexshader VS_ThingSkinnedOutline {
    layout(location = GFX_ATTR_POSITION) in vec3 inPosition;
    layout(location = GFX_ATTR_BLENDWEIGHT) in vec4 inWeights;
    layout(location = GFX_ATTR_BLENDINDICES) in vec4 inIndices;
    layout(location = GFX_ATTR_TEXCOORD1) in vec3 inOutlineNormal;
    void main() {
        vec3 outline;
        vec3 position = SkinPoint(inPosition, inOutlineNormal, inWeights, inIndices, outline);
        gl_Position = matViewProjection * vec4(position + normalize(outline) * g_fOutlineThickness, 1.0);
    }
}

// ---------------------------------------------------------------- map faces
//
// The opaque faces build their colour in the target: the lightmap passes
// write the light (stage 1), the light passes add to it, and the texture
// passes multiply it by the surface (blending DestColor, Zero), so a lit
// face without dynamic light looks as a lightmap-only face drawn with
// texture x lightmap.

fragmentshader FS_Face_LightMap {
    in vec2 vLightmapUv;
    out vec4 color;
    void main() { color = vec4(texture(stage1Map, vLightmapUv).rgb, 1.0); }
}

fragmentshader FS_Face_Water {
    in vec2 vUv; in vec4 vColor; in vec3 vWorld; in vec3 vNormal;
    out vec4 color;
    void main() {
        FACE_FRAME(frame, vWorld, vUv, vNormal);
        color = FaceSurface(WaterSample(vUv), vUv, vWorld, frame, vColor);
    }
}

fragmentshader FS_Face_Scroll {
    in vec2 vUv; in vec4 vColor; in vec3 vWorld; in vec3 vNormal;
    out vec4 color;
    void main() {
        vec2 uv = vUv + g_v2dTextureScroll;
        FACE_FRAME(frame, vWorld, uv, vNormal);
        color = FaceSurface(texture(baseMap, uv), uv, vWorld, frame, vColor);
    }
}

fragmentshader FS_Face_Blur {
    in vec2 vUv; in vec4 vColor; in vec3 vWorld; in vec3 vNormal;
    out vec4 color;
    void main() {
        vec2 d = vec2(0.004, 0.004);
        vec4 base = (texture(baseMap, vUv) * 2.0 + texture(baseMap, vUv + d) + texture(baseMap, vUv - d) +
                     texture(baseMap, vUv + vec2(d.x, -d.y)) + texture(baseMap, vUv + vec2(-d.x, d.y))) / 6.0;
        FACE_FRAME(frame, vWorld, vUv, vNormal);
        color = FaceSurface(base, vUv, vWorld, frame, vColor);
    }
}

fragmentshader FS_Face_Regular {
    in vec2 vUv; in vec4 vColor; in vec3 vWorld; in vec3 vNormal;
    out vec4 color;
    void main() {
        FACE_FRAME(frame, vWorld, vUv, vNormal);
        vec2 uv = ParallaxUv(vUv, vWorld, frame);
        color = FaceSurface(texture(baseMap, uv), uv, vWorld, frame, vColor);
    }
}

fragmentshader FS_GradientFog_PosX { in vec3 vWorld; out vec4 color; void main() { color = RangeFog(vWorld.x); } }
fragmentshader FS_GradientFog_NegX { in vec3 vWorld; out vec4 color; void main() { color = RangeFog(-vWorld.x); } }
fragmentshader FS_GradientFog_PosY { in vec3 vWorld; out vec4 color; void main() { color = RangeFog(vWorld.y); } }
fragmentshader FS_GradientFog_NegY { in vec3 vWorld; out vec4 color; void main() { color = RangeFog(-vWorld.y); } }
fragmentshader FS_GradientFog_PosZ { in vec3 vWorld; out vec4 color; void main() { color = RangeFog(vWorld.z); } }
fragmentshader FS_GradientFog_NegZ { in vec3 vWorld; out vec4 color; void main() { color = RangeFog(-vWorld.z); } }

// Fog by the distance from the eye.
fragmentshader FS_Face_Fog {
    in vec3 vWorld;
    out vec4 color;
    void main() { color = RangeFog(length(vWorld - g_v4dCameraPosition.xyz)); }
}

// What glows of a face: its bloom map (stage 2).
fragmentshader FS_Face_BloomMap {
    in vec2 vUv;
    out vec4 color;
    void main() { color = vec4(texture(stage2Map, vUv).rgb, 1.0); }
}

// See-through faces over the scene: texture x lightmap x vertex colour,
// the alpha of the texel times the face's.
fragmentshader FS_Face_Alpha {
    in vec2 vUv; in vec2 vLightmapUv; in vec4 vColor;
    out vec4 color;
    void main() {
        vec4 base = texture(baseMap, vUv);
        color = vec4(base.rgb * texture(stage1Map, vLightmapUv).rgb * vColor.rgb, base.a * g_fFaceAlpha);
    }
}

fragmentshader FS_Face_Alpha_Scroll {
    in vec2 vUv; in vec2 vLightmapUv; in vec4 vColor;
    out vec4 color;
    void main() {
        vec4 base = texture(baseMap, vUv + g_v2dTextureScroll);
        color = vec4(base.rgb * texture(stage1Map, vLightmapUv).rgb * vColor.rgb, base.a * g_fFaceAlpha);
    }
}

fragmentshader FS_Face_Alpha_Water {
    in vec2 vUv; in vec2 vLightmapUv; in vec4 vColor;
    out vec4 color;
    void main() {
        vec4 base = WaterSample(vUv);
        color = vec4(base.rgb * texture(stage1Map, vLightmapUv).rgb * vColor.rgb, base.a * g_fFaceAlpha);
    }
}

// Fog volumes. The distances from the eye (g_v4dLightPositionIntensity) to
// the volume's back faces and to its front faces are rendered into two cube
// maps; a face of the volume then fogs by the thickness between the two
// along its line of sight (the front distance is 0 from inside).
samplerCube fogBackDistances = 2;
samplerCube fogFrontDistances = 3;

fragmentshader FS_VolumetricFog_Distance {
    in vec3 vWorld;
    out vec4 color;
    void main() { color = vec4(length(vWorld - g_v4dLightPositionIntensity.xyz), 0.0, 0.0, 1.0); }
}

fragmentshader FS_VolumetricFog {
    in vec3 vWorld;
    out vec4 color;
    void main() {
        vec3 ray = vWorld - g_v4dLightPositionIntensity.xyz;
        float thickness = max(texture(fogBackDistances, ray).r - texture(fogFrontDistances, ray).r, 0.0);
        float amount = clamp((thickness - g_v2dEffectRange.x) / max(g_v2dEffectRange.y - g_v2dEffectRange.x, 1.0),
                             0.0, 1.0);
        color = vec4(g_v4dFogColor.rgb, g_v4dFogColor.a * amount);
    }
}

// ---------------------------------------------------------------- lights and shadows

glsl {
    // What one dynamic light adds at a point of a face: its colour x
    // max(N.L, 0) x the falloff over its radius (the attenuation vector holds
    // the intensity in the constant, linear or quadratic place), nothing
    // beyond the radius, and a small highlight toward the eye.
    vec3 FaceLight(vec3 world, vec3 normal) {
        vec3 toLight = g_v4dLightPositionIntensity.xyz - world;
        float distance = length(toLight);
        float radius = g_v4dLightColorRadius.w;
        if (!(distance < radius))
            return vec3(0.0);
        float t = 1.0 - distance / radius;
        float falloff = g_v4dLightAttenuation.x + g_v4dLightAttenuation.y * t + g_v4dLightAttenuation.z * t * t;
        vec3 n = normalize(normal);
        vec3 l = toLight / max(distance, 0.0001);
        float facing = max(dot(n, l), 0.0);
        vec3 toEye = normalize(g_v4dCameraPosition.xyz - world);
        float highlight = facing > 0.0 ? 0.25 * pow(max(dot(reflect(-l, n), toEye), 0.0), 24.0) : 0.0;
        return g_v4dLightColorRadius.rgb * falloff * (facing + highlight);
    }

    // A spot's cone: full inside the inner cone, none outside the outer, a
    // fade between their cosines (-y and -z of g_v4dLightTypePhiTheta). An
    // inner cone that is not inside the outer one gives a hard edge.
    float SpotCone(vec3 world) {
        vec3 fromLight = normalize(world - g_v4dLightPositionIntensity.xyz);
        float c = dot(fromLight, normalize(g_v4dLightDirectionFadeOutType.xyz));
        float inner = -g_v4dLightTypePhiTheta.y, outer = -g_v4dLightTypePhiTheta.z;
        if (!(inner > outer))
            return c > outer ? 1.0 : 0.0;
        return clamp((c - outer) / (inner - outer), 0.0, 1.0);
    }

    // Light-space depth (z / w of a perspective with near 0.01 and far
    // 65536) back to the distance along the light's view.
    float ShadowDistance(float depth) {
        return 0.01 * 65536.0 / max(65536.0 - depth * (65536.0 - 0.01), 1e-6);
    }
}

// A face in view space, for the shadow map's receivers.
vertexshader VS_FaceView {
    layout(location = GFX_ATTR_POSITION) in vec3 inPosition;
    out vec4 vView;
    void main() {
        vView = matWorldView * vec4(inPosition, 1.0);
        gl_Position = matProjection * vView;
    }
}

fragmentshader FS_PointLight {
    in vec3 vWorld; in vec3 vNormal;
    out vec4 color;
    void main() { color = vec4(FaceLight(vWorld, vNormal), 1.0); }
}

fragmentshader FS_SpotLight {
    in vec3 vWorld; in vec3 vNormal;
    out vec4 color;
    void main() { color = vec4(FaceLight(vWorld, vNormal) * SpotCone(vWorld), 1.0); }
}

// The player's blob shadow: a soft dark disc round (x, z) with the radius in
// the third component; none for a radius of 0 or less.
fragmentshader FS_ShadowBlurb {
    in vec3 vWorld;
    out vec4 color;
    void main() {
        float radius = g_v4dShadowBlurbPosRadius.z;
        float d = length(vWorld.xz - g_v4dShadowBlurbPosRadius.xy);
        if (!(radius > 0.0) || d >= radius)
            discard;
        color = vec4(0.0, 0.0, 0.0, 0.6 * (1.0 - smoothstep(0.4, 1.0, d / radius)));
    }
}

// A receiver of a directional shadow: dark where the shadow map (stage 1)
// holds something nearer the light. Outside the map and behind the light
// stays lit.
fragmentshader FS_Face_ShadowMap {
    in vec4 vView;
    out vec4 color;
    void main() {
        vec4 light = matViewToLightProjection * vView;
        if (!(light.w > 0.0))
            discard;
        vec3 ndc = light.xyz / light.w;
        vec2 uv = vec2(0.5 + 0.5 * ndc.x, 0.5 - 0.5 * ndc.y);
        if (any(lessThan(uv, vec2(0.0))) || any(greaterThanEqual(uv, vec2(1.0))) || ndc.z > 1.0)
            discard;
        float stored = texelFetch(stage1Map, ivec2(uv * vec2(textureSize(stage1Map, 0))), 0).r;
        float receiver = ShadowDistance(ndc.z), caster = ShadowDistance(stored);
        if (receiver <= caster * 1.01 + 0.5)
            discard;
        color = vec4(0.0, 0.0, 0.0, g_fDirectionalShadowIntensity);
    }
}

// ---------------------------------------------------------------- things and the weapon

fragmentshader FS_Thing_CelShaded {
    in vec2 vUv; in vec3 vNormal;
    out vec4 color;
    void main() { color = ThingColor(texture(baseMap, vUv) * g_v4dMaterialDiffuse, CelLight(vNormal)); }
}

// Skinned draws set no material colour: the texture alone.
fragmentshader FS_Thing_CelShaded_Skinned {
    in vec2 vUv; in vec3 vNormal;
    out vec4 color;
    void main() { color = ThingColor(texture(baseMap, vUv), CelLight(vNormal)); }
}

fragmentshader FS_Thing_NoShading {
    in vec2 vUv;
    out vec4 color;
    void main() { color = ThingColor(texture(baseMap, vUv) * g_v4dMaterialDiffuse, vec3(1.0)); }
}

fragmentshader FS_Thing_NoShading_Skinned {
    in vec2 vUv;
    out vec4 color;
    void main() { color = ThingColor(texture(baseMap, vUv), vec3(1.0)); }
}

fragmentshader FS_Thing_Outline {
    out vec4 color;
    void main() { color = vec4(0.0, 0.0, 0.0, g_fFaceAlpha); }
}

fragmentshader FS_Thing_Infrared {
    in vec3 vNormal;
    out vec4 color;
    void main() {
        float heat = 0.5 + 0.5 * abs(normalize(vNormal).y);
        color = vec4(heat, heat * 0.6, 0.1, g_fFaceAlpha);
    }
}

// The material's bloom map (stage 2).
fragmentshader FS_Thing_BloomMap {
    in vec2 vUv;
    out vec4 color;
    void main() { color = texture(stage2Map, vUv); }
}

fragmentshader FS_Thing_ShadowMap {
    in float vDepth;
    out vec4 color;
    void main() { color = vec4(vDepth, 0.0, 0.0, 1.0); }
}

fragmentshader FS_Weapon_Outline {
    out vec4 color;
    void main() { color = vec4(1.0); }
}

// ---------------------------------------------------------------- full-screen passes

// The mask is the weapon in white on opaque black: the edge is a band two
// pixels wide just outside the white.
fragmentshader FS_Weapon_EdgeDetection {
    in vec2 gfx_TexCoord0;
    out vec4 color;
    void main() {
        float center = texture(baseMap, gfx_TexCoord0).r;
        // Nothing round a white texel is brighter than it: no edge there.
        if (center >= 1.0) {
            color = vec4(0.0);
            return;
        }
        float around = 0.0;
        for (int i = -2; i <= 2; i++)
            for (int j = -2; j <= 2; j++)
                if (i * i + j * j <= 5)
                    around = max(around, texture(baseMap, gfx_TexCoord0 + vec2(i, j) * g_v4dInverseViewportSize.xy).r);
        color = vec4(0.0, 0.0, 0.0, clamp(around - center, 0.0, 1.0));
    }
}

fragmentshader FS_Blur_Horizontal {
    in vec2 gfx_TexCoord0;
    out vec4 color;
    void main() { color = Blur(gfx_TexCoord0, vec2(g_v4dInverseViewportSize.x * g_fFloat4, 0.0)); }
}

fragmentshader FS_Blur_Vertical {
    in vec2 gfx_TexCoord0;
    out vec4 color;
    void main() { color = Blur(gfx_TexCoord0, vec2(0.0, g_v4dInverseViewportSize.y * g_fFloat4)); }
}

fragmentshader FS_FXAA {
    in vec2 gfx_TexCoord0;
    out vec4 color;
    void main() {
        vec4 sharp = g_v4dFXAAConsoleSharpness;
        vec4 c = texture(baseMap, gfx_TexCoord0);
        vec4 soft = (texture(baseMap, gfx_TexCoord0 + sharp.xy) + texture(baseMap, gfx_TexCoord0 + sharp.zw) +
                     texture(baseMap, gfx_TexCoord0 + vec2(sharp.x, sharp.w)) +
                     texture(baseMap, gfx_TexCoord0 + vec2(sharp.z, sharp.y))) * 0.25;
        float edge = clamp(length(c.rgb - soft.rgb) * 4.0, 0.0, 1.0);
        color = vec4(mix(c.rgb, soft.rgb, edge * 0.5), 1.0);
    }
}

fragmentshader FS_Damage {
    in vec2 gfx_TexCoord0;
    out vec4 color;
    void main() {
        // Strongest at the screen's edges.
        vec2 fromCentre = gl_FragCoord.xy / g_v4dViewportSize.xy - 0.5;
        float edge = clamp(length(fromCentre) * 1.6, 0.0, 1.0);
        vec4 c = texture(baseMap, gfx_TexCoord0);
        color = vec4(mix(c.rgb, vec3(0.8, 0.0, 0.0), g_fDamageBlendPercentage * (0.5 + 0.5 * edge)), 1.0);
    }
}

fragmentshader FS_BlastGuard {
    in vec2 gfx_TexCoord0;
    out vec4 color;
    void main() {
        vec4 c = texture(baseMap, gfx_TexCoord0);
        color = vec4(mix(c.rgb, vec3(0.2, 0.5, 1.0) * dot(c.rgb, vec3(0.3, 0.59, 0.11)), 0.5), 1.0);
    }
}

fragmentshader FS_Bloom_Combine {
    in vec4 gfx_Color;
    in vec2 gfx_TexCoord0;
    out vec4 color;
    void main() {
        vec3 sum = texture(baseMap, gfx_TexCoord0).rgb * g_v4dBloomFactor.x +
                   texture(stage1Map, gfx_TexCoord0).rgb * g_v4dBloomFactor.y +
                   texture(stage2Map, gfx_TexCoord0).rgb * g_v4dBloomFactor.z +
                   texture(stage3Map, gfx_TexCoord0).rgb * g_v4dBloomFactor.w;
        color = vec4(sum, gfx_Color.a);
    }
}

// The game-over background: the frame drained of colour toward a dark red.
fragmentshader FS_GameOver {
    in vec2 gfx_TexCoord0;
    out vec4 color;
    void main() {
        vec3 c = texture(baseMap, gfx_TexCoord0).rgb;
        float grey = dot(c, vec3(0.3, 0.59, 0.11));
        color = vec4(mix(vec3(grey), vec3(grey * 0.9, grey * 0.2, grey * 0.15), 0.6) * 0.8, 1.0);
    }
}

fragmentshader FS_FullScreen {
    in vec2 gfx_TexCoord0;
    out vec4 color;
    void main() { color = vec4(texture(baseMap, gfx_TexCoord0).rgb * g_v4dGameFrameBrightness.y, 1.0); }
}

// ---------------------------------------------------------------- techniques: map faces

technique Face_LightMap { pass { VertexShader = VS_Face; FragmentShader = FS_Face_LightMap; } }
technique Face_LightMap_NoLight { pass { VertexShader = VS_Face; FragmentShader = FS_Face_LightMap; } }
technique Face_WaterTexturing {
    pass { VertexShader = VS_Face; FragmentShader = FS_Face_Water; AlphaBlendEnable = true; SrcBlend = DestColor; DestBlend = Zero; }
}
technique Face_ScrollTexturing {
    pass { VertexShader = VS_Face; FragmentShader = FS_Face_Scroll; AlphaBlendEnable = true; SrcBlend = DestColor; DestBlend = Zero; }
}
technique Face_BlurTexturing {
    pass { VertexShader = VS_Face; FragmentShader = FS_Face_Blur; AlphaBlendEnable = true; SrcBlend = DestColor; DestBlend = Zero; }
}
technique Face_RegularTexturing {
    pass { VertexShader = VS_Face; FragmentShader = FS_Face_Regular; AlphaBlendEnable = true; SrcBlend = DestColor; DestBlend = Zero; }
}
// Gradient fog: the surface over the light, then the fog along the axis.
technique Face_GradientFog_PosX {
    pass { VertexShader = VS_Face; FragmentShader = FS_Face_Regular; AlphaBlendEnable = true; SrcBlend = DestColor; DestBlend = Zero; }
    pass { VertexShader = VS_Face; FragmentShader = FS_GradientFog_PosX; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; ZWriteEnable = false; }
}
technique Face_GradientFog_NegX {
    pass { VertexShader = VS_Face; FragmentShader = FS_Face_Regular; AlphaBlendEnable = true; SrcBlend = DestColor; DestBlend = Zero; }
    pass { VertexShader = VS_Face; FragmentShader = FS_GradientFog_NegX; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; ZWriteEnable = false; }
}
technique Face_GradientFog_PosY {
    pass { VertexShader = VS_Face; FragmentShader = FS_Face_Regular; AlphaBlendEnable = true; SrcBlend = DestColor; DestBlend = Zero; }
    pass { VertexShader = VS_Face; FragmentShader = FS_GradientFog_PosY; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; ZWriteEnable = false; }
}
technique Face_GradientFog_NegY {
    pass { VertexShader = VS_Face; FragmentShader = FS_Face_Regular; AlphaBlendEnable = true; SrcBlend = DestColor; DestBlend = Zero; }
    pass { VertexShader = VS_Face; FragmentShader = FS_GradientFog_NegY; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; ZWriteEnable = false; }
}
technique Face_GradientFog_PosZ {
    pass { VertexShader = VS_Face; FragmentShader = FS_Face_Regular; AlphaBlendEnable = true; SrcBlend = DestColor; DestBlend = Zero; }
    pass { VertexShader = VS_Face; FragmentShader = FS_GradientFog_PosZ; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; ZWriteEnable = false; }
}
technique Face_GradientFog_NegZ {
    pass { VertexShader = VS_Face; FragmentShader = FS_Face_Regular; AlphaBlendEnable = true; SrcBlend = DestColor; DestBlend = Zero; }
    pass { VertexShader = VS_Face; FragmentShader = FS_GradientFog_NegZ; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; ZWriteEnable = false; }
}
technique Face_Fog {
    pass { VertexShader = VS_Face; FragmentShader = FS_Face_Fog; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; ZWriteEnable = false; }
}
technique Face_BloomMap { pass { VertexShader = VS_Face; FragmentShader = FS_Face_BloomMap; AlphaBlendEnable = false; } }
technique Main_Face_Alpha { pass { VertexShader = VS_Face; FragmentShader = FS_Face_Alpha; ZWriteEnable = false; } }
technique Main_Face_Alpha_Scroll { pass { VertexShader = VS_Face; FragmentShader = FS_Face_Alpha_Scroll; ZWriteEnable = false; } }
technique Main_Face_Alpha_Water { pass { VertexShader = VS_Face; FragmentShader = FS_Face_Alpha_Water; ZWriteEnable = false; } }
technique VolumetricFog_Distance {
    pass { VertexShader = VS_Face; FragmentShader = FS_VolumetricFog_Distance; AlphaBlendEnable = false; ZWriteEnable = false; }
}
technique VolumetricFog {
    pass {
        VertexShader = VS_Face; FragmentShader = FS_VolumetricFog;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; ZWriteEnable = false;
    }
}

// ---------------------------------------------------------------- techniques: lights and shadows

technique PointLight_NoShadow {
    pass {
        VertexShader = VS_Face; FragmentShader = FS_PointLight;
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = One; ZWriteEnable = false; ZFunc = LessEqual;
    }
}
technique SpotLight_NoShadow {
    pass {
        VertexShader = VS_Face; FragmentShader = FS_SpotLight;
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = One; ZWriteEnable = false; ZFunc = LessEqual;
    }
}
technique ShadowBlurb {
    pass {
        VertexShader = VS_Face; FragmentShader = FS_ShadowBlurb;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; ZWriteEnable = false; ZFunc = LessEqual;
    }
}
technique Face_ShadowMap {
    pass {
        VertexShader = VS_FaceView; FragmentShader = FS_Face_ShadowMap;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; ZWriteEnable = false; ZFunc = LessEqual;
    }
}

// ---------------------------------------------------------------- techniques: things and the weapon

// Things: pass 0 draws the outline (skipped for "noceloutline"), pass 1 the
// thing itself; the weapon starts at pass 1.
technique Thing_CelShaded {
    pass Outline { VertexShader = VS_ThingOutline; FragmentShader = FS_Thing_Outline; CullMode = CW; }
    pass Draw { VertexShader = VS_Thing; FragmentShader = FS_Thing_CelShaded; CullMode = CCW; }
}
technique Thing_Main_Skinned {
    pass Outline { VertexShader = VS_ThingSkinnedOutline; FragmentShader = FS_Thing_Outline; CullMode = CW; }
    pass Draw { VertexShader = VS_ThingSkinned; FragmentShader = FS_Thing_CelShaded_Skinned; CullMode = CCW; }
}
technique Thing_NoShading {
    pass Outline { VertexShader = VS_ThingOutline; FragmentShader = FS_Thing_Outline; CullMode = CW; }
    pass Draw { VertexShader = VS_Thing; FragmentShader = FS_Thing_NoShading; CullMode = CCW; }
}
technique Thing_NoShading_Skinned {
    pass Outline { VertexShader = VS_ThingSkinnedOutline; FragmentShader = FS_Thing_Outline; CullMode = CW; }
    pass Draw { VertexShader = VS_ThingSkinned; FragmentShader = FS_Thing_NoShading_Skinned; CullMode = CCW; }
}
technique Thing_Infrared {
    pass Outline { VertexShader = VS_ThingOutline; FragmentShader = FS_Thing_Outline; CullMode = CW; }
    pass Draw { VertexShader = VS_Thing; FragmentShader = FS_Thing_Infrared; CullMode = CCW; }
}
technique Thing_BloomMap { pass { VertexShader = VS_Thing; FragmentShader = FS_Thing_BloomMap; } }
technique Thing_BloomMap_Skinned { pass { VertexShader = VS_ThingSkinned; FragmentShader = FS_Thing_BloomMap; } }
technique Thing_ShadowMap { pass { VertexShader = VS_Thing; FragmentShader = FS_Thing_ShadowMap; AlphaBlendEnable = false; } }
technique Thing_ShadowMap_Skinned {
    pass { VertexShader = VS_ThingSkinned; FragmentShader = FS_Thing_ShadowMap; AlphaBlendEnable = false; }
}
technique Weapon_Outline { pass { VertexShader = VS_Thing; FragmentShader = FS_Weapon_Outline; } }
technique Weapon_Outline_Skinned { pass { VertexShader = VS_ThingSkinned; FragmentShader = FS_Weapon_Outline; } }
technique Weapon_CelShaded {
    pass Outline { VertexShader = VS_ThingOutline; FragmentShader = FS_Thing_Outline; CullMode = CW; }
    pass Draw { VertexShader = VS_Thing; FragmentShader = FS_Thing_CelShaded; CullMode = CCW; }
}
technique Weapon_CelShaded_Skinned {
    pass Outline { VertexShader = VS_ThingSkinnedOutline; FragmentShader = FS_Thing_Outline; CullMode = CW; }
    pass Draw { VertexShader = VS_ThingSkinned; FragmentShader = FS_Thing_CelShaded_Skinned; CullMode = CCW; }
}

// ---------------------------------------------------------------- techniques: the power-ups' looks

// "Overdrive": a red glow added over the map faces' own light, and things
// and the held weapon burning orange, cel-lit as ever.
fragmentshader FS_Map_Overdrive {
    in vec2 vUv;
    out vec4 color;
    void main() {
        float grey = dot(texture(baseMap, vUv).rgb, vec3(0.3, 0.59, 0.11));
        color = vec4(vec3(0.45, 0.06, 0.0) * (0.4 + grey), 1.0);
    }
}
fragmentshader FS_Thing_Overdrive {
    in vec2 vUv; in vec3 vNormal;
    out vec4 color;
    void main() {
        vec3 burnt = mix(texture(baseMap, vUv).rgb, vec3(1.0, 0.45, 0.1), 0.65);
        color = vec4(burnt * CelLight(vNormal), g_fFaceAlpha);
    }
}
technique Map_Overdrive {
    pass {
        VertexShader = VS_Face; FragmentShader = FS_Map_Overdrive;
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = One; ZWriteEnable = false; ZFunc = LessEqual;
    }
}
technique Thing_Overdrive {
    pass Outline { VertexShader = VS_ThingOutline; FragmentShader = FS_Thing_Outline; CullMode = CW; }
    pass Draw { VertexShader = VS_Thing; FragmentShader = FS_Thing_Overdrive; CullMode = CCW; }
}
technique Thing_Overdrive_Skinned {
    pass Outline { VertexShader = VS_ThingSkinnedOutline; FragmentShader = FS_Thing_Outline; CullMode = CW; }
    pass Draw { VertexShader = VS_ThingSkinned; FragmentShader = FS_Thing_Overdrive; CullMode = CCW; }
}
technique Weapon_Overdrive {
    pass Outline { VertexShader = VS_ThingOutline; FragmentShader = FS_Thing_Outline; CullMode = CW; }
    pass Draw { VertexShader = VS_Thing; FragmentShader = FS_Thing_Overdrive; CullMode = CCW; }
}
technique Weapon_Overdrive_Skinned {
    pass Outline { VertexShader = VS_ThingSkinnedOutline; FragmentShader = FS_Thing_Outline; CullMode = CW; }
    pass Draw { VertexShader = VS_ThingSkinned; FragmentShader = FS_Thing_Overdrive; CullMode = CCW; }
}

// ---------------------------------------------------------------- techniques: full-screen passes

technique Weapon_EdgeDetection {
    pass {
        FragmentShader = FS_Weapon_EdgeDetection; ZEnable = false; AlphaBlendEnable = false;
        AddressU[0] = Clamp; AddressV[0] = Clamp; MinFilter[0] = Point; MagFilter[0] = Point; MipFilter[0] = None;
    }
}
technique Blur_Horizontal { pass { FragmentShader = FS_Blur_Horizontal; ZEnable = false; AlphaBlendEnable = false; } }
technique Blur_Vertical { pass { FragmentShader = FS_Blur_Vertical; ZEnable = false; AlphaBlendEnable = false; } }
technique FullScreen_FXAA { pass { FragmentShader = FS_FXAA; ZEnable = false; AlphaBlendEnable = false; } }
technique FullScreen_Damage { pass { FragmentShader = FS_Damage; ZEnable = false; AlphaBlendEnable = false; } }
technique FullScreen_BlastGuard { pass { FragmentShader = FS_BlastGuard; ZEnable = false; AlphaBlendEnable = false; } }
technique Bloom_Combine {
    pass { FragmentShader = FS_Bloom_Combine; ZEnable = false; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = One; }
}
technique GameOver { pass { FragmentShader = FS_GameOver; ZEnable = false; AlphaBlendEnable = false; } }
technique FullScreen { pass { FragmentShader = FS_FullScreen; ZEnable = false; AlphaBlendEnable = false; } }

// ---------------------------------------------------------------- menus
// Screen quads and texts of the menus, through the fixed-function stage's
// varyings. g_fFloat1 to g_fFloat4 are the draw's own parameters.

// Brightened by the strength in float 1 (highlight bars and badges).
fragmentshader FS_Glow {
    in vec4 gfx_Color; in vec2 gfx_TexCoord0;
    out vec4 color;
    void main() {
        vec4 c = texture(baseMap, gfx_TexCoord0) * gfx_Color;
        color = vec4(min(c.rgb * g_fFloat1, vec3(1.0)), c.a);
    }
}

// The selected row's text: a warm gradient that runs down the screen in
// bands as high as a row.
fragmentshader FS_MainMenu_TextGradient {
    in vec4 gfx_Color; in vec2 gfx_TexCoord0;
    out vec4 color;
    void main() {
        float t = 0.5 + 0.5 * sin(gl_FragCoord.y * 0.13);
        vec3 gradient = mix(vec3(1.0, 0.96, 0.62), vec3(1.0, 0.58, 0.12), t);
        color = vec4(gradient, texture(baseMap, gfx_TexCoord0).a * gfx_Color.a);
    }
}

// The circuit pattern lit by the gradient on stage 1, which travels along
// the tracks with the game ticks.
fragmentshader FS_MainMenu_Circuits {
    in vec4 gfx_Color; in vec2 gfx_TexCoord0;
    out vec4 color;
    void main() {
        vec4 circuit = texture(baseMap, gfx_TexCoord0);
        float travel = fract(gfx_TexCoord0.x * 0.5 + gfx_TexCoord0.y * 0.25 - g_v4dGameFrameBrightness.x / 480.0);
        vec3 light = texture(stage1Map, vec2(travel, 0.5)).rgb;
        color = vec4(circuit.rgb * (0.35 + 0.65 * light), circuit.a * gfx_Color.a);
    }
}

// A highlight bar wiped on from the left: float 2 is the share shown, float
// 3 turns the texture coordinate into a share of the picture, float 1 the
// strength.
fragmentshader FS_MainMenu_HighlightMask {
    in vec4 gfx_Color; in vec2 gfx_TexCoord0;
    out vec4 color;
    void main() {
        vec4 c = texture(baseMap, gfx_TexCoord0) * gfx_Color;
        float shown = step(gfx_TexCoord0.x * g_fFloat3, g_fFloat2);
        color = vec4(min(c.rgb * g_fFloat1, vec3(1.0)), c.a * shown);
    }
}

// The dialogs' highlight bar wiped on from the left by the share in float 2.
fragmentshader FS_SubMenu_HighlightMask {
    in vec4 gfx_Color; in vec2 gfx_TexCoord0;
    out vec4 color;
    void main() {
        vec4 c = texture(baseMap, gfx_TexCoord0) * gfx_Color;
        float shown = step(gfx_TexCoord0.x, g_fFloat2);
        color = vec4(min(c.rgb * g_fFloat1, vec3(1.0)), c.a * shown);
    }
}

// The picture's shading in the tint of floats 1 to 3, by the strength in
// float 4.
fragmentshader FS_MainMenu_ColorOverlay {
    in vec4 gfx_Color; in vec2 gfx_TexCoord0;
    out vec4 color;
    void main() {
        vec4 c = texture(baseMap, gfx_TexCoord0) * gfx_Color;
        float shade = dot(c.rgb, vec3(0.3, 0.59, 0.11));
        vec3 tinted = vec3(g_fFloat1, g_fFloat2, g_fFloat3) * (0.45 + 1.1 * shade);
        color = vec4(mix(c.rgb, min(tinted, vec3(1.0)), clamp(g_fFloat4, 0.0, 1.0)), c.a);
    }
}

technique Glow { pass { FragmentShader = FS_Glow; } }
technique MainMenu_TextGradient { pass { FragmentShader = FS_MainMenu_TextGradient; } }
technique MainMenu_Circuits { pass { FragmentShader = FS_MainMenu_Circuits; } }
technique MainMenu_HighlightMask { pass { FragmentShader = FS_MainMenu_HighlightMask; } }
technique SubMenu_HighlightMask { pass { FragmentShader = FS_SubMenu_HighlightMask; } }
technique MainMenu_ColorOverlay { pass { FragmentShader = FS_MainMenu_ColorOverlay; } }
