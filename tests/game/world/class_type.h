// A type record (not registered) whose objects are of one test class: its
// Create makes an object of the class, its Delete frees it. For tests and
// benchmarks that tick objects without the objectdef machinery.
#pragma once

#include "core/text.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

template <class T> ObjectType TEST_ClassType(const char* name)
{
    ObjectType type;
    TEXT_Copy(type.name, name);
    type.Create = [](ObjectType* t) -> CObject* {
        T* object = new T;
        object->type = t;
        return object;
    };
    type.Delete = [](CObject* o) { delete static_cast<T*>(o); };
    return type;
}
