// CCamera: the one camera of a running map. It follows the player (or an
// object a map script switches it to), puts the eye at the player's view
// height with the landing dip, the crouch and the view bob, and plays the
// shakes that scripts start.
#pragma once

#include "game/play/map_object.h"

// A camera's shake; the camera plays it down.
struct CameraShake {
    uint32_t ticks;
    float amplitude, startAmplitude;     // world units
    uint32_t angular, startAngular;      // binary angles
    int32_t fade, startFade;
};

class CCamera : public CMapObject {
public:
    ~CCamera() override;
    // Places the camera on its target: the target's place and angles (its
    // timed turns as they are shown), for the player the eye with its view
    // offsets, then the shake, kept inside the player's box.
    void FollowTarget();
    // Plays the shake down by one tick.
    void UpdateShake();

    CMapObject* followed = nullptr; // the object followed (the player by default)
    // The shake, as the script commands set it: ticks holds the kind (1
    // bounce, 2 random for a time, 3 random fading out), amplitude and
    // angular the position (world units) and angle (binary) amplitudes,
    // fade the ticks left and startFade the ticks at the start.
    CameraShake shake = {};
    int32_t loadedTarget = -1;
};

// The camera, or null while there is none.
CCamera* PLAYER_GetCamera();
CCamera* CAMERA_Get(CObject* object);
// The camera follows the object (a map script's switchcamera), or the
// player again.
void PLAYER_SwitchCamera(CObject* object);
void PLAYER_RevertCamera();
// Start-up and map end: no camera.
void CAMERA_Forget();

void CAMERA_LendClass();

// The camera that follows the object goes along with it (a face action has
// carried it).
void CAMERA_FollowMoved(CObject* object);
