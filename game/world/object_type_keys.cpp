// Helpers for the ParseEntry callbacks: the property error, the hand-over of
// unknown keys to the ancestors, and the list properties of the type record.
#include "game/world/object_type.h"

#include "core/error.h"
#include "core/parser.h"
#include "core/text.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

// Formats the caller's text, then appends the type. For example, ("Imp", "bad %d", 3) produces
// "bad 3\n\nType: Imp" before the fatal error.
void OBJECTTYPE_ParseError(const char* typeName, const char* format, ...)
{
    char text[ERROR_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    TEXT_FormatV(text, sizeof(text), format, args);
    va_end(args);
    char message[ERROR_TEXT_SIZE];
    TEXT_Format(message, sizeof(message), "%s\n\nType: %s", text, typeName);
    ERROR_FatalError("%s", message);
}

// While the list is being built the parent is known by name only.
static const ObjectType* objecttype_ParentOf(const ObjectType& type)
{
    // After Construct the pointer is set and the name cleared; before that, the name is looked up.
    // Object has neither, which ends every walk.
    if (type.parent)
        return type.parent;
    return type.parentName[0] ? OBJECTTYPE_FindType(type.parentName) : nullptr;
}

bool OBJECTTYPE_ParseEntryInAncestors(ObjectType* type, const char* key, const char* value, ObjectParseEntryFn self)
{
    const ObjectType* ancestor = objecttype_ParentOf(*type);
    // Only the nearest ancestor is passed over when it shares the caller's ParseEntry; an ancestor
    // further up with the same function is still asked.
    if (ancestor && ancestor->ParseEntry == self)
        ancestor = objecttype_ParentOf(*ancestor);
    for (; ancestor; ancestor = objecttype_ParentOf(*ancestor))
        if (ancestor->ParseEntry && ancestor->ParseEntry(type, key, value, false))
            return true;
    return false;
}

// Reads "," and the token after it into dest; a missing comma is fatal with
// the property named ("%s: Expected ',' in textureoverride definition.").
static bool objecttype_NextAfterComma(const char* function, const char* property, char* dest, size_t size)
{
    // The comma must be its own token. The token after it is copied even if the text has ended.
    if (!PARSER_NextToken() || strcmp(PARSER_GetToken(), ",") != 0) {
        ERROR_FatalError("%s: Expected ',' in %s definition.", function, property);
        return false;
    }
    PARSER_NextToken();
    TEXT_Copy(dest, size, PARSER_GetToken());
    return true;
}

void OBJECTTYPE_ParseGiveItem(const char* function, ObjectType* type, const char* value)
{
    NamedValue item{};
    TEXT_Copy(item.name, value);
    // The item name is taken without checking; a missing comma is a property error that names the
    // type.
    if (!PARSER_NextToken() || strcmp(PARSER_GetToken(), ",") != 0) {
        OBJECTTYPE_ParseError(type->name, "%s: Expected ',' in giveitem definition for object, \"%s\"!", function,
                              type->name);
        return;
    }
    // atoi, clamped to 32 bits.
    PARSER_NextToken();
    const long long amount = strtoll(PARSER_GetToken(), nullptr, 10);
    // A value outside 32 bits is clamped: "99999999999" becomes 2147483647. A non-numeric token
    // gives 0.
    item.value = int32_t(amount < INT32_MIN ? INT32_MIN : amount > INT32_MAX ? INT32_MAX : amount);
    type->giveItems.push_back(item);
}

void OBJECTTYPE_ParseTextureOverride(const char* function, ObjectType* type, const char* value)
{
    TextureName source{};
    TextureName replacement{};
    TEXT_Copy(source.name, value);
    if (!objecttype_NextAfterComma(function, "textureoverride", replacement.name, sizeof(replacement.name)))
        return;
    // Both entries are pushed only after both names are read, so index i of the source list always
    // matches index i of the replacement list.
    type->textureOverrideSources.push_back(source);
    type->textureOverrideReplacements.push_back(replacement);
}

void OBJECTTYPE_ParseAnimCallback(const char* function, ObjectType* type, const char* value)
{
    AnimationCallback callback{};
    TEXT_Copy(callback.animation, value);
    char time[PARSER_TOKEN_SIZE];
    char event[PARSER_TOKEN_SIZE];
    if (!objecttype_NextAfterComma(function, "animcallback", time, sizeof(time)) ||
        !objecttype_NextAfterComma(function, "animcallback", event, sizeof(event)))
        return;
    // The event field holds 32 bytes, so an event of 31 characters fits and one of 32 is refused.
    if (strlen(event) >= sizeof(callback.event)) {
        OBJECTTYPE_ParseError(type->name, "%s: The animcallback event \"%s\" is longer than %d characters!", function,
                              event, int(sizeof(callback.event) - 1));
        return;
    }
    TEXT_Copy(callback.event, event);
    // A time that is not a number gives 0.
    callback.time = float(atof(time));
    type->animationCallbacks.push_back(callback);
}
