// The video variables' change callbacks and the screenshot, lightmap and
// brightness commands of the renderer front end.
#include "core/command.h"
#include "core/console.h"
#include "core/cvars.h"
#include "core/file.h"
#include "core/renderer.h"
#include "core/text.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

static void renderer_OnBrightnessChanged(CCVar*)
{
    const float value = vid_brightness.GetValue();
    if (value < 0.0f)
        vid_brightness.SetValue(0.0f);
    else if (value > 4.0f)
        vid_brightness.SetValue(4.0f);
}

static void renderer_OnDeviceSettingChanged(CCVar*)
{
    RENDERER_ResetDevice();
}

static void renderer_OnAnisotropyChanged(CCVar*)
{
    vid_anisotropicfiltering.SetValue(
        RENDERER_FitAnisotropy(vid_anisotropicfiltering.GetValue(), RENDERER_GetMaxAnisotropy()));
    if (CRenderer* renderer = RENDERER_GetRenderer())
        renderer->SetTextureFiltering();
}

static void renderer_OnMipmappingChanged(CCVar*)
{
    if (CRenderer* renderer = RENDERER_GetRenderer())
        renderer->SetTextureFiltering();
}

static void renderer_OnMultisampleChanged(CCVar*)
{
    const int32_t value = vid_multisamplequality.GetValue();
    vid_multisamplequality.SetValue(value < 0 ? 0 : value > 4 ? 4 : value);
    RENDERER_ResetDevice();
}

void renderer_AttachVideoCallbacks()
{
    vid_brightness.SetChangeCallback(renderer_OnBrightnessChanged);
    vid_fullscreen.SetChangeCallback(renderer_OnDeviceSettingChanged);
    vid_vsync.SetChangeCallback(renderer_OnDeviceSettingChanged);
    vid_fov.SetChangeCallback(renderer_OnDeviceSettingChanged);
    vid_anisotropicfiltering.SetChangeCallback(renderer_OnAnisotropyChanged);
    vid_mipmapping.SetChangeCallback(renderer_OnMipmappingChanged);
    vid_multisamplequality.SetChangeCallback(renderer_OnMultisampleChanged);
}

static void renderer_BumpBrightness(const CommandArgs&)
{
    CCVar* var = CVAR_FindCVar("vid_brightness", CVAR_FLOAT);
    if (!var)
        return;
    float value = static_cast<CFloatCVar*>(var)->GetValue() + 0.1f;
    if (value > 4.0f)
        value = 1.0f;
    char text[32];
    TEXT_Format(text, sizeof(text), "%f", double(value));
    var->SetValueString(text);
    if (var->GetChangeCallback())
        var->GetChangeCallback()(var);
}

// Into a folder of the user folder, made when missing.
static bool renderer_EnterUserFolder(const char* folder)
{
    if (chdir(FILE_GetUserDirectory()) != 0)
        return false;
    if (chdir(folder) == 0)
        return true;
    if (mkdir(folder, 0755) != 0 && errno != EEXIST)
        return false;
    return chdir(folder) == 0;
}

bool RENDERER_EnterScreenshotFolder()
{
    char folder[CVAR_VALUE_SIZE];
    vid_screenshotdirectory.GetValueString(folder);
    if (!folder[0])
        TEXT_Copy(folder, "screenshots");
    if (renderer_EnterUserFolder(folder))
        return true;
    // A folder that cannot be made is said, and the shot goes to the
    // default one: never into whatever folder the process is in.
    CONSOLE_Printf(2, "Failed to open screen shot folder: %s!", folder);
    if (renderer_EnterUserFolder("screenshots"))
        return true;
    CONSOLE_Printf(2, "Failed to open screen shot folder: screenshots!");
    return false;
}

const char* RENDERER_GetScreenshotExtension(char (&buffer)[8])
{
    char type[CVAR_VALUE_SIZE];
    vid_screenshottype.GetValueString(type);
    TEXT_Copy(buffer, ".png");
    for (const char* known : {".png", ".bmp", ".jpg", ".tga"})
        if (TEXT_EqualNoCase(type, known))
            TEXT_Copy(buffer, type);
    return buffer;
}

static bool renderer_FileExists(const char* name)
{
    struct stat info;
    return stat(name, &info) == 0;
}

// The shot takes the number vid_screenshotnum holds, or the first after it
// (modulo 10000) whose name is free; the variable then holds the number
// after the one taken, so the next shot, in this run or a later one (it is
// kept in the configuration file), never overwrites an earlier one.
static void renderer_ScreenShot(const CommandArgs&)
{
    char extension[8];
    RENDERER_GetScreenshotExtension(extension);
    if (!RENDERER_EnterScreenshotFolder())
        return;
    // A number typed outside 0-9999 wraps into it.
    const int32_t first = ((vid_screenshotnum.GetValue() % 10000) + 10000) % 10000;
    int32_t number = first;
    char name[64];
    for (;;) {
        TEXT_Format(name, sizeof(name), "Quarn_screenshot_%04d%s", int(number), extension);
        if (!renderer_FileExists(name))
            break;
        number = (number + 1) % 10000;
        if (number == first) {
            CONSOLE_Printf(2, "Couldn't find an available screen shot name.");
            return;
        }
    }
    vid_screenshotnum.SetValue((number + 1) % 10000);
    if (CRenderer* renderer = RENDERER_GetRenderer())
        renderer->ScreenShot(name);
}

static void renderer_WriteLightMap(const CommandArgs&)
{
    char extension[8];
    RENDERER_GetScreenshotExtension(extension);
    if (!RENDERER_EnterScreenshotFolder())
        return;
    char name[64];
    for (int number = 0; number < 9999; number++) {
        TEXT_Format(name, sizeof(name), "lightmap%04d%s", number, extension);
        if (renderer_FileExists(name))
            continue;
        if (CRenderer* renderer = RENDERER_GetRenderer())
            renderer->SaveLightMap(name);
        return;
    }
    CONSOLE_Printf(2, "Couldn't find a valid screen shot name.");
}

static ConsoleCommand renderer_bumpBrightnessCommand("vid_bumpbrightness", renderer_BumpBrightness);
static ConsoleCommand renderer_screenShotCommand("vid_screenshot", renderer_ScreenShot);
static ConsoleCommand renderer_writeLightMapCommand("vid_writelightmap", renderer_WriteLightMap);
