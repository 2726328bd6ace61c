/*
 * Serves the property pages for lights and coronas. Each page gathers its fields from every
 * selected or highlighted thing of its kind, checks what the user typed, and applies it to that
 * same set. Gather shows a value only when all the edited things share it and leaves the field
 * empty otherwise. On apply, an empty field is left untouched, so mixed values survive an edit of
 * other fields. Apply parses with atof and atoi without range checks, so the ranges hold only for
 * text that has passed Check. Applying to lights marks the light map stale and relights faces.
 */
#include "editor/model/editing/light_pages.h"

#include "core/text.h"
#include "editor/model/editor_services.h"
#include "editor/model/light_object.h"
#include "editor/model/map.h"
#include "editor/model/object.h"
#include "editor/model/object_type.h"

#include <cstdlib>
#include <functional>

namespace {

// The family picks the builtin type whose things the page edits; any family not listed here is a
// plain light.
BuiltinTypeId lightpage_Type(LightFamily family)
{
    switch (family) {
    case LIGHTFAMILY_SPOT:
        return BUILTIN_SPOTLIGHT;
    case LIGHTFAMILY_DYNAMIC:
        return BUILTIN_DYNAMICLIGHT;
    case LIGHTFAMILY_DYNAMIC_SPOT:
        return BUILTIN_DYNAMICSPOTLIGHT;
    default:
        return BUILTIN_LIGHTOBJECT;
    }
}

// Only dynamic lights and dynamic spotlights carry a script; any other light answers null.
LightScript* lightpage_Script(CLightObject* light)
{
    if (auto* dynamic = dynamic_cast<CDynamicLight*>(light))
        return &dynamic->script;
    if (auto* dynamic = dynamic_cast<CDynamicSpotLight*>(light))
        return &dynamic->script;
    return nullptr;
}

std::string lightpage_Format(const char* format, float value)
{
    char text[32];
    TEXT_Format(text, sizeof(text), format, double(value));
    return text;
}

// A value shown when every light has it, else an empty field.
std::string lightpage_Common(const std::vector<CLightObject*>& lights, const char* format,
                             const std::function<float(const CLightObject*)>& value)
{
    // No lights gives an empty field, and so does any disagreement. Because the test is ==, a NaN
    // never equals even itself, so it also empties the field.
    if (lights.empty())
        return "";
    const float first = value(lights[0]);
    for (const CLightObject* light : lights)
        if (!(value(light) == first))
            return "";
    return lightpage_Format(format, first);
}

// The text as the page reads it: at most count bytes, whole characters.
std::string lightpage_Cut(const std::string& text, size_t count)
{
    // The count is a cap in bytes: with a cap of 7, "0.12345678" reads as "0.12345".
    return text.substr(0, TEXT_WholeLength(text.data(), text.size(), count));
}

// These ranges and the texts array in LIGHTPAGE_Check are both indexed by the LIGHTFIELD values
// from red to outer, so their order has to match.
const FieldRange lightpage_RANGES[] = {
    {"Red", 0.0, 1.0, false},         {"Green", 0.0, 1.0, false},     {"Blue", 0.0, 1.0, false},
    {"Intensity", 0.0, 100.0, false}, {"Radius", 0.0, 65535.0, false}, {"Inner", 0.0, 180.0, false},
    {"Outer", 0.0, 180.0, false},
};

} // namespace

bool LIGHTPAGE_HasCone(LightFamily family)
{
    return family == LIGHTFAMILY_SPOT || family == LIGHTFAMILY_DYNAMIC_SPOT;
}

bool LIGHTPAGE_HasScript(LightFamily family)
{
    return family == LIGHTFAMILY_DYNAMIC || family == LIGHTFAMILY_DYNAMIC_SPOT;
}

// Because IsKindOf accepts derived types, a family's page also gathers lights whose type derives
// from that family's type.
std::vector<CLightObject*> LIGHTPAGE_Edited(LightFamily family)
{
    std::vector<CLightObject*> lights;
    const EditorObjectType* type = OBJECTTYPE_GetBuiltinType(lightpage_Type(family));
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
        CObject* object = OBJECT_GetObject(i);
        CLightObject* light = dynamic_cast<CLightObject*>(object);
        if (light && object->IsKindOf(type) && (light->selected || MAP_IsHighlightedThing(light)))
            lights.push_back(light);
    }
    return lights;
}

