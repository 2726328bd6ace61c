// For the tests that hold a header's upward declarations to their modules'
// own: naming a function as a template argument compiles only when the name
// is one function, so a declaration that differs from its module's (and so
// overloads it) fails the build.
#pragma once

template <auto function> inline constexpr bool kOneFunction = true;
