// What the light property pages show and change: the colour, intensity,
// radius and fade type of every selected light of a page's type family at
// once (and, per family, the cone angles and the light script). A field
// shows the lights' common value and is empty when they differ; an empty
// field leaves the value alone.
#pragma once

#include "editor/model/editing/page_fields.h"

#include <string>
#include <vector>

class CCoronaObject;
class CLightObject;

// The page families: each page edits its type and the types derived from it.
enum LightFamily { LIGHTFAMILY_LIGHT, LIGHTFAMILY_SPOT, LIGHTFAMILY_DYNAMIC, LIGHTFAMILY_DYNAMIC_SPOT };

bool LIGHTPAGE_HasCone(LightFamily family);
bool LIGHTPAGE_HasScript(LightFamily family);

// The field texts of a page, as shown and as typed.
struct LightPageFields {
    std::string red, green, blue, intensity, radius, inner, outer;
    int fade = -1; // 0 none, 1 linear, 2 quadratic; -1 no selection
    std::string script;
};

// The script field of lights whose scripts differ.
constexpr const char* LIGHTPAGE_VARIOUS = "<various>";

// The lights of the family that are selected or are the highlighted thing.
std::vector<CLightObject*> LIGHTPAGE_Edited(LightFamily family);
// Their common values: "%3.4f" for colour and intensity, "%3.2f" for radius
// and angles, empty (the script "<various>") where the lights differ.
LightPageFields LIGHTPAGE_Gather(LightFamily family);
// The light page's fields in their order on the page.
enum LightPageField { LIGHTFIELD_RED, LIGHTFIELD_GREEN, LIGHTFIELD_BLUE, LIGHTFIELD_INTENSITY, LIGHTFIELD_RADIUS,
                      LIGHTFIELD_INNER, LIGHTFIELD_OUTER };

// The first typed field (cut as Apply reads it) that cannot be set on every
// light of the family: a colour takes a number from 0 to 1, the intensity
// from 0 to 100 (and "++n" or "--n" must leave every light's there), the
// radius from 0 to 65535 (the whole map's width), the cone angles from 0 to
// 180 degrees with the inner cone no wider than the outer one. An empty
// field keeps each light's own value, which the cone check then uses.
PageRefusal LIGHTPAGE_Check(LightFamily family, const LightPageFields& typed);
// Sets every typed value on the lights (colour from 7 bytes, the numbers
// from 16, the script from 259, each cut at a whole character); an
// intensity of "++n" or "--n" raises or lowers each light's own by n,
// except on the spot light page.
// A new radius recomputes the light's box, new angles its cone; the
// lightmap is out of date and the faces are relit.
void LIGHTPAGE_Apply(LightFamily family, const LightPageFields& typed);

// The corona page: red, green, blue and alpha of every corona that is
// selected or is the highlighted thing, as "%d" when they all have the same
// colour, all four empty otherwise.
struct CoronaPageFields {
    std::string red, green, blue, alpha;
};
std::vector<CCoronaObject*> CORONAPAGE_Edited();
CoronaPageFields CORONAPAGE_Gather();
// The first typed field (red, green, blue, alpha: 0 to 3) that is not a
// whole number from 0 to 255.
PageRefusal CORONAPAGE_Check(const CoronaPageFields& typed);
// Only with all four fields typed (7 characters each, read as integers)
// every such corona gets alpha << 24 | (red & 255) << 16 | (green & 255) << 8
// | (blue & 255); with any field empty nothing changes.
void CORONAPAGE_Apply(const CoronaPageFields& typed);