LightPageFields LIGHTPAGE_Gather(LightFamily family)
{
    const std::vector<CLightObject*> lights = LIGHTPAGE_Edited(family);
    LightPageFields fields;
    fields.red = lightpage_Common(lights, "%3.4f", [](const CLightObject* l) { return l->red; });
    fields.green = lightpage_Common(lights, "%3.4f", [](const CLightObject* l) { return l->green; });
    fields.blue = lightpage_Common(lights, "%3.4f", [](const CLightObject* l) { return l->blue; });
    fields.intensity = lightpage_Common(lights, "%3.4f", [](const CLightObject* l) { return l->intensity; });
    fields.radius = lightpage_Common(lights, "%3.2f", [](const CLightObject* l) { return l->lightRadius; });
    // Cone fields exist only for the spot families. A light that is not a CSpotLight counts as 0
    // here, so a mix of spot and other lights shows empty unless every spot angle is 0.
    if (LIGHTPAGE_HasCone(family)) {
        auto spot = [](const CLightObject* l) { return dynamic_cast<const CSpotLight*>(l); };
        fields.inner = lightpage_Common(lights, "%3.2f", [&](const CLightObject* l) { return spot(l) ? spot(l)->inner : 0.0f; });
        fields.outer = lightpage_Common(lights, "%3.2f", [&](const CLightObject* l) { return spot(l) ? spot(l)->outer : 0.0f; });
    }
    // -1 marks mixed: fades of 1, 1 and 2 end at -1.
    for (size_t i = 0; i < lights.size(); ++i) {
        if (i == 0)
            fields.fade = lights[0]->fadeType;
        else if (lights[i]->fadeType != fields.fade)
            fields.fade = -1;
    }
    // A shared fade outside 0 to 2 is shown as mixed as well.
    if (fields.fade < 0 || fields.fade > 2)
        fields.fade = -1;
    // The script shows the first light's text, or LIGHTPAGE_VARIOUS as soon as one differs; the
    // loop stops at that first difference.
    if (LIGHTPAGE_HasScript(family)) {
        for (size_t i = 0; i < lights.size(); ++i) {
            const LightScript* script = lightpage_Script(lights[i]);
            const char* text = script ? script->text : "";
            if (i == 0) {
                fields.script = text;
            } else if (fields.script != text) {
                fields.script = LIGHTPAGE_VARIOUS;
                break;
            }
        }
    }
    return fields;
}

