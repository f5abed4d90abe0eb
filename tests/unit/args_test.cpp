#include "main/args.hpp"
#include <gtest/gtest.h>
TEST(Args, Placeholder) { EXPECT_EQ(select_role({"x"}), Role::DesktopService); }
