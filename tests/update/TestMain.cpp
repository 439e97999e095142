/*
 * Runs every test with one CHttpLibrary object alive for the whole run.
 */
#include <gtest/gtest.h>

#include "update/HttpClient.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const CHttpLibrary http;
    return RUN_ALL_TESTS();
}
