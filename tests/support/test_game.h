// A game folder under a temporary folder: its seven data archives (with the
// members a test gives for the script definitions and the graphics), a user
// folder, and the package file system mounted on them for the lifetime of
// the object.
#pragma once

#include "tests/support/test_support.h"

#include <string>
#include <vector>

class TestGame {
public:
    TestGame(const std::vector<ZipMember>& scriptdefs, const std::vector<ZipMember>& graphics = {});
    ~TestGame();
    TestGame(const TestGame&) = delete;
    TestGame& operator=(const TestGame&) = delete;
    const TempFolder& Root() const { return m_root; }

private:
    TempFolder m_root;
};
