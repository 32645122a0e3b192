// `HandInputWiring`: hands the hand input controller what it takes from the skeleton and the rig
// binding: the skeleton's hand bone list (which sizes its rotation buffer) and the finger rotation
// tables of the tables profile (between which it poses a controller hand's fingers). The studio
// calls Connect once per controller, after the skeleton and the rig profiles exist. Main thread.
#pragma once

#include "app/tracking/HandInputController.h"

namespace appweave::HandInputWiring {

// The tables in the controller's order: curled A, curled B, flat A, flat B, each finger-major
// (thumb first), three joints a finger, root first.
FingerPoseTables FingerTables();

// Gives controller the hand bone list (SkeletonDefinition::HandsWithFingers) and FingerTables().
void Connect(HandInputController& controller);

}  // namespace appweave::HandInputWiring
