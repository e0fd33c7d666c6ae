#pragma once

#include "tests/guarded_frame.h"

// Pictures that drive the filter down its repair paths at any size: dropout
// streaks (bright one-line runs) on a background, a few negative lumas to be
// clamped and a few extreme ones that make the 16-bit profiles wrap. The
// neighbour frames hold the background alone, so the streaks count as
// motion. With `combed` the background alternates strongly from line to
// line, so that frames of 7 rows or more are judged combed (with "ｲﾝﾀｰCnt" 0;
// a 1-pixel-wide one of 7 rows is not, as its corner holds an extreme luma).
// The temp buffer holds stale content, as a host's may.
PixelSource StreakPicture(bool combed);
