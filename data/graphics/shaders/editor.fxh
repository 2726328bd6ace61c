// The level editor's techniques and parameters: its 3D view's faces (flat,
// tinted by highlight and selection, or lit by each light with a cube
// shadow) and things, over the parameters of common.fxh.

// The distance from the light to the nearest face, in every direction.
samplerCube editorShadowCube = 1;

glsl {
    uniform int g_iEditMode;

    // The tint of a highlighted face in the current edit mode.
    vec3 EditorHighlightColor() {
        if (g_iEditMode == 0) return vec3(0.5, 1.0, 0.0);
        if (g_iEditMode == 1) return vec3(1.0, 1.0, 0.0);
        if (g_iEditMode == 4) return vec3(0.0, 1.0, 1.0);
        if (g_iEditMode == 6) return vec3(1.0, 0.0, 1.0);
        return vec3(1.0, 0.5, 0.0);
    }

    // The light's strength at a distance: its attenuation factor under the
    // fade its type names (x none, y linear, z quadratic), nothing beyond
    // its radius.
    float EditorLightFade(float distance) {
        float radius = max(g_v4dLightColorRadius.w, 1.0);
        if (distance > radius)
            return 0.0;
        float linear = 1.0 - distance / radius;
        return g_v4dLightAttenuation.x + g_v4dLightAttenuation.y * linear + g_v4dLightAttenuation.z * linear * linear;
    }

    // The light reaching a point of a face: fade, facing and shadow. A
    // direction in which nothing was drawn into the shadow cube holds 0.
    vec3 EditorLight(vec3 world, vec3 normal) {
        vec3 toLight = g_v4dLightPositionIntensity.xyz - world;
        float distance = length(toLight);
        float facing = max(dot(normalize(normal), toLight / max(distance, 0.0001)), 0.0);
        float nearest = texture(editorShadowCube, -toLight).r;
        float lit = nearest <= 0.0 || distance <= nearest + 2.0 ? 1.0 : 0.0;
        return g_v4dLightColorRadius.rgb * EditorLightFade(distance) * facing * lit;
    }

    // The spot light's cone: full inside phi, none outside theta (half
    // angles in degrees), around its direction.
    float EditorSpotCone(vec3 world) {
        vec3 fromLight = normalize(world - g_v4dLightPositionIntensity.xyz);
        float along = dot(fromLight, normalize(g_v4dLightDirectionFadeOutType.xyz));
        return smoothstep(cos(radians(g_v4dLightTypePhiTheta.z)), cos(radians(g_v4dLightTypePhiTheta.y)), along);
    }
}

// ---------------------------------------------------------------- vertex shaders

// Map faces: position, normal, diffuse colour, texture coordinates.
vertexshader VS_EditorFace {
    layout(location = GFX_ATTR_POSITION) in vec3 inPosition;
    layout(location = GFX_ATTR_NORMAL) in vec3 inNormal;
    layout(location = GFX_ATTR_COLOR0) in vec4 inColor;
    layout(location = GFX_ATTR_TEXCOORD0) in vec2 inUv;
    out vec2 vUv;
    out vec4 vColor;
    out vec3 vWorld;
    out vec3 vNormal;
    invariant gl_Position;
    void main() {
        gl_Position = matWorldViewProjection * vec4(inPosition, 1.0);
        vUv = inUv;
        vColor = inColor;
        vWorld = (matWorld * vec4(inPosition, 1.0)).xyz;
        vNormal = (matWorld * vec4(inNormal, 0.0)).xyz;
    }
}

// Things (meshes) and the highlighted faces of the lit view: position,
// normal, texture coordinates.
vertexshader VS_EditorThing {
    layout(location = GFX_ATTR_POSITION) in vec3 inPosition;
    layout(location = GFX_ATTR_NORMAL) in vec3 inNormal;
    layout(location = GFX_ATTR_TEXCOORD0) in vec2 inUv;
    out vec2 vUv;
    out vec3 vNormal;
    invariant gl_Position;
    void main() {
        gl_Position = matWorldViewProjection * vec4(inPosition, 1.0);
        vUv = inUv;
        vNormal = inNormal;
    }
}

// ---------------------------------------------------------------- fragment shaders

fragmentshader FS_EditorFace_Texture {
    in vec2 vUv; in vec4 vColor;
    out vec4 color;
    void main() { color = texture(baseMap, vUv) * vColor * vec4(1.0, 1.0, 1.0, g_fFaceAlpha); }
}

fragmentshader FS_EditorFace_Highlight {
    out vec4 color;
    void main() { color = vec4(EditorHighlightColor(), 0.5); }
}

fragmentshader FS_EditorFace_Selected {
    out vec4 color;
    void main() { color = vec4(1.0, 0.0, 0.0, 0.5); }
}

fragmentshader FS_EditorFace_Ambient {
    in vec4 vColor;
    out vec4 color;
    void main() { color = vec4(vColor.rgb, 1.0); }
}