PageRefusal LIGHTPAGE_Check(LightFamily family, const LightPageFields& typed)
{
    // The texts are cut to the same caps that Apply uses (7 bytes for colours, 16 for the rest),
    // so Check judges exactly what Apply will parse.
    const std::string texts[] = {lightpage_Cut(typed.red, 7),        lightpage_Cut(typed.green, 7),
                                 lightpage_Cut(typed.blue, 7),       lightpage_Cut(typed.intensity, 16),
                                 lightpage_Cut(typed.radius, 16),    lightpage_Cut(typed.inner, 16),
                                 lightpage_Cut(typed.outer, 16)};
    // A "++" or "--" prefix makes the intensity relative, except for plain spotlights, where the
    // text is checked as an ordinary number.
    const bool relative = family != LIGHTFAMILY_SPOT && texts[LIGHTFIELD_INTENSITY].size() >= 2 &&
                          (texts[LIGHTFIELD_INTENSITY].compare(0, 2, "++") == 0 ||
                           texts[LIGHTFIELD_INTENSITY].compare(0, 2, "--") == 0);
    // For families without a cone, the inner and outer texts are never checked.
    const int last = LIGHTPAGE_HasCone(family) ? LIGHTFIELD_OUTER : LIGHTFIELD_RADIUS;
    double values[7] = {};
    PageRefusal refusal;
    for (int field = LIGHTFIELD_RED; field <= last; ++field) {
        const std::string& text = texts[field];
        if (text.empty())
            continue;
        // With intensities of 50 and 95, "++10" is refused because 105 exceeds 100, while "--10"
        // gives 40 and 85 and passes.
        if (field == LIGHTFIELD_INTENSITY && relative) {
            // The step is any number; each light's intensity must stay in
            // range once it is taken.
            double step = 0.0;
            if (!PAGEFIELD_Number(text.substr(2), step))
                return PAGEFIELD_Refuse(field, lightpage_RANGES[field], "%s: \"%s\" is not a number after ++ or --.",
                                        text);
            for (const CLightObject* light : LIGHTPAGE_Edited(family)) {
                const double result = double(light->intensity) + (text[0] == '+' ? step : -step);
                if (result < lightpage_RANGES[field].low || result > lightpage_RANGES[field].high)
                    return PAGEFIELD_Refuse(field, lightpage_RANGES[field], "%s: %s would take a light out of range.",
                                            text);
            }
            continue;
        }
        // PAGEFIELD_Check parses and range-checks the text, keeps the number in values for the
        // cone test below, and fills refusal when it fails.
        if (!PAGEFIELD_Check(field, lightpage_RANGES[field], text, values[field], refusal))
            return refusal;
    }
    // With no cone or no typed angle, the result is the refusal as it stands, which is the default
    // one once every field has passed.
    if (!LIGHTPAGE_HasCone(family) || (texts[LIGHTFIELD_INNER].empty() && texts[LIGHTFIELD_OUTER].empty()))
        return refusal;
    // The inner cone lies within the outer one, for every light once the
    // typed angles are set (an empty one keeps the light's own).
    for (const CLightObject* light : LIGHTPAGE_Edited(family)) {
        const auto* spot = dynamic_cast<const CSpotLight*>(light);
        if (!spot)
            continue;
        // A typed inner of 40 with outer left empty is refused for a light whose own outer is 30.
        const double inner = texts[LIGHTFIELD_INNER].empty() ? spot->inner : values[LIGHTFIELD_INNER];
        const double outer = texts[LIGHTFIELD_OUTER].empty() ? spot->outer : values[LIGHTFIELD_OUTER];
        if (inner > outer) {
            char said[200];
            TEXT_Format(said, sizeof(said),
                        "Inner: a cone of %g degrees is wider than its outer cone of %g. Inner takes a number from 0 "
                        "to 180 no greater than Outer.",
                        inner, outer);
            // The refusal names the field that was typed: Outer when inner is empty, otherwise
            // Inner.
            return {texts[LIGHTFIELD_INNER].empty() ? int(LIGHTFIELD_OUTER) : int(LIGHTFIELD_INNER), said};
        }
    }
    return refusal;
}

void LIGHTPAGE_Apply(LightFamily family, const LightPageFields& typed)
{
    const std::string red = lightpage_Cut(typed.red, 7), green = lightpage_Cut(typed.green, 7),
                      blue = lightpage_Cut(typed.blue, 7), intensity = lightpage_Cut(typed.intensity, 16),
                      radius = lightpage_Cut(typed.radius, 16), inner = lightpage_Cut(typed.inner, 16),
                      outer = lightpage_Cut(typed.outer, 16);
    // The script field holds 259 characters and its terminator.
    const std::string script = lightpage_Cut(typed.script, 259);
    // This is the same relative rule that Check applies, so both read the intensity text the same
    // way.
    const bool relative = family != LIGHTFAMILY_SPOT && intensity.size() >= 2 &&
                          (intensity.compare(0, 2, "++") == 0 || intensity.compare(0, 2, "--") == 0);
    for (CLightObject* light : LIGHTPAGE_Edited(family)) {
        if (!red.empty())
            light->red = float(atof(red.c_str()));
        if (!green.empty())
            light->green = float(atof(green.c_str()));
        if (!blue.empty())
            light->blue = float(atof(blue.c_str()));
        if (relative) {
            // The step moves each light from its own intensity: "--2.5" on 10 and 40 gives 7.5 and
            // 37.5, so the lights keep their difference.
            const float step = float(atof(intensity.c_str() + 2));
            light->intensity += intensity[0] == '+' ? step : -step;
        } else if (!intensity.empty()) {
            light->intensity = float(atof(intensity.c_str()));
        }
        if (!radius.empty()) {
            light->lightRadius = float(atof(radius.c_str()));
            // The bounding box follows the new radius.
            light->CalcBoundingBox();
        }
        // A fade of -1 (mixed) leaves every light's own fade as it was.
        if (typed.fade >= 0 && typed.fade <= 2)
            light->fadeType = typed.fade;
        if (CSpotLight* spot = dynamic_cast<CSpotLight*>(light); spot && LIGHTPAGE_HasCone(family)) {
            if (!inner.empty())
                spot->inner = float(atof(inner.c_str()));
            if (!outer.empty())
                spot->outer = float(atof(outer.c_str()));
            // The cone is rebuilt only when an angle was typed.
            if (!inner.empty() || !outer.empty())
                spot->UpdateCone();
        }
        // The script is written only for script families, and only when the text is neither empty
        // nor the LIGHTPAGE_VARIOUS placeholder, so an untouched mixed field overwrites nothing.
        if (LightScript* text = lightpage_Script(light);
            text && LIGHTPAGE_HasScript(family) && !script.empty() && script != LIGHTPAGE_VARIOUS)
            text->Set(script.c_str());
    }
    WINMAIN_SetLightMapOutOfDate(true);
    WINMAIN_SetMapModified(true);
    MAP_RelightFaces(false);
}

