// Intermediate results are doubles; where a value is rounded to float
// on the way, the curve's shape depends on it at the last bit.
#include "game/frontend/ease.h"

#include "core/command.h"

#include <cstdio>

float EASE_Linear(float t, float d, float b, float c)
{
    return float(double(t) / double(d) * double(c) + double(b));
}

float EASE_InQuint(float t, float d, float b, float c)
{
    // The fraction is rounded to float first, then raised to the fifth power in double and
    // multiplied by c.
    const double x = float(double(t) / double(d));
    return float(x * double(c) * x * x * x * x + double(b));
}

float EASE_OutQuart(float t, float d, float b, float c)
{
    const float x = float(double(t) / double(d));
    // y = x - 1 runs from -1 to 0; at t = 15 of d = 30, y^4 = 0.0625 and the result is b + 0.9375
    // c.
    const double y = float(double(x) - 1.0);
    return float(-double(c) * (y * y * y * y - 1.0) + double(b));
}

float EASE_OutQuint(float t, float d, float b, float c)
{
    const float x = float(double(t) / double(d));
    const double y = float(double(x) - 1.0);
    return float(double(c) * (y * y * y * y * y + 1.0) + double(b));
}

float EASE_InOutQuad(float t, float d, float b, float c)
{
    // x counts half durations; past the midpoint y = x - 1, and at t = d, y(y - 2) - 1 = -2, so
    // the result reaches b + c.
    const double x = float(double(t) / (double(d) * 0.5));
    if (x < 1.0)
        return float(double(c) * 0.5 * x * x + double(b));
    const double y = float(x - 1.0);
    return float(-(double(c) * 0.5) * (y * (y - 2.0) - 1.0) + double(b));
}

static void ease_TestEase(const CommandArgs&)
{
    // Prints 31 samples of OutQuart, from 0 to 1 over 30 ticks.
    for (int i = 0; i <= 30; i++)
        printf("%d: %5.4f\n", i, double(EASE_OutQuart(float(i), 30.0f, 0.0f, 1.0f)));
}

static ConsoleCommand ease_testEaseCommand("testease", ease_TestEase);
