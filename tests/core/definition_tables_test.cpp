// The small definition tables read from mod-replaceable files: skills,
// shaders, sky boxes, speakers and surfaces, their clear words, flags,
// lists and the fatal messages of malformed files.
#include "core/shader.h"
#include "core/skill.h"
#include "core/skybox.h"
#include "core/speaker.h"
#include "core/surface.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// All five tables are freed, so each Read starts empty and no test leaves tables for the next.
void DestructTables()
{
    SKILL_Destruct();
    SHADER_Destruct();
    SKYBOX_Destruct();
    SPEAKER_Destruct();
    SURFACE_Destruct();
}

// Runs construct over the files and answers the fatal message, or "".
std::string Read(void (*construct)(), const std::vector<ZipMember>& files)
{
    // The files stay mounted only while Read runs, and the catch below expects a fatal error as
    // FatalErrorThrown while the catcher is alive.
    MountedGame game(files);
    FatalErrorCatcher catcher;
    // Tables from an earlier Read are freed first, so only these files make up the table.
    DestructTables();
    try {
        construct();
    } catch (const FatalErrorThrown& error) {
        return error.what();
    }
    // An empty string means construction ended without a fatal error, which the tests check with
    // EXPECT_EQ against "".
    return "";
}

TEST(DefinitionTables, SkillsWithFlagsDifficultiesMedalsAndClearWord)
{
    // The count of 2 holds only if a.txt is read before b.txt, so that clearskills drops "Old";
    // flag words match regardless of case, as "CheatsMenu" shows.
    EXPECT_EQ(Read(SKILL_Construct,
                   {{"skilldef/a.txt", "{ name = \"Old\" }"},
                    {"skilldef/b.txt", "clearskills\n"
                                       "{ name = \"Easy\" description = \"Gentle\" difficulty = easy + fastspeed\n"
                                       "  + CheatsMenu highestmedal = ruvovazi }\n"
                                       "{ name = Medium difficulty = 1 + veryhighdamage + erasequicksaves }"}}),
              "");
    ASSERT_EQ(SKILL_GetNumSkills(), 2);
    EXPECT_STREQ(SKILL_GetSkillSetting(0)->name, "Easy");
    EXPECT_STREQ(SKILL_GetDescription(0), "Gentle");
    EXPECT_EQ(SKILL_GetDifficulty(0), 0u);
    EXPECT_EQ(SKILL_GetHighestMedal(0), 4u);
    EXPECT_EQ(SKILL_GetFlags(0), uint32_t(SKILL_FASTSPEED | SKILL_CHEATSMENU));
    // No highestmedal: bronze; "1" is medium.
    EXPECT_EQ(SKILL_GetHighestMedal(1), 0u);
    EXPECT_EQ(SKILL_GetDifficulty(1), 1u);
    EXPECT_EQ(SKILL_GetFlags(1), uint32_t(SKILL_VERYHIGHDAMAGE | SKILL_ERASEQUICKSAVES));
    // Out of range answers nothing rather than reading past the table.
    EXPECT_EQ(SKILL_GetSkillSetting(2), nullptr);
    EXPECT_EQ(SKILL_GetFlags(-1), 0u);
    DestructTables();
}

