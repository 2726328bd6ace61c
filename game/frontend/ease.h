// Tweening curves of the front end's slides and fades: a value moves from b
// by c over a duration d; each curve gives the value at time t. t is not
// clamped: outside 0..d the polynomial extrapolates.
#pragma once

float EASE_Linear(float t, float d, float b, float c);
float EASE_InQuint(float t, float d, float b, float c);
float EASE_OutQuart(float t, float d, float b, float c);
float EASE_OutQuint(float t, float d, float b, float c);
float EASE_InOutQuad(float t, float d, float b, float c);
