#include "game/render_view.h"

#include "core/renderer.h"
#include "game/map_object.h"
#include "world/object.h"

void GAME_FillRenderView(RenderView& view)
{
    view = RenderView{};
    CObjectIterator players("Player");
    CMapObject* player = nullptr;
    for (CObject* object = players.Next(); object && !player; object = players.Next())
        player = MAPOBJECT_GetMapObject(object);
    if (!player)
        return;
    view.hasPlayer = true;
    view.playerPosition[0] = player->position.x;
    view.playerPosition[1] = player->position.y;
    view.playerPosition[2] = player->position.z;
    view.playerRadius = player->radius;
    view.playerViewHeight = int32_t(int64_t(player->GetHeight()) * 7 / 8);
    view.gravityState = player->gravityMode;
    view.hasCamera = true;
    view.cameraOnPlayer = true;
    view.cameraPosition[0] = player->position.x;
    view.cameraPosition[1] = int32_t(int64_t(player->position.y) + view.playerViewHeight);
    view.cameraPosition[2] = player->position.z;
    view.cameraAngles[0] = player->angles[0];
    view.cameraAngles[1] = player->angles[1];
    view.cameraAngles[2] = player->angles[2];
}
