// `CommonExtensions`: the application's grab-bag of small operations, by theme:
// rotation, Euler angles and splines; handedness flips; transforms and layers; list selection;
// generic helpers (list comparison, enumerations, joined texts); folders and binary lists.
#pragma once

#include "app/foundation/CommonExtensionsFiles.h"
#include "app/foundation/CommonExtensionsGeneric.h"
#include "app/foundation/CommonExtensionsMirror.h"
#include "app/foundation/CommonExtensionsRotation.h"
#include "app/foundation/CommonExtensionsSelection.h"
#include "app/foundation/CommonExtensionsTransform.h"
