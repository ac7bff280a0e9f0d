#pragma once

// Editor rectangle handed to the host by effEditGetRect.

#include <cstddef>
#include <cstdint>

namespace hx {

struct ERect
{
    int16_t top;
    int16_t left;
    int16_t bottom; // height = bottom - top
    int16_t right;  // width = right - left
};

static_assert(sizeof(ERect) == 8, "ERect size");
static_assert(offsetof(ERect, top) == 0, "ERect::top");
static_assert(offsetof(ERect, left) == 2, "ERect::left");
static_assert(offsetof(ERect, bottom) == 4, "ERect::bottom");
static_assert(offsetof(ERect, right) == 6, "ERect::right");

} // namespace hx
