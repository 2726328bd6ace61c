// The definitions that map scripts share: the editor's template for a new
// map script includes this file.
#define SKILL_EASY   0
#define SKILL_MEDIUM 1
#define SKILL_HARD   2
#define TAG_NONE     -1
