#include <gtest/gtest.h>

TEST(Service, Placeholder) { SUCCEED(); }