fragmentshader FS_EditorFace_TextureModulate {
    in vec2 vUv;
    out vec4 color;
    void main() { color = vec4(texture(baseMap, vUv).rgb, 1.0); }
}

fragmentshader FS_EditorThing {
    in vec2 vUv; in vec3 vNormal;
    out vec4 color;
    void main() {
        float shade = 0.6 + 0.4 * max(dot(normalize(vNormal), normalize(vec3(0.3, 0.8, -0.5))), 0.0);
        vec4 base = texture(baseMap, vUv) * g_v4dThingColorBlend;
        color = vec4(base.rgb * shade, base.a);
    }
}

fragmentshader FS_EditorShadowDistance {
    in vec3 vWorld;
    out vec4 color;
    void main() { color = vec4(length(vWorld - g_v4dLightPositionIntensity.xyz), 0.0, 0.0, 1.0); }
}

fragmentshader FS_EditorPointLight {
    in vec3 vWorld; in vec3 vNormal;
    out vec4 color;
    void main() { color = vec4(EditorLight(vWorld, vNormal), 1.0); }
}

fragmentshader FS_EditorSpotLight {
    in vec3 vWorld; in vec3 vNormal;
    out vec4 color;
    void main() { color = vec4(EditorLight(vWorld, vNormal) * EditorSpotCone(vWorld), 1.0); }
}

// ---------------------------------------------------------------- techniques

// The flat view: pass 0 textures every face, pass 1 tints the highlighted
// ones by the edit mode, pass 2 the selected ones red.
technique Editor_Face_NoEffects {
    pass { VertexShader = VS_EditorFace; FragmentShader = FS_EditorFace_Texture; }
    pass {
        VertexShader = VS_EditorFace; FragmentShader = FS_EditorFace_Highlight;
        ZWriteEnable = false; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    }
    pass {
        VertexShader = VS_EditorFace; FragmentShader = FS_EditorFace_Selected;
        ZWriteEnable = false; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    }
}

// The lit view: the ambient light of every face, then each light added,
// then the textures multiplied in.
technique Main_Face_Ambient {
    pass { VertexShader = VS_EditorFace; FragmentShader = FS_EditorFace_Ambient; AlphaBlendEnable = false; }
}
technique BuildShadowMap {
    pass {
        VertexShader = VS_EditorFace; FragmentShader = FS_EditorShadowDistance;
        ColorWriteEnable = Red | Green | Blue | Alpha; AlphaBlendEnable = false; ZWriteEnable = true;
        CullMode = None;
    }
}
technique PointLight_Shadow {
    pass {
        VertexShader = VS_EditorFace; FragmentShader = FS_EditorPointLight;
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = One; ZWriteEnable = false; ZFunc = LessEqual;
        AddressU[1] = Clamp; AddressV[1] = Clamp; AddressW[1] = Clamp; MinFilter[1] = Point; MagFilter[1] = Point;
        MipFilter[1] = None;
    }
}
technique SpotLight_Shadow {
    pass {
        VertexShader = VS_EditorFace; FragmentShader = FS_EditorSpotLight;
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = One; ZWriteEnable = false; ZFunc = LessEqual;
        AddressU[1] = Clamp; AddressV[1] = Clamp; AddressW[1] = Clamp; MinFilter[1] = Point; MagFilter[1] = Point;
        MipFilter[1] = None;
    }
}
// The plain point and spot lights, without shadows.
technique PointLight {
    pass {
        VertexShader = VS_EditorFace; FragmentShader = FS_EditorPointLight;
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = One; ZWriteEnable = false; ZFunc = LessEqual;
    }
}
technique SpotLight {
    pass {
        VertexShader = VS_EditorFace; FragmentShader = FS_EditorSpotLight;
        AlphaBlendEnable = true; SrcBlend = One; DestBlend = One; ZWriteEnable = false; ZFunc = LessEqual;
    }
}
technique Main_Face_Texture {
    pass {
        VertexShader = VS_EditorFace; FragmentShader = FS_EditorFace_TextureModulate;
        AlphaBlendEnable = true; SrcBlend = DestColor; DestBlend = Zero; ZWriteEnable = false; ZFunc = LessEqual;
    }
}
// Translucent faces of the lit view, with the flat view's tints.
technique Editor_Face_AmbientTexture_Alpha {
    pass { VertexShader = VS_EditorFace; FragmentShader = FS_EditorFace_Texture; ZWriteEnable = false; }
    pass {
        VertexShader = VS_EditorFace; FragmentShader = FS_EditorFace_Highlight;
        ZWriteEnable = false; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    }
    pass {
        VertexShader = VS_EditorFace; FragmentShader = FS_EditorFace_Selected;
        ZWriteEnable = false; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    }
}

// Things, and the highlighted and selected faces of the lit view: the
// texture under the thing's colour.
technique Thing_Main { pass { VertexShader = VS_EditorThing; FragmentShader = FS_EditorThing; } }
