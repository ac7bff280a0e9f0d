/*
 * Deletes the registered cache when this static object is destroyed.
 */
#include "gui/base/BitmapsDestroyer.h"

#include "gui/base/Bitmaps.h"

namespace hx {

BitmapsDestroyer::~BitmapsDestroyer()
{
    delete m_bitmaps;
    m_bitmaps = nullptr;
}

} // namespace hx
