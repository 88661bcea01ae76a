// The colour recording's exact structure.
#include <gtest/gtest.h>

#include "frames/frames.hpp"

TEST(Dvd, HasFrames) { EXPECT_FALSE(frames::dvdFrames().empty()); }
