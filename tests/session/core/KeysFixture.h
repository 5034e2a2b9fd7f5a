// The key-map file the key tests read: tests/fixtures/addressbook/Keys.ini.
#pragma once
#include "platform/core/IniFile.h"
#include "support/ScratchFolder.h"

inline win::TIniText Fixture() {
    return win::TIniText(
        testsupport::TScratchFolder::Read(testsupport::FixturePath("addressbook/Keys.ini")));
}