TEST(DefinitionTables, MalformedFilesAreFatalWithTheirMessages)
{
    struct Case {
        void (*construct)();
        const char* file;
        const char* text;
        const char* message;
    };
    // Each case mounts one file on its own and must match the whole message; skill, skybox and
    // shader messages name the file without its folder and end in a newline, while the speaker and
    // surface syntax messages name no file.
    const Case cases[] = {
        {SKILL_Construct, "skilldef/s.txt", "{ name \"x\" }",
         "skill_ParseSkillSetting: Missing \"=\" in skill definition for property \"name\" in file \"s.txt\"!\n"},
        {SKILL_Construct, "skilldef/s.txt", "{ colour = red }",
         "skill_ParseSkillSetting: Unknown property \"colour\" in skill definition in file \"s.txt\"!\n"},
        {SKILL_Construct, "skilldef/s.txt", "{ + slow }",
         "skill_ParseSkillSetting: Unknown flag \"slow\" in skill definition in file \"s.txt\"!\n"},
        {SKILL_Construct, "skilldef/s.txt", "{ difficulty = extreme }",
         "skill_ParseSkillSetting: Unknown difficulty \"extreme\" in skill definition in file \"s.txt\"!\n"},
        {SKILL_Construct, "skilldef/s.txt", "{ highestmedal = tin }",
         "skill_ParseSkillSetting: Unknown medal \"tin\" in skill definition in file \"s.txt\"!\n"},
        {SKYBOX_Construct, "skyboxdef/k.txt", "{ up = a.png }",
         "skybox_ParseSkyBox: Unknown property \"up\" in skybox definition in file \"k.txt\"!\n"},
        {SPEAKER_Construct, "speakerdef/p.txt", "{ color = { 1, 0.5 0 } }",
         "speaker_ParseSpeaker: Expected ',' in \"color\" definition."},
        {SPEAKER_Construct, "speakerdef/p.txt", "{ color = 1 }",
         "speaker_ParseSpeaker: Expected '{' in \"color\" definition."},
        {SURFACE_Construct, "surfacedef/u.txt", "{ damage = { 1, 2, 3 ) }",
         "surface_ParseSurface: Expected '}' in \"damage\" surface definition."},
        {SURFACE_Construct, "surfacedef/u.txt", "{ texture a.png }",
         "surface_ParseSurface: Missing \"=\" in surface definition for property \"texture\" in file \"u.txt\"!\n"},
        {SURFACE_Construct, "surfacedef/u.txt", "{ + shiny }",
         "surface_ParseSurface: Unknown flag \"shiny\" in surface definition in file \"u.txt\"!\n"},
        {SHADER_Construct, "shaderdef/h.txt", "{ name = a colour = b }",
         "shader_ParseShader: Unknown property \"colour\" in shader definition in file \"h.txt\"!\n"},
        {SHADER_Construct, "shaderdef/h.txt", "clearshaders", "SHADER_Construct: No shaders (expected at least one)!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.construct, {{c.file, c.text}}), c.message) << c.text;
    DestructTables();
}

TEST(DefinitionTables, ShadersCountTheirDefaultAndKeepAnEmptyEffectNull)
{
    EXPECT_EQ(Read(SHADER_Construct, {{"shaderdef/h.txt", "{ name = One } { name = Two effect = \"\" }\n"
                                                          "{ name = Three defaultshader }"}}),
              "");
    ASSERT_EQ(SHADER_GetNumShaders(), 3);
    // The default is the index of the record marked defaultshader, here the third, 2.
    EXPECT_EQ(SHADER_GetDefaultShader(), 2);
    EXPECT_STREQ(SHADER_GetShader(1)->name, "Two");
    // An empty effect text is kept as nullptr, not as an empty string.
    EXPECT_EQ(SHADER_GetShader(1)->effect, nullptr);
    // The second Read frees the first table, so its default does not carry over and a file without
    // defaultshader gives SHADER_NO_DEFAULT.
    EXPECT_EQ(Read(SHADER_Construct, {{"shaderdef/h.txt", "{ name = One }"}}), "");
    EXPECT_EQ(SHADER_GetDefaultShader(), SHADER_NO_DEFAULT);
    DestructTables();
}

TEST(DefinitionTables, SkyBoxesSpeakersAndSurfaces)
{
    EXPECT_EQ(Read(SKYBOX_Construct, {{"skyboxdef/k.txt", "{ name = Dusk top = t.png west = w.png rotatespeed = 0.25 }\n"
                                                          "{ name = Night }"}}),
              "");
    ASSERT_EQ(SKYBOX_GetNumSkyBoxes(), 2);
    EXPECT_STREQ(SKYBOX_GetSkyBoxByIndex(0)->images[SKYBOX_TOP], "t.png");
    EXPECT_STREQ(SKYBOX_GetSkyBoxByIndex(0)->images[SKYBOX_WEST], "w.png");
    EXPECT_FLOAT_EQ(SKYBOX_GetSkyBoxByIndex(0)->rotateSpeed, 0.25f);
    // The skybox name matches regardless of case; a failed lookup leaves no current skybox, and a
    // null name fails.
    EXPECT_TRUE(SKYBOX_SetSkyBox("night"));
    EXPECT_STREQ(SKYBOX_GetSkyBox()->name, "Night");
    EXPECT_FALSE(SKYBOX_SetSkyBox("Noon"));
    EXPECT_EQ(SKYBOX_GetSkyBox(), nullptr);
    EXPECT_FALSE(SKYBOX_SetSkyBox(nullptr));

    EXPECT_EQ(Read(SPEAKER_Construct, {{"speakerdef/p.txt", "{ name = torv display = \"Torv\" portrait = torv.png\n"
                                                             "  color = { 1.0, 0.5, 0 } }"}}),
              "");
    // The speaker name matches regardless of case, and color needs braces with commas between its
    // three numbers.
    const SpeakerDefinition* speaker = SPEAKER_FindSpeaker("TORV");
    ASSERT_NE(speaker, nullptr);
    EXPECT_STREQ(speaker->display, "Torv");
    EXPECT_FLOAT_EQ(speaker->color[0], 1.0f);
    EXPECT_FLOAT_EQ(speaker->color[1], 0.5f);
    EXPECT_FLOAT_EQ(speaker->color[2], 0.0f);

    EXPECT_EQ(Read(SURFACE_Construct, {{"surfacedef/u.txt", "{ texture = lava.png impactevent = sizzle\n"
                                                             "  damage = { 5, 10, 20 } + nodecals }\n"
                                                             "{ texture = ice.png + nodynamicshadow }"}}),
              "");
    // Surfaces are found by texture regardless of case and indexed in file order, and -1 means no
    // surface uses that texture.
    EXPECT_EQ(SURFACE_FindSurface("LAVA.png"), 0);
    EXPECT_EQ(SURFACE_FindSurface("mud.png"), -1);
    EXPECT_EQ(SURFACE_GetFlags(0), uint32_t(SURFACE_NODECALS));
    EXPECT_EQ(SURFACE_GetFlags(1), uint32_t(SURFACE_NODYNAMICSHADOW));
    EXPECT_STREQ(SURFACE_GetImpactEvent(0), "sizzle");
    EXPECT_EQ(SURFACE_GetSurface(0)->damage[2], 20);
    DestructTables();
}

} // namespace
