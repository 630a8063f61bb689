#include "core/Lyrn2AudioProcessor.h"

#include <gtest/gtest.h>

TEST (ParameterLayout, HasAllParameters)
{
    Lyrn2AudioProcessor p;
    EXPECT_EQ (p.getParameters().size(), 117);
}
