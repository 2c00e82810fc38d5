#pragma once

// The curve's field codec is declared with the curve itself.
#include "engine/anim/AnimationCurve.h"
