// The kit: the game's only view of the platform.
#pragma once

#include "kit/input.h"
#include "kit/screen.h"
#include "kit/sound.h"
#include "kit/system.h"
#include "kit/text.h"
