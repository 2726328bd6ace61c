/*
 * Keeps the surface definitions from the surfacedef folder, read through the shared definition
 * reader, and looks them up by texture name. Lookups return an index that the getters accept as it
 * is. For an out-of-range index the getters answer null, zero or the empty string.
 */
#include "core/surface.h"

#include "core/definition_file.h"
#include "core/error.h"
#include "core/text.h"

#include <cstdlib>
#include <vector>

static std::vector<SurfaceDefinition> surface_surfaces;
static SurfaceDefinition surface_record;

static const char* const surface_FUNCTION = "surface_ParseSurface";
static const char* const surface_MISSING_EQUALS =
    "%s: Missing \"=\" in surface definition for property \"%s\" in file \"%s\"!\n";

static void surface_Property(const char* key, const char* fileName)
{
    // A "+" key takes no "=": the next word names one flag, and its bit is ORed in. Several "+"
    // lines in one record therefore add up, and an unknown word is fatal.
    if (TEXT_EqualNoCase(key, "+")) {
        const char* word = DEFINITION_NextToken();
        if (TEXT_EqualNoCase(word, "nodynamicshadow"))
            surface_record.flags |= SURFACE_NODYNAMICSHADOW;
        else if (TEXT_EqualNoCase(word, "nodecals"))
            surface_record.flags |= SURFACE_NODECALS;
        else
            ERROR_FatalError("%s: Unknown flag \"%s\" in surface definition in file \"%s\"!\n", surface_FUNCTION, word,
                             fileName);
        return;
    }
    // "damage" reads a braced list of three integers, such as {5, 10, 20}; atoi turns a
    // non-numeric entry into 0.
    if (TEXT_EqualNoCase(key, "damage")) {
        if (!DEFINITION_Expect("=", surface_MISSING_EQUALS, surface_FUNCTION, key, fileName))
            return;
        static const DefinitionListMessages messages = {"%s: Expected '{' in \"%s\" surface definition.",
                                                        "%s: Expected ',' in \"%s\" surface definition.",
                                                        "%s: Expected '}' in \"%s\" surface definition."};
        char values[3][PARSER_TOKEN_SIZE];
        if (!DEFINITION_ReadList(values, 3, messages, surface_FUNCTION, key))
            return;
        for (int i = 0; i < 3; i++)
            surface_record.damage[i] = atoi(values[i]);
        return;
    }
    char value[PARSER_TOKEN_SIZE];
    if (!DEFINITION_ReadValue(value, surface_MISSING_EQUALS, surface_FUNCTION, key, fileName))
        return;
    if (TEXT_EqualNoCase(key, "texture"))
        TEXT_Copy(surface_record.texture, value);
    else if (TEXT_EqualNoCase(key, "impactevent"))
        TEXT_Copy(surface_record.impactEvent, value);
    else
        ERROR_FatalError("%s: Unknown property \"%s\" in surface definition in file \"%s\"!\n", surface_FUNCTION, key,
                         fileName);
}

void surface_ParseSurface(const char* fileName)
{
    // The record is zeroed before each definition, so flags start empty and only the "+" lines of
    // that record set bits.
    static const DefinitionRecordReader reader = {
        "clearsurfaces",
        [] { surface_surfaces.clear(); },
        [] { surface_record = SurfaceDefinition{}; },
        surface_Property,
        [] { surface_surfaces.push_back(surface_record); },
    };
    DEFINITION_ParseRecords(reader, fileName);
}

void SURFACE_Construct()
{
    DEFINITION_ReadFolder("surfacedef", surface_ParseSurface);
}

void SURFACE_Destruct()
{
    surface_surfaces.clear();
}

int32_t SURFACE_FindSurface(const char* texture)
{
    // Returns the index of the first surface whose texture matches, ignoring case, or -1 when none
    // does.
    for (size_t i = 0; i < surface_surfaces.size(); i++)
        if (TEXT_EqualNoCase(surface_surfaces[i].texture, texture))
            return int32_t(i);
    return -1;
}

SurfaceDefinition* SURFACE_GetSurface(int32_t index)
{
    return index >= 0 && size_t(index) < surface_surfaces.size() ? &surface_surfaces[size_t(index)] : nullptr;
}

// FindSurface's -1 can be passed straight in: GetSurface answers null for it, so the flags read 0
// and the impact event reads the empty string.
uint32_t SURFACE_GetFlags(int32_t index)
{
    const SurfaceDefinition* surface = SURFACE_GetSurface(index);
    return surface ? surface->flags : 0;
}

const char* SURFACE_GetImpactEvent(int32_t index)
{
    const SurfaceDefinition* surface = SURFACE_GetSurface(index);
    return surface ? surface->impactEvent : "";
}
