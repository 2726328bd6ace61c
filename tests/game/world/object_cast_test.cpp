// The cast from an object to one of its classes answers as dynamic_cast
// does, whatever class the object met before was.
#include "tests/game/world/world_test_support.h"
#include "game/world/map_object_base.h"
#include "game/world/object.h"
#include "game/world/object_cast.h"

#include <gtest/gtest.h>

namespace {

class Plain : public CObject {};
class Placed : public CMapObjectBase {};
// The object's base part lies behind another class's.
class Aside {
public:
    virtual ~Aside() = default;
    int64_t words[3] = {};
};
class PlacedAside : public Aside, public CMapObjectBase {};

class ObjectCast : public WorldTest {};

template <class To> void ExpectCastAsDynamic(CObject* object)
{
    EXPECT_EQ(OBJECT_Cast<To>(object), dynamic_cast<To*>(object));
    const CObject* constant = object;
    EXPECT_EQ(OBJECT_Cast<const To>(constant), dynamic_cast<const To*>(constant));
}

TEST_F(ObjectCast, AnswersAsDynamicCastForObjectsOfClassesInAnyOrder)
{
    Plain plain;
    Placed placed;
    PlacedAside aside;
    CObject* const objects[] = {&plain, &placed, &placed, &aside, &plain, &aside, &aside, &placed, nullptr, &aside};
    for (CObject* object : objects) {
        ExpectCastAsDynamic<CMapObjectBase>(object);
        ExpectCastAsDynamic<Placed>(object);
        ExpectCastAsDynamic<PlacedAside>(object);
        ExpectCastAsDynamic<Aside>(object);
    }
    // The part behind the other class's is found where it lies.
    EXPECT_NE(static_cast<void*>(OBJECT_Cast<PlacedAside>(static_cast<CObject*>(&aside))),
              static_cast<void*>(static_cast<CObject*>(&aside)));
    EXPECT_EQ(OBJECT_Cast<PlacedAside>(static_cast<CObject*>(&aside)), &aside);
}

} // namespace
