// Reads a site list from the bytes of a site file for the engine tests.
#pragma once
#include "sitelist/core/SiteList.h"

#include <string_view>

inline sitelist::TSiteList Load(std::string_view bytes) {
    sitelist::TSiteList list;
    list.Assign(bytes);
    return list;
}
