// The command handlers of face-action scripts, installed into the
// face-action command table at start-up, and the moves and the checkpoint
// they are made of.
#pragma once

#include <cstdint>

class CFaceActionObject;

// Installs the 30 handlers; start-up, after FACEACTIONSCRIPTCOMMAND_Construct.
void FACEACTIONSCRIPTCOMMAND_InstallHandlers();

// moveface: speed (units per second), yaw and pitch (degrees), distance
// (units) and the ticks since the move began. 0 moving, 1 arrived (at once
// without faces), 2 blocked.
int32_t FACEACTIONCOMMAND_MoveFace(CFaceActionObject* action, int32_t speed, int32_t yaw, int32_t pitch,
                                   int32_t distance, int32_t ticks);
// movefacecircular: radii (units), the period of one turn (seconds) and the
// ticks since the move began. 0, or 2 when blocked; without faces or with a
// period of 0 nothing moves and the answer is 0.
int32_t FACEACTIONCOMMAND_MoveFaceCircular(CFaceActionObject* action, int32_t xRadius, int32_t zRadius,
                                           int32_t yRadius, int32_t period, int32_t ticks);
// activatecheckpoint with the tag of the map object that marks the spot.
void FACEACTIONCOMMAND_ActivateCheckpoint(int32_t tag);
