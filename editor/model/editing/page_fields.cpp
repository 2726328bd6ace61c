/*
 * Reads a page field's text as a finite number and checks it against the field's range.
 * PAGEFIELD_Check tests the number first and the range second; a failure at either step goes
 * through PAGEFIELD_Refuse, which adds the PAGEFIELD_Takes sentence after it.
 */
#include "editor/model/editing/page_fields.h"

#include "core/text.h"

#include <cmath>
#include <cstdlib>

// strtod skips leading blanks, and only spaces and tabs may follow the number, so empty text, "2x"
// or the infinite "1e999" fail.
bool PAGEFIELD_Number(const std::string& text, double& value)
{
    const char* start = text.c_str();
    char* end = nullptr;
    value = strtod(start, &end);
    if (end == start || !std::isfinite(value))
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    return *end == 0;
}

std::string PAGEFIELD_Takes(const FieldRange& range)
{
    char text[160];
    TEXT_Format(text, sizeof(text), "%s takes a %s from %.10g to %.10g.", range.name,
                range.whole ? "whole number" : "number", range.low, range.high);
    return text;
}

PageRefusal PAGEFIELD_Refuse(int field, const FieldRange& range, const char* format, const std::string& typed)
{
    char said[160];
    TEXT_Format(said, sizeof(said), format, range.name, typed.c_str());
    return {field, std::string(said) + " " + PAGEFIELD_Takes(range)};
}

bool PAGEFIELD_Check(int field, const FieldRange& range, const std::string& typed, double& value,
                     PageRefusal& refusal)
{
    // "2.5" in a whole-number field is refused as not a whole number before its range is looked
    // at.
    if (!PAGEFIELD_Number(typed, value) || (range.whole && value != std::floor(value))) {
        const char* said = range.whole ? "%s: \"%s\" is not a whole number." : "%s: \"%s\" is not a number.";
        refusal = PAGEFIELD_Refuse(field, range, said, typed);
        return false;
    }
    if (value < range.low || value > range.high) {
        refusal = PAGEFIELD_Refuse(field, range, "%s: %s is out of range.", typed);
        return false;
    }
    return true;
}
