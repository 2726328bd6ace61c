// Shared by the maps' scripts (read from this folder by "#include").
#define SKILL_HARD 2
#define TAG_NONE   -1

// Opens the doors of a tag one after the other, with a pause between.
void opendoors(int tag, int count)
{
    while (count > 0)
    {
        activateobject(tag);
        delaytag(tag);
        delay(15);
        count--;
    }
}

// The number of monsters still standing among two tags.
int remaining(int first, int second)
{
    return countmonsterbytag(first) + countmonsterbytag(second);
}