// Any corona that is selected or highlighted is edited; no type check applies beyond the cast.
std::vector<CCoronaObject*> CORONAPAGE_Edited()
{
    std::vector<CCoronaObject*> coronas;
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
        CCoronaObject* corona = dynamic_cast<CCoronaObject*>(OBJECT_GetObject(i));
        if (corona && (corona->selected || MAP_IsHighlightedThing(corona)))
            coronas.push_back(corona);
    }
    return coronas;
}

CoronaPageFields CORONAPAGE_Gather()
{
    const std::vector<CCoronaObject*> coronas = CORONAPAGE_Edited();
    CoronaPageFields fields;
    // An empty selection or mixed colours leave all four fields empty.
    if (coronas.empty())
        return fields;
    const uint32_t color = coronas[0]->color;
    for (const CCoronaObject* corona : coronas)
        if (corona->color != color)
            return fields;
    // The colour is packed with alpha in the top byte, then red, green and blue: 0x80FF4020 shows
    // red 255, green 64, blue 32 and alpha 128.
    fields.red = std::to_string((color >> 16) & 255);
    fields.green = std::to_string((color >> 8) & 255);
    fields.blue = std::to_string(color & 255);
    fields.alpha = std::to_string(color >> 24);
    return fields;
}

PageRefusal CORONAPAGE_Check(const CoronaPageFields& typed)
{
    static const FieldRange ranges[4] = {
        {"Red", 0, 255, true}, {"Green", 0, 255, true}, {"Blue", 0, 255, true}, {"Alpha", 0, 255, true}};
    const std::string texts[4] = {lightpage_Cut(typed.red, 7), lightpage_Cut(typed.green, 7),
                                  lightpage_Cut(typed.blue, 7), lightpage_Cut(typed.alpha, 7)};
    PageRefusal refusal;
    double value = 0.0;
    // The parsed value is discarded; only the range check matters here.
    for (int field = 0; field < 4; ++field)
        if (!texts[field].empty() && !PAGEFIELD_Check(field, ranges[field], texts[field], value, refusal))
            return refusal;
    return refusal;
}

void CORONAPAGE_Apply(const CoronaPageFields& typed)
{
    const std::string red = lightpage_Cut(typed.red, 7), green = lightpage_Cut(typed.green, 7),
                      blue = lightpage_Cut(typed.blue, 7), alpha = lightpage_Cut(typed.alpha, 7);
    // The colour is a single packed value, so all four channels must be typed; if any is empty,
    // every corona stays as it was.
    if (red.empty() || green.empty() || blue.empty() || alpha.empty())
        return;
    // Red 255, green 64, blue 32 and alpha 128 pack to 0x80FF4020. Red, green and blue are masked
    // to 8 bits, and alpha's higher bits fall off the shift.
    const uint32_t color = uint32_t(atoi(alpha.c_str())) << 24 | (uint32_t(atoi(red.c_str())) & 255) << 16 |
                           (uint32_t(atoi(green.c_str())) & 255) << 8 | (uint32_t(atoi(blue.c_str())) & 255);
    const std::vector<CCoronaObject*> coronas = CORONAPAGE_Edited();
    for (CCoronaObject* corona : coronas)
        corona->color = color;
    // The map is marked modified only when some corona was changed.
    if (!coronas.empty())
        WINMAIN_SetMapModified(true);
}
