// The pages of the credits.
#include "game/frontend/story/credits.h"

#include "core/text.h"

// Filled by credits_BuildRoll at construction and read through credits_GetPage; CREDITS_Tick may
// rewrite the last entry.
static CreditsEntry credits_pages[CREDITS_NUM_PAGES];

struct CreditsPageSource {
    const char* heading;
    float scale;
    // Up to three names per page. A null name ends the list, and a null second line means none.
    const char* names[3][2]; // name, second line
};

// Pages are listed in the roll's order. The first page's heading is drawn at scale 4 and all
// others at 1.5, and the first and last pages carry no names.
static const CreditsPageSource credits_SOURCE[CREDITS_NUM_PAGES] = {
    {"QUARN", 4.0f, {}},
    {"Produced By", 1.5f, {{"Maren Ostbye", "Executive Producer"}, {"Tobiah Klenke", nullptr}}},
    {"Character Design", 1.5f, {{"Ilse Varga", nullptr}, {"Dorian Achterberg", nullptr}}},
    {"Interface Design", 1.5f, {{"Pell Rasmussen", nullptr}}},
    {"Level Design", 1.5f, {{"Quentin Moravec", "Lead Designer"}, {"Sabine Holloway", nullptr}}},
    {"Level Texturing", 1.5f, {{"Yusuf Albrecht", nullptr}, {"Nadja Feldkamp", nullptr}}},
    {"Model Design", 1.5f, {{"Corin Talbot", nullptr}, {"Hedda Lindqvist", "Creature Sculpts"}}},
    {"Model Texturing", 1.5f, {{"Ruben Okafor", nullptr}}},
    {"Model Animation", 1.5f, {{"Liesl Danforth", nullptr}, {"Aurelio Penn", "Rigging"}}},
    {"Music and Sound", 1.5f, {{"Ottilie Brandt", "Composer"}, {"Fenwick Marsh", nullptr}}},
    {"Other Graphics", 1.5f, {{"Greta Solberg", nullptr}}},
    {"Programming", 1.5f, {{"Casimir Wendt", "Engine"}, {"Joanna Pires", nullptr}}},
    {"Storyboards", 1.5f, {{"Milo Arkwright", nullptr}, {"Tamsin Vogel", nullptr}}},
    {"Special Thanks", 1.5f, {{"Our Families", "For their patience"}, {"Everyone Who Played", nullptr}}},
    {"THE END", 1.5f, {}},
};

void credits_BuildRoll()
{
    for (uint32_t page = 0; page < CREDITS_NUM_PAGES; page++) {
        const CreditsPageSource& source = credits_SOURCE[page];
        CreditsEntry& entry = credits_pages[page];
        TEXT_Copy(entry.heading, source.heading);
        entry.scale = source.scale;
        // Clearing first lets the roll be rebuilt over an earlier build without doubling the
        // names.
        entry.names.clear();
        for (const auto& name : source.names) {
            if (!name[0])
                break;
            CreditsName added{};
            TEXT_Copy(added.name, name[0]);
            // A null second line becomes an empty string, which CreditsName uses to mean none.
            TEXT_Copy(added.secondLine, name[1] ? name[1] : "");
            entry.names.push_back(added);
        }
    }
}

CreditsEntry& credits_GetPage(uint32_t index)
{
    // Out-of-range indexes clamp to the last page, so index 15, the summary, maps to page 14.
    return credits_pages[index < CREDITS_NUM_PAGES ? index : CREDITS_NUM_PAGES - 1];
}

const CreditsEntry& CREDITS_GetPage(uint32_t index)
{
    return credits_GetPage(index);
}

void CREDITS_Destruct()
{
    for (CreditsEntry& entry : credits_pages)
        entry.names.clear();
}
