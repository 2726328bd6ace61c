// The cast from an object to one of its classes, as dynamic_cast answers
// it, with the answer for the last class met kept on each thread: an
// object's class fixes where the wanted class lies within it, and a tick
// casts many objects of few classes, most of them the same as the last.
#pragma once

#include <cstddef>
#include <type_traits>
#include <typeinfo>

template <class To, class From> To* OBJECT_Cast(From* object)
{
    using Byte = std::conditional_t<std::is_const_v<From>, const char, char>;
    struct Known {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0; // from the object to the class wanted
        bool is = false;           // the class met is the class wanted or one of its subclasses
    };
    thread_local Known known;
    if (!object)
        return nullptr;
    const std::type_info& type = typeid(*object);
    if (&type != known.type) {
        To* cast = dynamic_cast<To*>(object);
        known.type = &type;
        known.is = cast != nullptr;
        known.offset = cast ? reinterpret_cast<Byte*>(cast) - reinterpret_cast<Byte*>(object) : 0;
        return cast;
    }
    return known.is ? reinterpret_cast<To*>(reinterpret_cast<Byte*>(object) + known.offset) : nullptr;
}
