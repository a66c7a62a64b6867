/*
 * Starts GoogleTest with the editor environment, which GoogleTest then owns.
 */
#include "EditorTestSupport.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new editortest::Environment());
    return RUN_ALL_TESTS();
}
